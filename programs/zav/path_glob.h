// Globs over host paths, as the shell and ripgrep's -g have them: "*" any
// run of characters but '/', "**" any run at all (so "a/**/b" also
// matches "a/b"), "?" one character but '/', "[...]" one of a set (ranges
// a-z, "!" or "^" first for the characters not in it), "\" takes the next
// character as it is. Matching is case-sensitive.
#pragma once
#include <string>

// Whether `text` matches `glob` whole.
bool zav_glob_match(const std::string& glob, const std::string& text);

// Whether `text` holds a glob character ('*', '?' or '[').
bool zav_has_glob(const std::string& text);
