// zav's own lines on standard error: "zav: TEXT", one a line.
#pragma once
#include <string>

// Writes "zav: " and `text` with a line end to standard error.
void zav_say(const std::string& text);

// zav_say, then the status of a command that failed (ZAV_EXIT_ERROR), for
// the caller to return.
int zav_fail(const std::string& text);
