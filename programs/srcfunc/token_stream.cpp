// Tokens of a C source, cut by the compiler's rules.
#include "programs/srcfunc/token_stream.h"

#include "platform/dos_files.h"
#include "search/line_reader.h"
#include "search/source_reader.h"

namespace {

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == 0; }
bool is_word_start(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_word_char(int c) { return is_word_start(c) || is_digit(c); }

// The character `ahead` places after the next one, or -1 past the end.
int peek(const TokenStream* s, size_t ahead = 0) {
    size_t at = s->pos + ahead;
    return at < s->code.size() ? static_cast<unsigned char>(s->code[at]) : -1;
}

// Passes over the next character, counting the line ends it leaves behind
// (its own, and those of line joins just after it).
void step(TokenStream* s) {
    if (s->code[s->pos] == '\n') s->line++;
    s->pos++;
    while (s->next_join < s->joins.size() && s->joins[s->next_join] <= s->pos) {
        s->line++;
        s->next_join++;
    }
}

// At "/*": up to and with the first "*/", or to the end of the text.
void skip_block_comment(TokenStream* s) {
    step(s);
    step(s);
    while (peek(s) >= 0) {
        if (peek(s) == '*' && peek(s, 1) == '/') {
            step(s);
            step(s);
            return;
        }
        step(s);
    }
}

// At "//": up to its line end, which stays for the caller.
void skip_line_comment(TokenStream* s) {
    while (peek(s) >= 0 && peek(s) != '\n') step(s);
}

// Passes over a comment at the current place. False when none starts there.
bool skip_comment(TokenStream* s) {
    if (peek(s) != '/') return false;
    if (peek(s, 1) == '*') skip_block_comment(s);
    else if (peek(s, 1) == '/') skip_line_comment(s);
    else return false;
    return true;
}

// At a quote: up to and with the closing quote. A backslash hides the
// character after it. A literal still open at its line end ends there, as
// the compiler reads an apostrophe in `#error don't` or in a skipped
// `#if 0` block.
void skip_literal(TokenStream* s) {
    const int quote = peek(s);
    step(s);
    for (int c = peek(s); c >= 0 && c != '\n'; c = peek(s)) {
        step(s);
        if (c == quote) return;
        if (c == '\\' && peek(s) >= 0 && peek(s) != '\n') step(s);
    }
}

// After the '#' that begins a line: the directive's name, then everything
// up to the end of its line (comments and literals read as such, so a
// block comment that goes on over the line end carries the directive on).
Token read_directive(TokenStream* s, uint32_t line) {
    Token t{TOKEN_DIRECTIVE, "", line};
    for (;;) {
        if (is_blank(peek(s))) step(s);
        else if (!skip_comment(s)) break;
    }
    while (is_word_char(peek(s))) {
        t.text += static_cast<char>(peek(s));
        step(s);
    }
    for (int c = peek(s); c >= 0 && c != '\n'; c = peek(s)) {
        if (c == '"' || c == '\'') skip_literal(s);
        else if (!skip_comment(s)) step(s);
    }
    return t;
}

// A number as the preprocessor cuts it: digits, letters, '_', '.', a sign
// after an exponent letter, and a digit separator between digits.
void read_number(TokenStream* s, Token* t) {
    int last = 0;
    for (int c = peek(s); c >= 0; c = peek(s)) {
        bool sign = (c == '+' || c == '-') && (last == 'e' || last == 'E' || last == 'p' || last == 'P');
        bool separator = c == '\'' && is_word_char(last) && is_word_char(peek(s, 1));
        if (!is_word_char(c) && c != '.' && !sign && !separator) break;
        t->text += static_cast<char>(c);
        last = c;
        step(s);
    }
}

}  // namespace

void token_stream_begin(TokenStream* s, const std::string& text) {
    *s = TokenStream{};
    s->code.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            size_t end = i + 1;
            while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\r')) ++end;
            if (end < text.size() && text[end] == '\n') {
                s->joins.push_back(s->code.size());
                i = end;
                continue;
            }
        }
        s->code += text[i];
    }
    while (s->next_join < s->joins.size() && s->joins[s->next_join] == 0) {
        s->line++;
        s->next_join++;
    }
}

int token_stream_load(TokenStream* s, const char* path, SearchStatus* status, uint32_t* line) {
    *line = 0;
    int handle = dos_open(path, DOS_READ);
    if (handle < 0) return search_fail(status, SEARCH_READ_ERROR, 0, path);
    LineReader in;
    line_reader_attach(&in, handle);
    std::string text;
    char buffer[SOURCE_LINE_SIZE + 1];
    int rc = LINE_READ;
    uint32_t lines = 0;
    for (;;) {
        int length = 0;
        rc = line_read(&in, buffer, SOURCE_LINE_SIZE, &length, status);
        if (rc != LINE_READ) break;
        text.append(buffer, static_cast<size_t>(length));
        ++lines;
    }
    dos_close(handle);
    if (rc == LINE_ERROR) {
        *line = lines + 1;
        return status->code;
    }
    token_stream_begin(s, text);
    return SEARCH_OK;
}

Token token_next(TokenStream* s) {
    for (int c = peek(s); c >= 0; c = peek(s)) {
        if (c == '\n') s->line_start = true;
        if (c == '\n' || is_blank(c)) step(s);
        else if (!skip_comment(s)) break;
    }
    Token t{TOKEN_PUNCT, "", s->line};
    const int c = peek(s);
    if (c < 0) return Token{};
    const bool first_on_line = s->line_start;
    s->line_start = false;
    if (c == '#' && first_on_line) {
        step(s);
        return read_directive(s, t.line);
    }
    if (c == '"' || c == '\'') {
        skip_literal(s);
        t.kind = TOKEN_LITERAL;
        t.text = static_cast<char>(c);
        return t;
    }
    if (is_digit(c) || (c == '.' && is_digit(peek(s, 1)))) {
        t.kind = TOKEN_NUMBER;
        read_number(s, &t);
        return t;
    }
    if (is_word_start(c)) {
        t.kind = TOKEN_WORD;
        while (is_word_char(peek(s))) {
            t.text += static_cast<char>(peek(s));
            step(s);
        }
        return t;
    }
    t.text = static_cast<char>(c);
    step(s);
    return t;
}
