// Writing one analysis run into sets 4 to 7 (layout: docs/analysis_records.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "programs/srcfunc/function_scan.h"

struct AnalysedModule {
    std::string module;      // file name in capitals, at most 12 characters
    std::string directory;   // ending in '\', or "" (at most 70 characters)
    ModuleScan scan;         // every name at most 30 characters
};

struct AnalysisTotals {
    int32_t number = 0;      // the run's analysis number
    long definitions = 0;
    long calls = 0;          // set 5 records
    long calls_left_out = 0; // calls of functions defined elsewhere kept out of set 5
    long external = 0;       // set 6 records
};

enum { ANALYSIS_WRITTEN = 0, ANALYSIS_NO_CONFIG = 1, ANALYSIS_INDEX_FULL = 2 };

// Gives the run the number one above the configuration record's, replaces
// the records of earlier runs in sets 4 to 7 with the modules' records,
// and returns the totals. While the records are written the configuration
// record holds the run's number negated (a run under way); the number
// itself is stored once every record is written and its set closed, so
// that a run cut off on the way is never taken for a complete one. Set 5
// gets every call, unless they would take more of its index than leaves
// room for the documentation job's line moves: then only the calls of the
// run's own functions (totals->calls_left_out counts the others). The
// records go in before the keys (a bulk load). REQUIRES: the database is
// open. Returns ANALYSIS_WRITTEN; ANALYSIS_NO_CONFIG when the
// configuration record is missing (nothing written); ANALYSIS_INDEX_FULL
// when an index file of the sets reached its page limit (*full_file names
// it): the run does not fit, and the sets are left empty rather than
// holding part of it. Other database errors end the program through the
// error hook.
int write_analysis(const std::vector<AnalysedModule>& modules, AnalysisTotals* totals, std::string* full_file);
