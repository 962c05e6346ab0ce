// The tokens of a C source as the function analyzer needs them, cut as a
// C compiler cuts them: lines joined at a backslash before their line end,
// block comments that end at the first "*/", line comments, string and
// character literals with their escapes, and every other character that is
// no blank a token of its own ('/' included: a division is no call). Each
// preprocessor directive is one token carrying its name; its other words
// are passed over, up to the end of its last continued line.
//
// The modules' own source reader is not used here: its rules (nested block
// comments, a '/' that is never returned) are those of the searches, and
// they would turn `a/(b)` into a call of `a`.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "search/search_result.h"

enum TokenKind {
    TOKEN_END,          // end of the file
    TOKEN_WORD,         // identifier or keyword
    TOKEN_NUMBER,       // a number ("0x1f", "1e+5", ".5")
    TOKEN_LITERAL,      // a string or character literal: text is its quote
    TOKEN_PUNCT,        // one other character
    TOKEN_DIRECTIVE,    // "#name ...": text holds the name ("" for a lone '#')
};

struct Token {
    TokenKind kind = TOKEN_END;
    std::string text;   // the word, the number, the directive name, or the character
    uint32_t line = 0;  // line of its first character, from 1
};

struct TokenStream {
    std::string code;              // the text with its line joins taken out
    // Positions in `code` where a backslash and line end were taken out,
    // ascending: the character there lies one line further down.
    std::vector<size_t> joins;
    size_t next_join = 0;          // first entry of `joins` not yet passed
    size_t pos = 0;                // next character of `code`
    uint32_t line = 1;             // line of that character
    bool line_start = true;        // only blanks and comments since the last line end
};

// Starts a stream on the whole text of a source, lines ending in '\n'
// (a last line may lack it).
void token_stream_begin(TokenStream* s, const std::string& text);

// Reads the source `path` as a text file (CR LF is a line end, a Ctrl-Z
// ends the file) with the line size of the modules' reader and starts `s`
// on it. Returns SEARCH_OK; SEARCH_LINE_TOO_LONG with `*line` the long
// line's number; or SEARCH_READ_ERROR (`status` set) when the file cannot
// be opened or read.
int token_stream_load(TokenStream* s, const char* path, SearchStatus* status, uint32_t* line);

// The next token; TOKEN_END at the end of the text, and after it again.
Token token_next(TokenStream* s);
