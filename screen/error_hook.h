// The error hook: one routine address through which the database and the
// screen toolkit report every error they cannot return (a code and the
// name of the file concerned, or a "SCREEN #" detail). The slot lives here,
// at the lower layer; the module shell installs the database's
// message-table reporter (fatal_error) before it opens the screen file, and
// the database installs it again when it opens.
#pragma once

using ErrorHook = void (*)(int code, const char* detail);

void set_error_hook(ErrorHook hook);
ErrorHook get_error_hook();

// Calls the installed hook. With none installed, ends the program with the
// code and "ERROR <code>: <detail>" on standard error (platform_fatal).
// Returns only when an installed hook returns.
void report_error(int code, const char* detail);

// Reports a screen error: report_error with the detail "SCREEN #<number>".
void report_screen_error(int code, int number);
