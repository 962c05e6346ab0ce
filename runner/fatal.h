// The fatal results of a run: the program's memory could not be read back
// (2: the memory file is missing or unreadable; 9: EMS failed), so there is
// no caller to return to.
#pragma once
#include "runner/vector_check.h"

// Prints "\r\nFATAL ERROR: " and the text of `code`; when a replaced
// vector (other than 0Bh, 0Ch, 22h, 24h) is held only by the do-nothing
// handler, asks "R)eboot, or F)lush the application" and waits for R
// (the machine starts afresh: the program ends at once) or F (the saved
// vectors are put back); else, when the keeper holds any, points every
// replaced vector at its handler; then ends the program with `code` as exit code.
[[noreturn]] void runner_fatal(int code, VectorRun* run);
