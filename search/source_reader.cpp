#include "search/source_reader.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/ascii_case.h"
#include "screen/text_util.h"

namespace {

// Character classes, one table each, built at compile time.
enum : uint8_t {
    CLASS_PLAIN = 1,          // identifier character
    CLASS_QUALIFIED = 2,      // identifier character in qualified mode
    CLASS_TOKEN_START = 4,    // may start a word
    CLASS_BLANKS = 8,         // may change under blank normalisation
};

constexpr std::array<uint8_t, 256> make_classes() {
    std::array<uint8_t, 256> v{};
    for (int c = 0; c < 256; ++c) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        uint8_t k = 0;
        if (letter || digit || c == '_') k |= CLASS_PLAIN | CLASS_QUALIFIED;
        if (c == '-' || c == '.' || c == '>') k |= CLASS_QUALIFIED;
        if (letter || c == '_' || c == '0' || c == '#') k |= CLASS_TOKEN_START;
        if (c == '\t' || c == ' ' || c == ']') k |= CLASS_BLANKS;
        v[c] = k;
    }
    return v;
}

constexpr std::array<uint8_t, 256> make_class_table(uint8_t bit) {
    std::array<uint8_t, 256> v{};
    std::array<uint8_t, 256> all = make_classes();
    for (int c = 0; c < 256; ++c) v[c] = (all[c] & bit) ? 1 : 0;
    return v;
}

constexpr std::array<uint8_t, 256> make_upper() {
    std::array<uint8_t, 256> v{};
    for (int c = 0; c < 256; ++c) v[c] = static_cast<uint8_t>(ascii_upper(c));
    return v;
}

constexpr std::array<uint8_t, 256> kClasses = make_classes();
constexpr std::array<uint8_t, 256> kPlain = make_class_table(CLASS_PLAIN);
constexpr std::array<uint8_t, 256> kQualified = make_class_table(CLASS_QUALIFIED);
constexpr std::array<uint8_t, 256> kUpper = make_upper();

// Sets length and end_pos from the zero-terminated text of the line.
void measure_line(SourceReader* r) {
    r->length = static_cast<int>(strlen(r->line));
    r->end_pos = r->length > 0 && r->line[r->length - 1] == '\n' ? r->length - 1 : r->length;
}

bool is_include_keyword(const char* token, int length) {
    return length == 8 && memcmp(token, "#include", 8) == 0;
}

// Moves the cursor over characters that cannot change the state inside a
// comment or literal: up to the first of `stops` or the line end. True when
// it moved. (The line is zero-terminated and its line end is its last
// character.)
bool skip_inert(SourceReader* r, const char* stops) {
    int i = r->cursor + static_cast<int>(strcspn(r->line + r->cursor, stops));
    if (i > r->end_pos) i = r->end_pos;
    bool moved = i != r->cursor;
    r->cursor = i;
    return moved;
}

constexpr std::array<uint8_t, 256> make_lex_special() {
    std::array<uint8_t, 256> v{};
    v['"'] = v['\''] = v['/'] = v['\\'] = 1;
    return v;
}
}  // namespace

extern const std::array<uint8_t, 256> kLexSpecial = make_lex_special();

const uint8_t* ident_class(bool qualified) { return qualified ? kQualified.data() : kPlain.data(); }

namespace {

// The line state of a reader attached to a new file.
void clear_line_state(SourceReader* r, const char* name) {
    size_t n = name ? strnlen(name, sizeof r->name - 1) : 0;
    if (n) memcpy(r->name, name, n);
    r->name[n] = 0;
    r->line[0] = 0;
    r->upper[0] = 0;
    r->length = 0;
    r->end_pos = 0;
    r->cursor = 0;
    r->end_taken = false;
    r->finished = false;
    r->normalise_pending = false;
    r->quiet = -1;
    r->passed_word_lines = 0;
    r->poll_from = 0;
    r->raw_length = SOURCE_LINE_SIZE;
    r->line_number = 0;
    r->status = SearchStatus{};
    highlight_clear(r);
}

}  // namespace

void reader_attach(SourceReader* r, int handle, const char* name) {
    line_reader_attach(&r->in, handle);
    clear_line_state(r, name);
}

void reader_attach_source(SourceReader* r, ReadAheadSource* source, const char* name) {
    line_reader_attach_source(&r->in, source);
    clear_line_state(r, name);
}

int reader_read_line(SourceReader* r) {
    int length = 0;
    int rc = line_read(&r->in, r->line, SOURCE_LINE_SIZE, &length, &r->status);
    if (rc != LINE_READ) length = 0;
    if (rc == LINE_ERROR && r->status.code == SEARCH_READ_ERROR)
        snprintf(r->status.text, sizeof r->status.text, "%s", r->name);
    // Keep the buffer zero behind the text, as a fresh read leaves it.
    if (r->raw_length > length) memset(r->line + length, 0, static_cast<size_t>(r->raw_length - length));
    r->line[length] = 0;
    r->raw_length = length;
    // A zero byte inside the line ends its text.
    const void* zero = r->in.zero_seen ? memchr(r->line, 0, static_cast<size_t>(length)) : nullptr;
    if (zero) length = static_cast<int>(static_cast<const char*>(zero) - r->line);
    r->length = length;
    r->end_pos = length > 0 && r->line[length - 1] == '\n' ? length - 1 : length;
    r->cursor = 0;
    r->end_taken = false;
    r->normalise_pending = false;
    r->quiet = -1;
    return rc;
}

void normalise_blanks(SourceReader* r) {
    char* s = r->line;
    const int n = r->length;
    // Most lines need no change: find the first character that does.
    int i = 0;
    for (; i < n; ++i) {
        if (!(kClasses[static_cast<unsigned char>(s[i])] & CLASS_BLANKS)) continue;
        if (s[i] == '\t') break;
        if (i > 0 && s[i - 1] == ' ') break;                  // " " or "]" after a blank
        if (s[i] == ' ' && i > 0 && s[i - 1] == '[') break;
    }
    if (i == n) return;
    // The cursor keeps pointing at the same character, or at the next one
    // kept when its own goes.
    const int cursor = r->cursor < r->end_pos ? r->cursor : -1;
    int new_cursor = cursor;
    int w = i;
    int last = i > 0 ? static_cast<unsigned char>(s[i - 1]) : -1;  // last character kept; none at the start
    for (; i < n; ++i) {
        char c = s[i] == '\t' ? ' ' : s[i];
        if (c == ' ' && (last == ' ' || last == '[')) {
            if (i == cursor) new_cursor = w;
            continue;
        }
        if (c == ']' && last == ' ') --w;
        if (i == cursor) new_cursor = w;
        s[w++] = c;
        last = static_cast<unsigned char>(c);
    }
    if (w < n) memset(s + w, 0, static_cast<size_t>(n - w));
    r->length = w;
    r->end_pos = w > 0 && s[w - 1] == '\n' ? w - 1 : w;
    r->cursor = cursor < 0 ? r->end_pos : new_cursor;
}

namespace {

void make_upper_copy(SourceReader* r) {
    for (int i = 0; i <= r->length; ++i)
        r->upper[i] = static_cast<char>(kUpper[static_cast<unsigned char>(r->line[i])]);
}

// Trimming, then blank normalisation now or, with `defer`, when the line is
// first shown (reader_settle_line). A line with a backslash must be
// normalised before it is read: a backslash hides the character after it,
// and normalisation may change which character that is ("\ ]" becomes
// "\]"). With `defer` it is normalised at once, unless `backslash_later`
// says that the caller looks for the backslash itself before reading on.
void prepare(SourceReader* r, bool defer, bool backslash_later = false) {
    r->normalise_pending = false;
    if (r->trim && r->length > 0 && (r->line[0] == ' ' || r->line[r->length - 1] == ' ')) {
        int before = r->length;
        text_trim(r->line);
        measure_line(r);
        memset(r->line + r->length, 0, static_cast<size_t>(before - r->length));
    }
    if (r->normalise) {
        if (defer && (backslash_later || !memchr(r->line, '\\', static_cast<size_t>(r->length))))
            r->normalise_pending = true;
        else normalise_blanks(r);
    }
    if (r->case_option) make_upper_copy(r);
}

// Characters that make a line worth reading word by word: they change the
// reader's state or start an include line.
const char kHotCharacters[] = "\"'/\\#";

// True when a watched form occurs in the current line as matching searches
// it. Preparing a line never brings a form together nor takes one apart
// (it only removes or changes blanks and tabs, and forms hold none), so the
// line as it stands in the block tells, while it is there.
bool line_holds_watched(SourceReader* r) {
    int in_block = line_holds_form(&r->in, &r->watch);
    if (in_block >= 0) return in_block == 1;
    const uint8_t* line = reinterpret_cast<const uint8_t*>(reader_search_line(r));
    return search_form_set_find(&r->watch, line, 0, static_cast<size_t>(r->length)) < static_cast<size_t>(r->length);
}

// True when no word of the current line can match and nothing on it can
// change the reader's state: no character that is special to the reader,
// no '#', and none of the watched forms.
bool line_is_cold(SourceReader* r) {
    if (static_cast<int>(strcspn(r->line, kHotCharacters)) < r->end_pos) return false;
    return !line_holds_watched(r);
}

// Reads the next line for the character reader: counted and prepared (see
// prepare for `backslash_later`). False at the end of the file or on a read
// failure (r->status).
bool advance_line(SourceReader* r, bool backslash_later = false) {
    if (reader_read_line(r) != LINE_READ) {
        r->finished = true;
        return false;
    }
    r->line_number++;
    r->total_lines++;
    prepare(r, true, backslash_later);
    return true;
}

}  // namespace

void prepare_line(SourceReader* r) {
    measure_line(r);
    prepare(r, false);
}

void reader_settle_line(SourceReader* r) {
    if (!r->normalise_pending) return;
    r->normalise_pending = false;
    normalise_blanks(r);
    if (r->case_option) make_upper_copy(r);
}

void reader_watch(SourceReader* r, const char* form) {
    if (!search_form_set_add(&r->watch, form, strlen(form))) r->watch_all = true;
    r->in.form_gen = UINT32_MAX;
    r->quiet = -1;
}

void reader_watch_clear(SourceReader* r) {
    search_form_set_clear(&r->watch, r->case_option);
    r->in.form_gen = UINT32_MAX;
    r->quiet = -1;
    r->watch_all = false;
    r->watch_owner = nullptr;
    r->watch_version = 0;
}

namespace {

// True when no '#' in the text can become an "#include" word that has an
// effect: a delimiter refused by include_name, or (with `follow`) a name
// queued. Judged on the bytes as they stand, which is safe: a '#' word is
// the '#' and the identifier characters after it unless a character special
// to the reader ends that run, and then it may go on over a comment,
// literal or escape, so such a run counts only when it cannot begin
// "#include". `more` says that the text goes on after these n bytes (a
// literal still open at their end may close later).
bool hash_words_inert(const uint8_t* s, size_t n, const uint8_t* word, bool follow, bool more) {
    static const char kInclude[] = "include";
    for (const uint8_t* p = static_cast<const uint8_t*>(memchr(s, '#', n)); p;
         p = static_cast<const uint8_t*>(memchr(p, '#', n - static_cast<size_t>(p - s)))) {
        const uint8_t* end = s + n;
        const uint8_t* q = ++p;
        while (q < end && word[*q]) ++q;
        size_t run = static_cast<size_t>(q - p);
        bool prefix = run <= 7 && memcmp(p, kInclude, run) == 0;
        if (!prefix) continue;                       // another word, whatever follows
        int c = q < end ? *q : -1;
        if (run < 7) {
            if (c == '"' || c == '\'') {
                // The word may go on after the literal: only if a character
                // that can be part of it follows the closing quote.
                // A literal not closed before the end of the file ends the
                // word there.
                const uint8_t* e = q + 1;
                while (e < end && *e != c) e += *e == '\\' && e + 1 < end ? 2 : 1;
                if (e >= end && more) return false;
                if (e + 1 < end && (word[e[1]] || kLexSpecial[e[1]])) return false;
                continue;
            }
            if (c >= 0 && kLexSpecial[c]) return false;  // could go on into "include"
            continue;
        }
        if (follow) return false;                    // an include line: its name is queued
        if (c == '<' || c == '"') continue;
        if (c != ' ' && c != '\t') return false;
        while (q < end && (*q == ' ' || *q == '\t')) ++q;
        if (q == end || (*q != '<' && *q != '"' && *q != '>')) return false;
    }
    return true;
}

}  // namespace

bool reader_rest_is_cold(SourceReader* r, bool follow_includes) {
    if (r->watch.count == 0 || r->watch_all || r->in.zero_seen) return false;
    const uint8_t* word = ident_class(r->qualified);
    if (line_holds_watched(r)) return false;
    const uint8_t* rest = r->in.block.data() + r->in.pos;
    const size_t n = r->in.fill - r->in.pos;
    if (!hash_words_inert(reinterpret_cast<const uint8_t*>(r->line), static_cast<size_t>(r->length), word,
                          follow_includes, n > 0) ||
        !hash_words_inert(rest, n, word, follow_includes, false))
        return false;
    return search_form_set_find(&r->watch, rest, 0, n) == n;
}

void highlight_clear(SourceReader* r) { memset(r->highlight, ATTR_NORMAL, sizeof r->highlight); }

namespace {

// Characters that can change anything inside a block comment: a '*' only
// counts before a '/', and a line end forgets it.
const char kCommentStops[] = "/\\";

// Inside a block comment, at the end of a line: the whole lines ahead that
// hold none of kCommentStops leave the comment as it is, so they are passed
// over in the block, only counted.
void pass_comment_lines(SourceReader* r) {
    if (r->finished) return;
    int passed = line_skip_plain(&r->in, SOURCE_LINE_SIZE, kCommentStops, nullptr, UINT32_MAX);
    r->line_number += static_cast<uint32_t>(passed);
    r->total_lines += static_cast<uint32_t>(passed);
}

}  // namespace

int next_code_char_slow(SourceReader* r, bool* eof) {
    if (r->finished) {
        *eof = true;
        return 0;
    }
    bool escape = false, in_string = false, in_char = false;
    bool slash = false, star = false, line_comment = false;
    int depth = 0;
    for (;;) {
        // 1. Take a character. A line end is taken twice: first with the
        // cursor staying on it, then once more after the next line is read.
        // Runs of characters that change nothing are passed over at once.
        if (!escape) {
            if (in_string) skip_inert(r, "\"\\\n");
            else if (in_char) skip_inert(r, "'\\\n");
            else if ((depth > 0 || line_comment) && skip_inert(r, "*/\\\n"))
                star = slash = false;
        }
        int c;
        if (r->cursor >= r->end_pos) {
            c = static_cast<unsigned char>(r->line[r->end_pos]);
            if (r->end_taken) {
                if (depth > 0 && !in_string && !in_char && r->pass_comments) pass_comment_lines(r);
                if (!advance_line(r)) {
                    *eof = true;
                    return 0;
                }
                line_comment = false;
            } else {
                r->end_taken = true;
            }
        } else {
            c = static_cast<unsigned char>(r->line[r->cursor++]);
        }
        // 2, 3. Escapes hide the next character, wherever it stands.
        if (escape) {
            escape = false;
            continue;
        }
        if (c == '\\') {
            escape = true;
            continue;
        }
        if (!in_string && !in_char) {
            // 5 to 8. Comments.
            if (c == '*' && depth > 0 && !slash) {
                star = true;
                continue;
            }
            if (c == '/' && star) {
                depth--;
                star = false;
                continue;
            }
            star = false;
            if (c == '/') {
                if (slash) {
                    line_comment = true;
                    slash = false;
                } else {
                    slash = true;
                }
                continue;
            }
            if (c == '*' && slash) {
                depth++;
                slash = false;
                continue;
            }
            slash = false;
            if (depth > 0 || line_comment) continue;
        }
        // 9, 10. Literals.
        if (c == '"' && !in_char) {
            in_string = !in_string;
            continue;
        }
        if (in_string) continue;
        if (c == '\'') {
            in_char = !in_char;
            continue;
        }
        if (in_char) continue;
        return c;
    }
}

namespace {

// True when the current line holds none of the watched forms: no word that
// ends on it can match (matching searches the line for the word's form).
// Known once per line.
bool line_quiet(SourceReader* r) {
    if (r->quiet < 0) r->quiet = line_holds_watched(r) ? 0 : 1;
    return r->quiet == 1;
}

// True when the input passed since the last word returned calls for a
// look at the keyboard first (see SourceReader::poll_bytes).
bool poll_due(const SourceReader* r) {
    return r->poll_bytes && line_reader_offset(&r->in) - r->poll_from >= r->poll_bytes;
}

// The bytes that may still pass before a look at the keyboard is due.
uint32_t poll_budget(const SourceReader* r) {
    if (!r->poll_bytes) return UINT32_MAX;
    uint64_t passed = line_reader_offset(&r->in) - r->poll_from;
    return passed >= r->poll_bytes ? 0 : static_cast<uint32_t>(r->poll_bytes - passed);
}

// On a quiet line, passes over the word whose first character `c` was just
// taken, as word_rest takes it and its end: true. False, with nothing
// taken, when a character special to the reader comes inside the word (a
// comment or literal may then carry it on to another line): it is read the
// usual way.
bool pass_word(SourceReader* r, int c, const uint8_t* word) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(r->line);
    int i = r->cursor;
    const int end = r->end_pos;
    while (i < end && word[s[i]]) ++i;
    if (i < end && kLexSpecial[s[i]]) return false;
    if (c != '0') r->passed_word_lines = r->total_lines;  // a word next_token would return
    if (i < end) {
        r->cursor = i + 1;
    } else {
        r->cursor = end;  // the line end ends the word: its first sighting
        r->end_taken = true;
    }
    return true;
}

// Takes characters up to the first that may start a word and returns it;
// -1 at the end of the file, -2 when a look at the keyboard is due first.
// Plain characters are read straight from the line: for them the character
// reader does nothing but return them. With forms watched, the words of
// quiet lines are passed over without being returned.
int word_start(SourceReader* r, bool* eof) {
    const bool watching = r->watch.count > 0 && !r->watch_all;
    const uint8_t* word = ident_class(r->qualified);
    for (;;) {
        if (poll_due(r)) return -2;
        // Lines with nothing to find are passed over whole: no word is in
        // progress at the start of a line, and its line end, seen twice,
        // only separates words.
        if (r->cursor == 0 && watching && !r->end_taken) {
            while (line_is_cold(r)) {
                // Lines ahead with nothing to find are passed over in the
                // read-ahead block itself; only their count is kept.
                if (!r->finished) {
                    int passed =
                        line_skip_plain(&r->in, SOURCE_LINE_SIZE, kHotCharacters, &r->watch, poll_budget(r));
                    r->line_number += static_cast<uint32_t>(passed);
                    r->total_lines += static_cast<uint32_t>(passed);
                }
                if (r->finished || !advance_line(r, true)) {
                    *eof = true;
                    return -1;
                }
                if (poll_due(r)) return -2;
            }
            if (r->normalise_pending && memchr(r->line, '\\', static_cast<size_t>(r->length)))
                reader_settle_line(r);
        }
        const bool quiet = watching && line_quiet(r);
        const unsigned char* s = reinterpret_cast<const unsigned char*>(r->line);
        int i = r->cursor;
        const int end = r->end_pos;
        while (i < end) {
            int c = s[i];
            if (kLexSpecial[c]) break;
            ++i;
            if (!(kClasses[c] & CLASS_TOKEN_START)) continue;
            r->cursor = i;
            if (!quiet || c == '#' || !pass_word(r, c, word)) return c;
            i = r->cursor;
        }
        r->cursor = i;
        int c = next_code_char_slow(r, eof);
        if (*eof) return -1;
        if (!(kClasses[c] & CLASS_TOKEN_START)) continue;
        if (c == '#' || !watching || !line_quiet(r) || !pass_word(r, c, word)) return c;
    }
}

// Takes the rest of a word into token[n..] and consumes the character that
// ends it. Returns the word's length.
int word_rest(SourceReader* r, char* token, int n, const uint8_t* word, bool* eof) {
    for (;;) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(r->line);
        int i = r->cursor;
        const int end = r->end_pos;
        while (i < end) {
            int c = s[i];
            if (kLexSpecial[c]) break;
            ++i;
            if (!word[c]) {
                r->cursor = i;
                return n;
            }
            if (n < TOKEN_MAX) token[n++] = static_cast<char>(c);
        }
        r->cursor = i;
        int c = next_code_char_slow(r, eof);
        if (*eof || !word[c]) return n;
        if (n < TOKEN_MAX) token[n++] = static_cast<char>(c);
    }
}

// The rest of a word that began with '#': as word_rest, but "#include"
// stops before a '<' or '"' that follows it directly.
int hash_word_rest(SourceReader* r, char* token, int n, const uint8_t* word, bool* eof) {
    // What ends "#include" decides where include_name starts reading, and
    // normalisation may change it ("#include ]" reads as "#include]").
    reader_settle_line(r);
    for (;;) {
        if (is_include_keyword(token, n) && r->cursor < r->end_pos &&
            (r->line[r->cursor] == '<' || r->line[r->cursor] == '"'))
            return n;
        int c = next_code_char(r, eof);
        if (*eof || !word[c]) return n;
        if (n < TOKEN_MAX) token[n++] = static_cast<char>(c);
    }
}

}  // namespace

int next_token(SourceReader* r, char* token, int* length, bool* eof) {
    const uint8_t* word = ident_class(r->qualified);
    for (;;) {
        *length = 0;
        token[0] = 0;
        int c = word_start(r, eof);
        if (c == -2) {
            r->poll_from = line_reader_offset(&r->in);
            return 2;
        }
        if (c < 0) return r->status.code ? -1 : 0;
        token[0] = static_cast<char>(c);
        bool hash = c == '#';
        int n = hash ? hash_word_rest(r, token, 1, word, eof) : word_rest(r, token, 1, word, eof);
        token[n] = 0;
        *length = n;
        if (*eof && r->status.code) return -1;
        if (c == '0') continue;                          // a number
        if (hash && !is_include_keyword(token, n)) continue;  // another directive
        reader_settle_line(r);
        r->poll_from = line_reader_offset(&r->in);
        return 1;
    }
}

int include_name(SourceReader* r, char* name, int size, SearchStatus* status) {
    reader_settle_line(r);
    int i = r->cursor;
    const char* s = r->line;
    name[0] = 0;
    if (r->end_taken) i = r->end_pos;  // the line end was taken: nothing follows
    while (i < r->end_pos && (s[i] == ' ' || s[i] == '\t')) ++i;
    int open = i < r->end_pos ? static_cast<unsigned char>(s[i]) : static_cast<unsigned char>(s[r->end_pos]);
    char close;
    if (open == '<' || open == '>') close = '>';
    else if (open == '"') close = '"';
    else return search_fail(status, SEARCH_INVALID_DELIMITER, open, "");
    ++i;
    int n = 0;
    while (i < r->end_pos && s[i] != close) {
        if (s[i] != ' ' && n < size - 1) name[n++] = s[i];
        ++i;
    }
    name[n] = 0;
    r->cursor = i < r->end_pos ? i + 1 : r->end_pos;
    return SEARCH_OK;
}
