// Finding a file along a path variable (PATH, INCLUDE, DBPATH), and the
// test that tells a wildcard or directory name from a plain one.
#pragma once
#include <cstddef>

enum { ENV_ENTRY_MAX = 66 };     // characters kept of one path-list entry

// Looks for the file `name`: as given, then in each entry of the
// environment variable `variable` (';'-separated, upper-cased, cut to 66
// characters, a '\' appended unless there is one, so that an empty entry
// stands for the root of the current drive),
// then in the running program's directory. A try succeeds when a find
// first with attribute 0 finds it. Returns 1 with the tried path in
// `result` (`size` bytes), else 0 with the last candidate tried there (""
// for an empty name). Candidates that do not fit `size` are not tried.
int search_env_path(char* result, size_t size, const char* name, const char* variable);

// 1 when the text holds '*', '?' or a directory separator ('\' or '/'),
// else 0.
int has_wildcard_or_dir(const char* text);
