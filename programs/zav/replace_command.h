// zav's command for the replace phase of search and replace.
#pragma once
#include "programs/zav/command_line.h"

// replace [-a] [IDENTIFIER REPLACEMENT [FILE:LINE...]]: the hits that the
// last replace-search left in set 8 are checked against the files (each
// hit line still as it was found, IDENTIFIER at each of its columns); a
// hit whose exclusion flag is set (the menu's review leaves lines out so)
// and the hits named FILE:LINE are left unchanged, every other one is
// replaced; IDENTIFIER and REPLACEMENT go into the configuration record
// (without operands they are taken from there, as the review stored them);
// then srcfind's replace phase rewrites the files, keeping each original
// under its backup name. Prints each file rewritten on standard output,
// every message on standard error. REPLACEMENT must be a C identifier
// (joined by "." or "->" when IDENTIFIER is qualified) unless -a is given;
// a hit line on which IDENTIFIER occurs more often than set 8 holds
// columns (ten) is named and nothing is changed. Returns zav's exit
// status: 0 done, 2 an error or stop message (nothing is changed when a
// check fails), 130 interrupted, 64 a bad FILE:LINE, an operand too long,
// a REPLACEMENT refused or none stored.
int zav_run_replace(const ZavArgs& args);
