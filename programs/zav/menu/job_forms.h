// The form of a job started from the menu (screens 138 to 142): what to
// look for, the file arguments (F2 the file picker), the -g globs and the
// options, filled with what the job was last given (form_memory.h; the
// identifier of a search and replace from configuration offset 2474) and
// kept again when the job is run.
#pragma once
#include "programs/zav/command_line.h"
#include "programs/zav/menu/job_request.h"

// Edits the form of `job` until it gives a command line (true, *args
// filled, the values kept) or the user leaves it (false: Esc or a request
// of the menu). REQUIRES: the database open, the console open.
bool job_form_edit(MenuJob job, ZavArgs* args);
