// The search commands of zav: one run of srcfind and the records it wrote.
#pragma once
#include "programs/zav/command_line.h"

// find, text and replace-search: operand 0 the identifier or text list,
// the rest the file arguments. Prunes the results kept (set 3), runs the
// job through srcfind over the data directory's database, prints the run's
// hits and summary on standard output and every message on standard error,
// and returns zav's exit status (command_line.h).
int zav_run_find(const ZavArgs& args);
int zav_run_text(const ZavArgs& args);
int zav_run_replace_search(const ZavArgs& args);
