// The source reader and the identifier matcher on arbitrary source files.
//
// Input layout:
//   OFFSET SIZE MEANING
//   0      1    switches: bit 0 case option, bit 1 no trimming, bit 2 no
//                blank normalisation, bits 3-4 identifiers - 1 (at most 3),
//                bit 5 the source written 64 times over (long lines and
//                long files from short inputs), bit 6 "#include " before it,
//                bit 7 every line stretched with 'z' to 252, 253 or 254
//                bytes in turn (lines at the reader's limit)
//   1      1    per identifier: its length L, 1 + (byte % 12)
//   2      L    the identifier, each byte taken onto a small alphabet of
//                identifier characters and qualifiers
//   ...         the remaining bytes are the source file
//
// The source is written to a file on drive C (a scratch directory; the
// working directory is left alone, so crash inputs land where libFuzzer
// was started) and read to its end the way the identifier scanner reads
// it, once with the table's forms watched and once word by word; both
// readings must count the same occurrences on the same lines. Along the way: the line number never goes
// back, the line stays inside its buffer, every word is a real word of at
// most TOKEN_MAX characters, and the columns recorded for a line are at
// most ten, distinct and inside the line. A line longer than the reader
// takes must end the reading with SEARCH_LINE_TOO_LONG, and only such a
// line may end it with an error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "search/file_list.h"
#include "search/ident_match.h"
#include "search/ident_table.h"
#include "search/source_reader.h"

namespace {

constexpr char kAlphabet[] = "abcAB_x9.->";
constexpr size_t kAlphabetSize = sizeof kAlphabet - 1;
constexpr int kLineChars = SOURCE_LINE_SIZE - 2;  // characters before a line end

void require(bool ok) {
    if (!ok) std::abort();
}

std::string g_dir;

void make_scratch() {
    unsetenv("INCLUDE");
    g_dir = fuzz_scratch_dir();
}

struct Switches {
    bool case_option = false;
    bool trim = true;
    bool normalise = true;
    bool repeat = false;
    bool include_first = false;
    bool stretch = false;
};

// What one reading found: per line the occurrences and the columns.
struct LineHits {
    int occurrences = 0;
    std::vector<uint16_t> columns;
    bool operator==(const LineHits&) const = default;
};

struct Reading {
    std::map<uint32_t, LineHits> hits;
    int error = SEARCH_OK;          // the code that ended the reading early
    bool bad_delimiter = false;     // an include line ended it, as in the scanner
    uint32_t last_line = 0;
    std::vector<uint16_t> occurrences;  // per entry, at the end
};

// The source as the line reader sees it: up to the first Ctrl-Z, lines
// ending in LF (a CR before it dropped). Returns the number of lines and
// sets *too_long when one holds more characters than the reader takes.
uint32_t model_lines(const uint8_t* src, size_t size, bool* too_long) {
    const void* eof = std::memchr(src, 0x1A, size);
    if (eof) size = static_cast<size_t>(static_cast<const uint8_t*>(eof) - src);
    *too_long = false;
    uint32_t lines = 0;
    size_t start = 0;
    while (start < size) {
        const void* nl = std::memchr(src + start, '\n', size - start);
        size_t end = nl ? static_cast<size_t>(static_cast<const uint8_t*>(nl) - src) : size;
        size_t chars = end - start;
        if (nl && chars > 0 && src[end - 1] == '\r') --chars;
        if (chars > static_cast<size_t>(kLineChars)) {
            *too_long = true;
            return lines;
        }
        ++lines;
        start = end + 1;
    }
    return lines;
}

bool word_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#';
}

void check_line_state(const SourceReader& r) {
    require(r.length >= 0 && r.length <= SOURCE_LINE_SIZE);
    require(r.end_pos >= 0 && r.end_pos <= r.length);
    require(r.cursor >= 0 && r.cursor <= SOURCE_LINE_SIZE);
    require(r.line[r.length] == 0);
}

// Columns listed before this word belong to the line as it was then (the
// reader may have left it since, at the end of the file); the new ones must
// lie inside the current line.
void check_columns(const ColumnList& cols, int old_count, const SourceReader& r) {
    require(cols.count >= old_count && cols.count <= SEARCH_MAX_ENTRIES);
    for (int i = 0; i < cols.count; ++i) {
        if (i >= old_count) require(cols.columns[i] >= 1 && cols.columns[i] <= r.length);
        for (int j = 0; j < i; ++j) require(cols.columns[i] != cols.columns[j]);
    }
}

Reading read_source(const IdentTable& base, const Switches& sw, bool watched, size_t src_size) {
    Reading out;
    static IdentTable t;
    t = base;
    SourceReader r;
    r.case_option = sw.case_option;
    r.trim = sw.trim;
    r.normalise = sw.normalise;
    r.qualified = t.qualified_mode > 0;
    r.watch_auto = watched;
    // Watched, the reader also stops without a word now and then, as it
    // does for the job's look at the keyboard.
    r.poll_bytes = watched ? 5 : 0;
    r.pass_comments = watched;  // the plain reading takes no short way
    if (watched) ident_watch(&t, &r);

    SourceFile f;
    SearchStatus st;
    int rc = open_source(false, "C:\\F.C", &r, &f, &st);
    if (rc != SEARCH_OK) {
        require(rc == SEARCH_LINE_TOO_LONG && st.code == rc && st.number == SOURCE_LINE_SIZE);
        out.error = rc;
        return out;
    }
    if (f.empty) return out;
    highlight_clear(&r);
    prepare_line(&r);
    t.last_cleared_line = 0;
    r.line_number = 1;
    r.total_lines++;
    ident_begin_file(&t);

    ColumnList cols;
    uint32_t cols_line = 0;
    char token[TOKEN_SIZE];
    // Every word takes at least one byte of the source, every stop without
    // a word five.
    for (size_t guard = 0;; ++guard) {
        require(guard <= 2 * src_size + 2);
        uint32_t before = r.line_number;
        int length = 0;
        bool eof = false;
        int got = next_token(&r, token, &length, &eof);
        require(r.line_number >= before);
        check_line_state(r);
        out.last_line = r.line_number;
        if (got < 0) {
            require(r.status.code == SEARCH_LINE_TOO_LONG || r.status.code == SEARCH_READ_ERROR);
            if (r.status.code == SEARCH_LINE_TOO_LONG) require(r.status.number == SOURCE_LINE_SIZE);
            out.error = r.status.code;
            break;
        }
        if (got == 0) break;
        if (got == 2) continue;
        require(got == 1);
        require(length > 0 && length <= TOKEN_MAX && static_cast<size_t>(length) == strlen(token));
        require(word_start(token[0]));
        bool include_mark = false;
        if (token[0] == '#') {
            require(std::strcmp(token, "#include") == 0);
            include_mark = true;
            SearchStatus name_st;
            if (include_name(&r, token, sizeof token, &name_st) != SEARCH_OK) {
                require(name_st.code == SEARCH_INVALID_DELIMITER);
                out.bad_delimiter = true;
                break;
            }
            require(strlen(token) < sizeof token);
            length = static_cast<int>(strlen(token));
        }
        if (r.line_number != cols_line) {
            column_list_clear(&cols);
            cols_line = r.line_number;
        }
        int old_count = cols.count;
        int counts[SEARCH_MAX_ENTRIES] = {};
        int n = ident_match_token(&t, &r, token, length, include_mark, &cols, counts);
        require(n >= 0);
        int sum = 0;
        for (int i = 0; i < t.count; ++i) sum += counts[i];
        require(sum == n);
        check_columns(cols, old_count, r);
        if (n > 0) {
            LineHits& h = out.hits[r.line_number];
            h.occurrences += n;
            h.columns.assign(cols.columns, cols.columns + cols.count);
        }
        if (eof) break;
    }
    for (int i = 0; i < t.count; ++i) out.occurrences.push_back(t.entries[i].occurrences);
    source_close(&f);
    return out;
}

// Reads the switches and identifiers; returns the bytes they took, or 0
// when the input is too short or the table cannot be searched.
size_t take_identifiers(const uint8_t* data, size_t size, IdentTable* t, Switches* sw) {
    if (size < 2) return 0;
    sw->case_option = data[0] & 1;
    sw->trim = !(data[0] & 2);
    sw->normalise = !(data[0] & 4);
    sw->repeat = data[0] & 0x20;
    sw->include_first = data[0] & 0x40;
    sw->stretch = data[0] & 0x80;
    int wanted = ((data[0] >> 3) & 3) + 1;
    if (wanted > 3) wanted = 3;
    *t = IdentTable{};
    t->case_option = sw->case_option;
    size_t pos = 1;
    for (int i = 0; i < wanted && pos < size; ++i) {
        size_t len = 1 + data[pos++] % 12;
        if (pos + len > size) return 0;
        char given[16] = {};
        for (size_t k = 0; k < len; ++k) given[k] = kAlphabet[data[pos + k] % kAlphabetSize];
        pos += len;
        SearchStatus st;
        int rc = ident_add(t, given, &st);
        require(rc == SEARCH_OK || rc == SEARCH_INVALID_IDENTIFIER);
    }
    if (t->count == 0 || ident_mixed(t)) return 0;
    return pos;
}

std::string source_text(const uint8_t* src, size_t size, const Switches& sw) {
    std::string one(reinterpret_cast<const char*>(src), size);
    std::string text = sw.include_first ? "#include " : "";
    for (int i = 0; i < (sw.repeat ? 64 : 1); ++i) text += one;
    if (!sw.stretch) return text;
    std::string stretched;
    size_t start = 0;
    for (size_t k = 0; start < text.size(); ++k) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(start, end - start);
        line.resize(std::max(line.size(), static_cast<size_t>(kLineChars - 1) + k % 3), 'z');
        stretched += line;
        if (nl != std::string::npos) stretched += '\n';
        start = end + 1;
    }
    return stretched;
}

void write_source(const std::string& text) {
    FILE* f = std::fopen((g_dir + "/F.C").c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) make_scratch();
    static IdentTable table;
    Switches sw;
    size_t used = take_identifiers(data, size, &table, &sw);
    if (used == 0) return 0;
    std::string text = source_text(data + used, size - used, sw);
    write_source(text);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(text.data());
    size_t src_size = text.size();

    bool too_long = false;
    uint32_t lines = model_lines(src, src_size, &too_long);
    Reading watched = read_source(table, sw, true, src_size);
    Reading plain = read_source(table, sw, false, src_size);

    for (const Reading* r : {&watched, &plain}) {
        require(r->last_line <= lines + (too_long ? 1 : 0));
        if (r->bad_delimiter) continue;
        require(r->error != SEARCH_READ_ERROR);
        require((r->error == SEARCH_LINE_TOO_LONG) == too_long);
    }
    require(watched.bad_delimiter == plain.bad_delimiter);
    require(watched.error == plain.error);
    require(watched.hits == plain.hits);
    require(watched.occurrences == plain.occurrences);
    return 0;
}
