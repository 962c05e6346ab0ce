// The summary lines that srcfind writes at the end of a search's output
// lines (sets 3 and 8), read back:
//   "%d files  -  %s lines scanned"          (set 8: "lines searched")
//   "%5d occurrences of [%s] in %d files"    one per identifier or text
//   "** SCAN WAS INTERRUPTED **"             before them, after Esc or an error
#pragma once
#include <string>

struct SearchTotal {
    std::string text;        // the identifier or text as the user gave it
    long occurrences = 0;
    long files = 0;
};

// An identifier total: true with *out filled.
bool summary_total(const std::string& line, SearchTotal* out);
// The totals line: true with the file count and the line count as written
// (with its thousands separators).
bool summary_totals_line(const std::string& line, long* files, std::string* lines);
// The notice of an interrupted scan (blanks around it ignored).
bool summary_interrupted(const std::string& line);
