// The search commands of zav: one run of srcfind and the records it wrote.
#pragma once
#include "programs/zav/command_line.h"

// Runs the identifier search, the text search or the search phase of search
// and replace through srcfind over the data directory's database, prints
// the run's hits and summary on standard output and returns srcfind's exit
// status (ZAV_EXIT_ERROR when it cannot be run). Messages go to standard
// error.
int zav_search(const ZavArgs& args);
