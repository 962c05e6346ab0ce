// The job table of the search jobs: one row for each of the identifier
// search, the text search and the search phase of search and replace, and
// the entry point of each, which srcfind's job table calls after
// startup_guard.
#pragma once

#include "search/search_job.h"

extern const SearchJobKind kIdentifierSearch;   // options "CITW", set 3
extern const SearchJobKind kTextSearch;         // options "CTW", set 3, no includes
extern const SearchJobKind kReplaceSearch;      // option "I", set 8 created afresh

// The identifier search: up to ten C identifiers found as words outside
// comments and literals, each hit line a record of set 3. Returns 0
// (search_job_run).
int identifier_search(int argc, char** argv);

// The text string search: up to ten texts, with the wildcards "*" and "?",
// found line by line anywhere in the files; each hit line a record of
// set 3, as the identifier search writes them. Returns 0.
int text_search(int argc, char** argv);

// The search phase of the identifier search and replace: the identifier
// search with the source lines kept exactly as read, every hit written to
// set 8 with the columns of its occurrences. Returns 2 when the first
// identifier was found at least once, else 0.
int sar_search(int argc, char** argv);
