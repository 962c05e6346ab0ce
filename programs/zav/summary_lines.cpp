// Reading and writing the summary lines of a search.
#include "programs/zav/summary_lines.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "screen/value.h"
#include "search/summary_texts.h"

namespace {

enum { LINES_WIDTH = 13 };   // a thousands-separated count of lines

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A number as the summary writes it (thousands separators), -1 when the
// text holds none.
long long number_of(const std::string& text) {
    // Separators are skipped wherever they stand and any other character ends the number: "  1,234
    // files" gives 1234, while "files 12" stops at the f and gives -1.
    long long n = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            n = n * 10 + (c - '0');
            any = true;
        } else if (c != ',' && c != '.' && c != ' ' && c != '\'') {
            break;
        }
    }
    return any ? n : -1;
}

// Text without a number counts as 0, so the -1 never turns into a huge unsigned value.
uint64_t count_of(const std::string& text) { return static_cast<uint64_t>(std::max(0LL, number_of(text))); }

std::string thousands(uint64_t n) {
    // The formatter is handed a 32-bit value, so larger counts are capped: 3000000000 is shown as
    // 2147483647.
    int32_t v = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    char text[32] = {};
    value_format(text, &v, make_type_word(VT_INT32, NUM_THOUSANDS), LINES_WIDTH, nullptr);
    const char* digits = text;
    while (*digits == ' ') ++digits;
    return digits;
}

}  // namespace

bool zav_summary_read(const std::vector<std::string>& texts, size_t entries, SummaryCounts* c, bool* interrupted) {
    bool totals = false;
    size_t entry = 0;
    // Both lists get one zero per entry, so an entry without a line of its own keeps 0. The files
    // and lines fields are written only when a totals line is found, and the interrupted flag is
    // never cleared here, so the caller must set it to false first.
    c->occurrences.assign(entries, 0);
    c->in_files.assign(entries, 0);
    for (const std::string& raw : texts) {
        // Trailing blanks would make the exact comparison with the notice fail.
        std::string t = rtrim(raw);
        if (t == SUMMARY_INTERRUPTED) {
            *interrupted = true;
            continue;
        }
        size_t files = t.find(SUMMARY_FILES_MARK);
        size_t lines = t.find(SUMMARY_LINES_MARK);
        // Only the first line holding both marks in this order is the totals line; a later one
        // goes on to the entry test.
        if (!totals && files != std::string::npos && lines != std::string::npos && lines > files) {
            c->files = count_of(t);
            // The size of a string literal includes its closing null, hence the 1 taken off to
            // land just past the mark.
            c->lines = count_of(t.substr(files + sizeof SUMMARY_FILES_MARK - 1));
            totals = true;
            continue;
        }
        size_t of = t.find(SUMMARY_OCCURRENCES_MARK);
        // Searched from the end, because the entry's own text stands between the two marks and may
        // itself contain the second.
        size_t in = t.rfind(SUMMARY_IN_FILES_MARK);
        // Lines are matched to entries by order, not by their text; those beyond the last entry
        // are ignored.
        if (of != std::string::npos && in != std::string::npos && in > of && entry < entries) {
            c->occurrences[entry] = count_of(t.substr(0, of));
            c->in_files[entry] = count_of(t.substr(in + sizeof SUMMARY_IN_FILES_MARK - 1));
            ++entry;
        }
    }
    return totals;
}

void zav_summary_add(SummaryCounts* total, const SummaryCounts& c) {
    total->files += c.files;
    total->lines += c.lines;
    // The total grows to the longest list seen, so it may start out empty. Both lists are indexed
    // together below and must have equal lengths.
    if (total->occurrences.size() < c.occurrences.size()) {
        total->occurrences.resize(c.occurrences.size(), 0);
        total->in_files.resize(c.in_files.size(), 0);
    }
    for (size_t i = 0; i < c.occurrences.size(); ++i) {
        total->occurrences[i] += c.occurrences[i];
        total->in_files[i] += c.in_files[i];
    }
}

std::vector<std::string> zav_summary_lines(const SummaryCounts& totals, const std::vector<std::string>& entries,
                                           bool interrupted, bool replace, int* totals_at) {
    std::vector<std::string> lines = {""};
    // The totals line lands at index 1 normally, and at 3 when the notice and its blank line come
    // first.
    if (interrupted) {
        lines.push_back(SUMMARY_INTERRUPTED);
        lines.push_back("");
    }
    *totals_at = static_cast<int>(lines.size());
    char text[160];
    std::snprintf(text, sizeof text, "%llu" SUMMARY_FILES_MARK "%s" SUMMARY_LINES_MARK "%s",
                  static_cast<unsigned long long>(totals.files), thousands(totals.lines).c_str(),
                  replace ? SUMMARY_SEARCHED : SUMMARY_SCANNED);
    lines.push_back(text);
    for (size_t e = 0; e < entries.size(); ++e) {
        // An entry beyond the counts gathered is written with 0.
        uint64_t occ = e < totals.occurrences.size() ? totals.occurrences[e] : 0;
        uint64_t files = e < totals.in_files.size() ? totals.in_files[e] : 0;
        std::snprintf(text, sizeof text, "%5llu" SUMMARY_OCCURRENCES_MARK "%s" SUMMARY_IN_FILES_MARK "%llu files",
                      static_cast<unsigned long long>(occ), entries[e].c_str(), static_cast<unsigned long long>(files));
        lines.push_back(text);
    }
    return lines;
}
