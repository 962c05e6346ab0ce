// The searches kept in set 3, newest first, each with what its summary
// says and the note of when it ran. Read from the end of each search's
// output lines backwards, a few records a search: never the whole set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "programs/zav/menu/search_summary.h"

struct KeptSearch {
    int32_t tag = 0;
    int32_t last_line = 0;           // the output line number of its last record
    std::string when;                // "YYYY-MM-DD HH:MM", "" when not known
    std::string command;             // "find -c list_find", "text count*"; "" when not known
    std::vector<SearchTotal> totals; // in the order of the summary
    long files = 0;                  // from the totals line
    std::string lines;               // lines scanned, as written
    bool summed = false;             // the totals line was found
    bool interrupted = false;
};

// Reads the kept searches, newest (highest tag) first. The newest search
// without a note takes the date and time of the last search from the
// configuration record. REQUIRES: the database open, set 3 not open.
std::vector<KeptSearch> kept_searches_read();

// "identifier" for a search by find, "text" by text, "" when unknown.
const char* kept_search_kind(const KeptSearch& s);
// The searched identifiers or texts joined by blanks, each in brackets;
// for a search without its summary (stopped by an error), what its note
// says it looked for, marked as stopped.
std::string kept_search_texts(const KeptSearch& s);
// The occurrences over all its identifiers or texts.
long kept_search_occurrences(const KeptSearch& s);
