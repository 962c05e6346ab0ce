// Finding a file along a path list of the environment (INCLUDE), the way
// the suite's common services do it. Kept here until the module shell
// offers it.
#pragma once
#include <cstddef>

enum {
    ENV_PATH_ENTRY_MAX = 66,   // characters kept of one list entry
    ENV_PATH_RESULT_SIZE = 160,
};

// Tries `name` as given, then each entry of the environment variable
// `variable` (entries separated by ';', upper-cased, cut to 66 characters, a
// '\' appended unless the entry ends in a separator; empty entries skipped)
// followed by the name, then the running program's directory followed by
// the name. A try succeeds when a find first with attribute 0 finds the
// file. Returns 1 with the found path in `result`, else 0 with the last
// candidate tried in `result` (empty when `name` is empty). Candidates that
// do not fit `size` are not tried.
int env_path_find(char* result, size_t size, const char* name, const char* variable);
