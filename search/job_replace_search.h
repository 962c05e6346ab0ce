// The search phase of the identifier search and replace: the identifier
// search with the source lines kept exactly as read, every hit written to
// set 8 with the columns of its occurrences.
#pragma once

// Runs startup_guard itself, then the job: option "I" only, the
// identifier list (its first identifier is the one to replace), the file
// arguments and the include queue; set 8 is created afresh. Returns 2 when
// the first identifier was found at least once, else 0; ends the program
// itself on errors (1) and on interruption (2 or 0).
int sar_search(int argc, char** argv);
