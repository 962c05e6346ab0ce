// Text matching and the option parser on arbitrary texts.
//
// Input layout: fields separated by zero bytes, missing fields empty.
//   FIELD MEANING
//   0     switches: byte 0 bit 0 case option, bit 1 the line has its line
//         end; the byte also picks the right end given to glob_match
//   1     a wildcard pattern for glob_match
//   2     the subject of glob_match, and the current source line
//   3     a text list argument (blanks separate texts, code 1 quotes)
//   4     the option letters
//   5     the arguments of the option parser, separated by '\n'
//
// glob_match is checked against a plain table-driven matcher: it succeeds
// exactly when the pattern matches some stretch of the subject ending at
// the right end, and the stretch it reports is the shortest of them. The
// texts of the list are counted on the line: a plain text as often as a
// left-to-right search finds it, a wildcard text at most ten times and at
// least once exactly when it matches somewhere, marks only inside the line.
// The option parser must end, return every argument that is no option once
// and in order, and point only into the arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/option_parser.h"
#include "search/source_reader.h"
#include "search/text_match.h"

namespace {

enum { FIELDS = 6, PATTERN_MAX = TEXT_SIZE + 2, SUBJECT_MAX = SOURCE_LINE_SIZE - 1 };

void require(bool ok) {
    if (!ok) std::abort();
}

std::vector<std::string> split(const uint8_t* data, size_t size, char separator, size_t count) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (static_cast<char>(data[i]) == separator && out.size() < count) out.emplace_back();
        else out.back() += static_cast<char>(data[i]);
    }
    out.resize(count < out.size() ? out.size() : count);
    return out;
}

bool is_wild(char c) { return c == '*' || c == '?'; }

// Which starts k let `pattern` match all of subject[k..end]: a table of
// "pattern from j matches subject from i" filled from the right.
std::vector<bool> glob_starts(const std::string& pattern, const char* subject, int end) {
    const int m = static_cast<int>(pattern.size());
    const int n = end + 1;
    std::vector<uint8_t> next(static_cast<size_t>(m + 1)), cur(static_cast<size_t>(m + 1));
    std::vector<bool> starts(static_cast<size_t>(n + 1));
    for (int i = n; i >= 0; --i) {
        for (int j = m; j >= 0; --j) {
            bool ok;
            if (j == m) ok = i == n;
            else if (pattern[j] == '*') ok = cur[j + 1] || (i < n && next[j]);
            else ok = i < n && (pattern[j] == '?' || pattern[j] == subject[i]) && next[j + 1];
            cur[j] = ok;
        }
        starts[i] = cur[0];
        next.swap(cur);
    }
    return starts;
}

void check_glob(const std::string& pattern_in, const std::string& subject, uint8_t pick) {
    std::string pattern = pattern_in.substr(0, PATTERN_MAX);
    int end = subject.empty() ? -1 : static_cast<int>(subject.size()) - 1 - pick % subject.size();
    int first = -7, last = -7;
    bool got = glob_match(pattern.data(), static_cast<int>(pattern.size()), subject.data(), end,
                          &first, &last);
    std::vector<bool> starts = glob_starts(pattern, subject.data(), end);
    int shortest = -1;
    for (int k = end + 1; k >= 0; --k)
        if (starts[k]) {
            shortest = k;
            break;
        }
    require(got == (shortest >= 0));
    if (!got) return;
    require(first == shortest);
    int last_ordinary = -1;
    for (int i = static_cast<int>(pattern.size()) - 1; i >= 0 && last_ordinary < 0; --i)
        if (!is_wild(pattern[i])) last_ordinary = i;
    if (last_ordinary < 0) {
        require(last == end);
    } else {
        require(first <= last && last <= end);
        require(subject[last] == pattern[last_ordinary]);
    }
}

// The line as the reader would hold it after preparation.
void set_line(SourceReader* r, const std::string& text, bool line_end, bool case_option) {
    std::string line = text.substr(0, SUBJECT_MAX - 1);
    if (line_end) line += '\n';
    std::memset(r->line, 0, sizeof r->line);
    std::memset(r->upper, 0, sizeof r->upper);
    std::memcpy(r->line, line.data(), line.size());
    r->length = static_cast<int>(line.size());
    r->end_pos = line_end ? r->length - 1 : r->length;
    r->case_option = case_option;
    for (int i = 0; i < r->length; ++i) {
        char c = r->line[i];
        r->upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    highlight_clear(r);
}

int plain_count(const char* line, int length, const char* text) {
    int n = static_cast<int>(std::strlen(text));
    int count = 0;
    for (int at = 0; n > 0 && at + n <= length;) {
        if (std::memcmp(line + at, text, static_cast<size_t>(n)) == 0) {
            ++count;
            at += n;
        } else {
            ++at;
        }
    }
    return count;
}

void check_texts(const std::string& arg, const std::string& line_text, uint8_t flags) {
    static TextTable t;
    t = TextTable{};
    t.case_option = flags & 1;
    SearchStatus st;
    int rc = text_list_from_arg(&t, arg.c_str(), &st);
    require(rc == SEARCH_OK || rc == SEARCH_TOO_MANY_TEXTS || rc == SEARCH_TEXT_TOO_LONG);
    // A text over the limit is refused whole, never cut: the status names it.
    if (rc == SEARCH_TEXT_TOO_LONG) {
        require(st.number == TEXT_MAX && std::strlen(st.text) > TEXT_MAX);
    }
    require(t.count >= 0 && t.count <= SEARCH_MAX_ENTRIES);
    static SourceReader r;
    set_line(&r, line_text, flags & 2, t.case_option);
    const char* searched = reader_search_line(&r);
    std::vector<int> expected(static_cast<size_t>(t.count));
    for (int i = 0; i < t.count; ++i) {
        const TextEntry& e = t.entries[i];
        size_t n = std::strlen(e.search_text);
        require(n >= 1 && n <= TEXT_MAX && std::strlen(e.given_text) == n);
        require(std::strchr(e.given_text, TEXT_QUOTE) == nullptr);
        require(e.wildcard == (std::strpbrk(e.search_text, "*?") != nullptr));
        if (!e.wildcard) {
            expected[i] = plain_count(searched, r.length, e.search_text);
            continue;
        }
        std::string pattern = std::string("*") + e.search_text + "*";
        expected[i] = r.end_pos > 0 ? glob_starts(pattern, searched, r.end_pos - 1)[0] : 0;
    }
    int total = text_match_line(&t, &r);
    int sum = 0;
    for (int i = 0; i < t.count; ++i) {
        const TextEntry& e = t.entries[i];
        sum += e.occurrences;
        if (!e.wildcard) require(static_cast<int64_t>(e.occurrences) == expected[i]);
        else require(e.occurrences <= 10 && (e.occurrences > 0) == (expected[i] > 0));
        require(e.file_count == (e.occurrences > 0 ? 1 : 0));
    }
    require(total == sum);
    for (size_t i = static_cast<size_t>(r.length); i < sizeof r.highlight; ++i)
        require(r.highlight[i] == ATTR_NORMAL);
}

FILE* g_null = nullptr;

void check_options(const std::string& letters, const std::string& args_text) {
    std::vector<std::string> args = split(reinterpret_cast<const uint8_t*>(args_text.data()),
                                          args_text.size(), '\n', 1);
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    OptionParser p;
    p.err = g_null;
    option_parser_reset(&p);
    std::vector<bool> returned(args.size()), consumed(args.size());
    size_t chars = 0;
    for (const std::string& a : args) chars += a.size() + 1;
    int last_returned = 0;
    for (size_t calls = 0;; ++calls) {
        require(calls <= chars + 2);
        int c = next_option(&p, argc, argv.data(), letters.c_str());
        const char* res = p.result_arg;
        int owner = -1;
        if (res) {
            for (int i = 1; i < argc && owner < 0; ++i)
                if (res >= argv[i] && res <= argv[i] + args[i].size()) owner = i;
            require(owner > 0);
        }
        if (c == OPTION_END) {
            if (!res) break;
            require(res == argv[owner] && owner > last_returned && !consumed[owner]);
            returned[owner] = true;
            last_returned = owner;
            continue;
        }
        if (c == OPTION_ERROR) continue;
        const char* entry = std::strchr(letters.c_str(), c);
        require(c != ':' && c != '-' && c != 0 && entry != nullptr);
        if (entry[1] == ':') {
            require(res != nullptr);
            if (res == argv[owner]) consumed[owner] = true;
        } else {
            require(res == nullptr);
        }
    }
    // Arguments that are no options come back, and so does all behind "--".
    bool after_end = false;
    for (int i = 1; i < argc; ++i) {
        bool plain = args[i].empty() || args[i][0] != '-';
        if (after_end || (plain && !consumed[i])) require(returned[i]);
        if (!after_end && args[i] == "--") after_end = true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_null = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> f = split(data, size, '\0', FIELDS);
    uint8_t flags = f[0].empty() ? 0 : static_cast<uint8_t>(f[0][0]);
    check_glob(f[1], f[2].substr(0, SUBJECT_MAX), flags);
    check_texts(f[3], f[2], flags);
    check_options(f[4], f[5]);
    return 0;
}
