// zavsh's output: messages of the internal commands to their (possibly
// redirected) standard output, errors to standard error with "zavsh: ".
#pragma once

// Writes `text` to DOS handle `handle`.
void shell_print(int handle, const char* text);

// "zavsh: " and the formatted message and a line end, on standard error.
void shell_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
