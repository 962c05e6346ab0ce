// Tokens of a C source over the source reader's character reader.
#include "programs/srcfunc/token_stream.h"

#include <utility>

#include "platform/dos_files.h"
#include "search/line_reader.h"

namespace {

// Splits the characters that a source reader yields outside comments and literals into tokens, one
// per call. token_next skips blanks and then returns a word, a number or a single character, or
// hands a '#' that comes first on its line to read_directive. Every character comes through take,
// and the one that ends a token goes back into a single pending slot for the next call.
// token_stream_begin must run first, with line marks such as continuation_marks collects.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0; }
bool is_word_start(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_word_char(int c) { return is_word_start(c) || is_digit(c); }

// The next character outside comments and literals with its line, or -1
// at the end of the file.
int take(TokenStream* s, uint32_t* line) {
    // A character put back keeps its own line, because the reader may already stand on a later
    // one.
    if (s->pending >= 0) {
        int c = s->pending;
        *line = s->pending_line;
        s->pending = -1;
        return c;
    }
    bool eof = false;
    int c = next_code_char(s->reader, &eof);
    // The end is -1 and not 0, since a zero byte counts as a blank.
    if (eof) return -1;
    *line = s->reader->line_number;
    return c;
}

void put_back(TokenStream* s, int c, uint32_t line) {
    s->pending = c;
    s->pending_line = line;
}

// The last line of a directive that begins on `line`.
uint32_t directive_end(const TokenStream* s, uint32_t line) {
    while (line < s->continued.size() && s->continued[line]) ++line;
    return line;
}

// After the '#' of a directive: its name, then everything up to the end of
// its last line.
Token read_directive(TokenStream* s, uint32_t line) {
    Token t{TOKEN_DIRECTIVE, "", line};
    const uint32_t last = directive_end(s, line);
    uint32_t at = 0;
    int c = take(s, &at);
    while (c >= 0 && at <= last && (c == ' ' || c == '\t')) c = take(s, &at);
    // The line test keeps a lone '#' from taking the first word of the next line as its name.
    while (c >= 0 && at <= last && is_word_char(c)) {
        t.text += static_cast<char>(c);
        c = take(s, &at);
    }
    while (c >= 0 && at <= last) c = take(s, &at);
    // This character lies past the directive and may itself be the '#' of the next one.
    if (c >= 0) put_back(s, c, at);
    return t;
}

}  // namespace

void token_stream_begin(TokenStream* s, SourceReader* r, std::vector<bool> continued) {
    s->reader = r;
    s->continued = std::move(continued);
    s->pending = -1;
    s->pending_line = 0;
    s->last_code_line = 0;
}

Token token_next(TokenStream* s) {
    uint32_t line = 0;
    int c = take(s, &line);
    while (c >= 0 && is_blank(c)) c = take(s, &line);
    if (c < 0) return Token{};
    const bool first_on_line = line != s->last_code_line;
    s->last_code_line = line;
    if (c == '#' && first_on_line) return read_directive(s, line);

    Token t{TOKEN_PUNCT, std::string(1, static_cast<char>(c)), line};
    if (!is_word_start(c) && !is_digit(c)) return t;
    t.kind = is_digit(c) ? TOKEN_NUMBER : TOKEN_WORD;
    uint32_t at = 0;
    for (;;) {
        int d = take(s, &at);
        // "3.14" is one number, while "a.b" gives three tokens. The -1 of the end is no word
        // character, so it stops the loop too.
        bool more = is_word_char(d) || (t.kind == TOKEN_NUMBER && d == '.');
        if (!more) {
            if (d >= 0) put_back(s, d, at);
            break;
        }
        t.text += static_cast<char>(d);
        s->last_code_line = at;
    }
    return t;
}

int continuation_marks(const char* path, std::vector<bool>* marks, SearchStatus* status) {
    // The entry for index 0 makes marks[n] belong to line n.
    marks->assign(1, false);
    int handle = dos_open(path, DOS_READ);
    if (handle < 0) return search_fail(status, SEARCH_READ_ERROR, 0, path);
    LineReader in;
    line_reader_attach(&in, handle);
    char line[SOURCE_LINE_SIZE + 1];
    int rc = LINE_READ;
    for (;;) {
        int length = 0;
        rc = line_read(&in, line, SOURCE_LINE_SIZE, &length, status);
        if (rc != LINE_READ) break;
        // Blanks after a backslash are dropped, so such a line still counts as continued.
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == ' ' || line[length - 1] == '\t'))
            --length;
        marks->push_back(length > 0 && line[length - 1] == '\\');
    }
    dos_close(handle);
    return rc == LINE_ERROR ? status->code : SEARCH_OK;
}
