// The record database: everything the programs and the screen toolkit call.
#pragma once

#include "db/data_file.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/delete_front.h"
#include "db/fields.h"
#include "db/index_reclaim.h"
#include "db/journal.h"
#include "db/list_step.h"
#include "db/navigation.h"
#include "db/rebuild.h"
#include "db/repair.h"
#include "db/set_open.h"
#include "db/shared_write.h"
