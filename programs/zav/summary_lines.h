// The summary lines of a search that zav reads from a run of srcfind and
// writes for a search of several runs, in srcfind's own words
// (search/summary_texts.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a run counts, as its summary says it or as zav counted it anew.
struct SummaryCounts {
    uint64_t files = 0, lines = 0;
    std::vector<uint64_t> occurrences, in_files;   // per entry of the list, in its order
};

// The counts of a run's summary lines (`entries`: the entries of the list);
// *interrupted set when they hold the notice of an interrupted scan. false
// when they hold no totals line.
bool zav_summary_read(const std::vector<std::string>& texts, size_t entries, SummaryCounts* c, bool* interrupted);

// Adds the counts of one run to those of the search.
void zav_summary_add(SummaryCounts* total, const SummaryCounts& c);

// The summary lines of a whole search as srcfind would write them: a blank
// line, when interrupted the notice and a blank line, the totals line
// (lines thousands-separated; `replace`: the lines word of search and
// replace) at *totals_at, and each entry's total.
std::vector<std::string> zav_summary_lines(const SummaryCounts& totals, const std::vector<std::string>& entries,
                                           bool interrupted, bool replace, int* totals_at);
