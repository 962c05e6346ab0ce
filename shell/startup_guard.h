// The start-up guard that every job of a module runs first.
#pragma once

// The suite marker that the menu program passes as argument 1 (prefix test,
// case-sensitive), and the exit code of a refused start.
#define SUITE_MARKER "*ZAV*"
enum { EXIT_REFUSED = 255 };

// 1 when `arg` begins with `marker` (same case); a missing argument (null)
// matches nothing.
int marker_match(const char* arg, const char* marker);

// Checks the suite marker (argument 1, may be null). Without it writes the
// refusal lines to standard output and ends the process with 255, having
// touched nothing (no console, no file). Otherwise starts the console and
// the screen toolkit, keeps the screen the user had, hides the cursor,
// opens the suite's screen file and database, installs the hot keys, finds
// the suite directory, makes F10 the accepting key, empties the error lines
// and, with `clear_screen_flag`, clears the screen. Returns only then.
void startup_guard(int clear_screen_flag, const char* suite_marker);
