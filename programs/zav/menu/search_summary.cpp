// Reading srcfind's summary lines.
#include "programs/zav/menu/search_summary.h"

#include <cstdlib>
#include <cstring>

#include "search/summary_texts.h"

namespace {

// Turns the summary lines of a search back into numbers and texts. Each reader trims the line,
// looks for the fixed marks from summary_texts.h and takes what stands between them. A line of
// another form gives false and leaves the caller's results untouched, so a caller can try the
// readers on a line one after another.
std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A whole decimal number (no sign) filling `text`: true with *out.
bool number(const std::string& text, long* out) {
    // Nine digits, at most 999999999, fit a long even where it has 32 bits.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *out = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

}  // namespace

bool summary_total(const std::string& line, SearchTotal* out) {
    const std::string s = trimmed(line);
    const char kOf[] = SUMMARY_OCCURRENCES_MARK;
    const char kIn[] = SUMMARY_IN_FILES_MARK;
    const char kFiles[] = " files";
    size_t of = s.find(kOf);
    if (of == std::string::npos) return false;
    // The text may hold "] in " itself: the last one ends it.
    size_t in = s.rfind(kIn);
    size_t text_at = of + std::strlen(kOf);
    // A closing mark ahead of the text would make the length in - text_at wrap around.
    if (in == std::string::npos || in < text_at) return false;
    size_t count_at = in + std::strlen(kIn);
    if (s.size() < count_at + std::strlen(kFiles) || s.compare(s.size() - std::strlen(kFiles), std::string::npos, kFiles))
        return false;
    // Filled aside and copied out only when both numbers are good. "12 occurrences of [a] in b] in
    // 3 files" gives 12, "a] in b" and 3.
    SearchTotal t;
    if (!number(s.substr(0, of), &t.occurrences) ||
        !number(s.substr(count_at, s.size() - std::strlen(kFiles) - count_at), &t.files))
        return false;
    t.text = s.substr(text_at, in - text_at);
    *out = t;
    return true;
}

bool summary_totals_line(const std::string& line, long* files, std::string* lines) {
    const std::string s = trimmed(line);
    const char kDash[] = SUMMARY_FILES_MARK;
    size_t dash = s.find(kDash);
    if (dash == std::string::npos) return false;
    std::string rest = s.substr(dash + std::strlen(kDash));
    for (const char* tail : {SUMMARY_LINES_MARK SUMMARY_SCANNED, SUMMARY_LINES_MARK SUMMARY_SEARCHED}) {
        size_t n = std::strlen(tail);
        // Strictly longer, so that a line count stands before the tail. It stays text because
        // number() refuses separators: "45,678" is returned as it is.
        if (rest.size() > n && rest.compare(rest.size() - n, n, tail) == 0) {
            long f = 0;
            if (!number(s.substr(0, dash), &f)) return false;
            *files = f;
            *lines = rest.substr(0, rest.size() - n);
            return true;
        }
    }
    return false;
}

bool summary_interrupted(const std::string& line) { return trimmed(line) == SUMMARY_INTERRUPTED; }
