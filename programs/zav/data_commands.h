// The commands that work on the database itself: init and show.
#pragma once
#include "programs/zav/command_line.h"

// init: a working database in the data directory whatever state it is in
// (zav_init). 0, or 1 with a message.
int zav_run_init(const ZavArgs& args);

// show SET: prints a set of the database (zav_print_set). A set the
// dictionary does not define gets a message and status 1; a set number
// outside 0..63 is a usage error.
int zav_run_show(const ZavArgs& args);
