// The identifier search: up to ten C identifiers found as words outside
// comments and literals, each hit line a record of set 3.
#pragma once

// The job, after startup_guard. Reads the options "CITW" (case-blind,
// follow includes, no trimming, no blank normalisation), the identifier
// list and the file arguments; writes the hits and the summary, records
// the search in the configuration record, closes the database. Returns 0;
// ends the program itself on errors (1) and on interruption (0).
int identifier_search(int argc, char** argv);
