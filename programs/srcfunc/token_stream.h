// The tokens of a C source as the function analyzer needs them, taken from
// the modules' own source reader: words, numbers and single punctuation
// characters outside comments and literals, each with its line, and every
// preprocessor directive as one token carrying its name (its other words
// are passed over, continuation lines included).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "search/source_reader.h"

enum TokenKind {
    TOKEN_END,          // end of the file (or a read failure: reader status)
    TOKEN_WORD,         // identifier or keyword
    TOKEN_NUMBER,       // a word beginning with a digit
    TOKEN_PUNCT,        // one other character
    TOKEN_DIRECTIVE,    // "#name ...": text holds the name ("" for a lone '#')
};

struct Token {
    TokenKind kind = TOKEN_END;
    std::string text;   // the word, the directive name, or the character
    uint32_t line = 0;  // line of its first character, from 1
};

struct TokenStream {
    SourceReader* reader = nullptr;
    // continued[n] is true when line n ends with a backslash: a directive
    // on it goes on over line n + 1. Index 0 is unused.
    std::vector<bool> continued;
    int pending = -1;             // a character read ahead, -1 none
    uint32_t pending_line = 0;
    uint32_t last_code_line = 0;  // line of the last character outside blanks
};

// Starts a stream on a reader whose first line has been read and prepared
// (line_number 1), with the continuation marks of the file's lines.
void token_stream_begin(TokenStream* s, SourceReader* r, std::vector<bool> continued);

// The next token. At TOKEN_END the reader's status tells a read failure
// (a line too long, a DOS read error) from the end of the file.
Token token_next(TokenStream* s);

// Reads the file `path` line by line with the reader's line size and marks
// the lines that end with a backslash. Returns 0, or the SearchResult of a
// line too long or a read failure (with `status` set).
int continuation_marks(const char* path, std::vector<bool>* marks, SearchStatus* status);
