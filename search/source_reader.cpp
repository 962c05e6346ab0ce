#include "search/source_reader.h"

#include <array>
#include <cstring>

#include "screen/text_util.h"

namespace {

// Character classes, one table each, built at compile time.
enum : uint8_t {
    CLASS_PLAIN = 1,          // identifier character
    CLASS_QUALIFIED = 2,      // identifier character in qualified mode
    CLASS_TOKEN_START = 4,    // may start a word
    CLASS_BLANKS = 8,         // may change under blank normalisation
    CLASS_COMMENT_STOP = 16,  // matters inside a comment
    CLASS_STRING_STOP = 32,   // matters inside a string literal
    CLASS_CHAR_STOP = 64,     // matters inside a character literal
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
        if (c == '*' || c == '/' || c == '\\') k |= CLASS_COMMENT_STOP;
        if (c == '"' || c == '\\') k |= CLASS_STRING_STOP;
        if (c == '\'' || c == '\\') k |= CLASS_CHAR_STOP;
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
    for (int c = 0; c < 256; ++c) v[c] = (uint8_t)((c >= 'a' && c <= 'z') ? c - 32 : c);
    return v;
}

constexpr std::array<uint8_t, 256> kClasses = make_classes();
constexpr std::array<uint8_t, 256> kPlain = make_class_table(CLASS_PLAIN);
constexpr std::array<uint8_t, 256> kQualified = make_class_table(CLASS_QUALIFIED);
constexpr std::array<uint8_t, 256> kUpper = make_upper();

// Sets length and end_pos from the zero-terminated text of the line.
void measure_line(SourceReader* r) {
    r->length = (int)strlen(r->line);
    r->end_pos = r->length > 0 && r->line[r->length - 1] == '\n' ? r->length - 1 : r->length;
}

bool is_include_keyword(const char* token, int length) {
    return length == 8 && memcmp(token, "#include", 8) == 0;
}

// Moves the cursor over characters that cannot change the state inside a
// comment or literal (class bit `stop` clear). True when it moved.
bool skip_inert(SourceReader* r, uint8_t stop) {
    int i = r->cursor;
    while (i < r->end_pos && !(kClasses[(unsigned char)r->line[i]] & stop)) ++i;
    bool moved = i != r->cursor;
    r->cursor = i;
    return moved;
}

}  // namespace

namespace {
constexpr std::array<uint8_t, 256> make_lex_special() {
    std::array<uint8_t, 256> v{};
    v['"'] = v['\''] = v['/'] = v['\\'] = 1;
    return v;
}
}  // namespace

extern const std::array<uint8_t, 256> kLexSpecial = make_lex_special();

const uint8_t* ident_class(bool qualified) { return qualified ? kQualified.data() : kPlain.data(); }

void reader_attach(SourceReader* r, int handle) {
    line_reader_attach(&r->in, handle);
    r->line[0] = 0;
    r->upper[0] = 0;
    r->length = 0;
    r->end_pos = 0;
    r->cursor = 0;
    r->end_taken = false;
    r->finished = false;
    r->line_number = 0;
    r->status = SearchStatus{};
    highlight_clear(r);
}

int reader_read_line(SourceReader* r) {
    int length = 0;
    int rc = line_read(&r->in, r->line, SOURCE_LINE_SIZE, &length, &r->status);
    if (rc != LINE_READ) {
        r->line[0] = 0;
        measure_line(r);
    } else {
        measure_line(r);  // a zero byte inside the line ends its text
    }
    r->cursor = 0;
    r->end_taken = false;
    return rc;
}

void normalise_blanks(SourceReader* r) {
    char* s = r->line;
    // Most lines need no change: find the first character that does.
    int i = 0;
    for (; s[i]; ++i) {
        if (!(kClasses[(unsigned char)s[i]] & CLASS_BLANKS)) continue;
        if (s[i] == '\t') break;
        if (i > 0 && s[i - 1] == ' ') break;                  // " " or "]" after a blank
        if (s[i] == ' ' && i > 0 && s[i - 1] == '[') break;
    }
    if (s[i] == 0) {
        measure_line(r);
        return;
    }
    int w = i;
    int last = i > 0 ? (unsigned char)s[i - 1] : -1;  // last character kept; none at the start
    for (; s[i]; ++i) {
        char c = s[i] == '\t' ? ' ' : s[i];
        if (c == ' ' && (last == ' ' || last == '[')) continue;
        if (c == ']' && last == ' ') --w;
        s[w++] = c;
        last = (unsigned char)c;
    }
    s[w] = 0;
    measure_line(r);
}

void prepare_line(SourceReader* r) {
    if (r->trim) text_trim(r->line);
    if (r->normalise) normalise_blanks(r);
    else measure_line(r);
    if (r->case_option) {
        for (int i = 0; i <= r->length; ++i) r->upper[i] = (char)kUpper[(unsigned char)r->line[i]];
    }
}

void highlight_clear(SourceReader* r) { memset(r->highlight, ATTR_PLAIN, sizeof r->highlight); }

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
            if (in_string) skip_inert(r, CLASS_STRING_STOP);
            else if (in_char) skip_inert(r, CLASS_CHAR_STOP);
            else if ((depth > 0 || line_comment) && skip_inert(r, CLASS_COMMENT_STOP))
                star = slash = false;
        }
        int c;
        if (r->cursor >= r->end_pos) {
            c = (unsigned char)r->line[r->end_pos];
            if (r->end_taken) {
                int rc = reader_read_line(r);
                if (rc != LINE_READ) {
                    r->finished = true;
                    *eof = true;
                    return 0;
                }
                r->line_number++;
                r->total_lines++;
                line_comment = false;
                prepare_line(r);
            } else {
                r->end_taken = true;
            }
        } else {
            c = (unsigned char)r->line[r->cursor++];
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

// Takes characters up to the first that may start a word and returns it,
// or -1 at the end of the file. Plain characters are read straight from the
// line: for them the character reader does nothing but return them.
int word_start(SourceReader* r, bool* eof) {
    for (;;) {
        const unsigned char* s = (const unsigned char*)r->line;
        int i = r->cursor;
        const int end = r->end_pos;
        while (i < end) {
            int c = s[i];
            if (kLexSpecial[c]) break;
            ++i;
            if (kClasses[c] & CLASS_TOKEN_START) {
                r->cursor = i;
                return c;
            }
        }
        r->cursor = i;
        int c = next_code_char_slow(r, eof);
        if (*eof) return -1;
        if (kClasses[c] & CLASS_TOKEN_START) return c;
    }
}

// Takes the rest of a word into token[n..] and consumes the character that
// ends it. Returns the word's length.
int word_rest(SourceReader* r, char* token, int n, const uint8_t* word, bool* eof) {
    for (;;) {
        const unsigned char* s = (const unsigned char*)r->line;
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
            if (n < TOKEN_MAX) token[n++] = (char)c;
        }
        r->cursor = i;
        int c = next_code_char_slow(r, eof);
        if (*eof || !word[c]) return n;
        if (n < TOKEN_MAX) token[n++] = (char)c;
    }
}

// The rest of a word that began with '#': as word_rest, but "#include"
// stops before a '<' or '"' that follows it directly.
int hash_word_rest(SourceReader* r, char* token, int n, const uint8_t* word, bool* eof) {
    for (;;) {
        if (is_include_keyword(token, n) && r->cursor < r->end_pos &&
            (r->line[r->cursor] == '<' || r->line[r->cursor] == '"'))
            return n;
        int c = next_code_char(r, eof);
        if (*eof || !word[c]) return n;
        if (n < TOKEN_MAX) token[n++] = (char)c;
    }
}

}  // namespace

int next_token(SourceReader* r, char* token, int* length, bool* eof) {
    const uint8_t* word = ident_class(r->qualified);
    for (;;) {
        *length = 0;
        token[0] = 0;
        int c = word_start(r, eof);
        if (c < 0) return r->status.code ? -1 : 0;
        token[0] = (char)c;
        bool hash = c == '#';
        int n = hash ? hash_word_rest(r, token, 1, word, eof) : word_rest(r, token, 1, word, eof);
        token[n] = 0;
        *length = n;
        if (*eof && r->status.code) return -1;
        if (c == '0') continue;                          // a number
        if (hash && !is_include_keyword(token, n)) continue;  // another directive
        return 1;
    }
}

int include_name(SourceReader* r, char* name, int size, SearchStatus* status) {
    int i = r->cursor;
    const char* s = r->line;
    name[0] = 0;
    if (r->end_taken) i = r->end_pos;  // the line end was taken: nothing follows
    while (i < r->end_pos && (s[i] == ' ' || s[i] == '\t')) ++i;
    int open = i < r->end_pos ? (unsigned char)s[i] : (unsigned char)s[r->end_pos];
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
