#include "search/source_reader.h"

#include <array>
#include <cstring>

#include "screen/text_util.h"

namespace {

struct ClassTables {
    uint8_t plain[256] = {};
    uint8_t qualified[256] = {};
    uint8_t token_start[256] = {};
    uint8_t upper[256] = {};
    ClassTables() {
        for (int c = 0; c < 256; ++c) {
            bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            bool digit = c >= '0' && c <= '9';
            plain[c] = letter || digit || c == '_';
            qualified[c] = plain[c] || c == '-' || c == '.' || c == '>';
            token_start[c] = letter || c == '_' || c == '0' || c == '#';
            upper[c] = (uint8_t)((c >= 'a' && c <= 'z') ? c - 32 : c);
        }
    }
};

const ClassTables& tables() {
    static const ClassTables t;
    return t;
}

// Sets length and end_pos from the zero-terminated text of the line.
void measure_line(SourceReader* r) {
    r->length = (int)strlen(r->line);
    r->end_pos = r->length > 0 && r->line[r->length - 1] == '\n' ? r->length - 1 : r->length;
}

bool is_include_keyword(const char* token, int length) {
    return length == 8 && memcmp(token, "#include", 8) == 0;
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

const uint8_t* ident_class(bool qualified) {
    return qualified ? tables().qualified : tables().plain;
}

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
    int w = 0;
    int last = -1;  // last character kept; none at the start
    for (int i = 0; s[i]; ++i) {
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
        const uint8_t* up = tables().upper;
        for (int i = 0; i <= r->length; ++i) r->upper[i] = (char)up[(unsigned char)r->line[i]];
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

int next_token(SourceReader* r, char* token, int* length, bool* eof) {
    const uint8_t* start = tables().token_start;
    for (;;) {
        const uint8_t* word = ident_class(r->qualified);
        *length = 0;
        token[0] = 0;
        int c;
        do {
            c = next_code_char(r, eof);
            if (*eof) return r->status.code ? -1 : 0;
        } while (!start[c]);
        int n = 0;
        token[n++] = (char)c;
        bool hash = c == '#';
        for (;;) {
            if (hash && is_include_keyword(token, n) && r->cursor < r->end_pos &&
                (r->line[r->cursor] == '<' || r->line[r->cursor] == '"'))
                break;  // "#include<...>": leave the delimiter to include_name
            c = next_code_char(r, eof);
            if (*eof || !word[c]) break;
            if (n < TOKEN_MAX) token[n++] = (char)c;
        }
        token[n] = 0;
        *length = n;
        if (*eof && r->status.code) return -1;
        if (token[0] == '0') continue;
        if (hash && !is_include_keyword(token, n)) continue;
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
