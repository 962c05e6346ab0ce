// Result codes of the source search layer and the texts of their messages.
//
// Every operation of search/ that can fail returns one of these codes (0 is
// success) and leaves the text the message needs in a SearchStatus. The
// jobs turn a status into the two error lines of the error box with
// search_message(); the lexical code itself never shows anything and never
// ends the program.
#pragma once
#include <cstddef>

enum SearchResult {
    SEARCH_OK = 0,
    SEARCH_INVALID_IDENTIFIER,   // "Invalid identifier [%s]"          text
    SEARCH_TOO_MANY_IDENTIFIERS, // "Can't search for more than %d identifiers in one pass"
    SEARCH_TOO_MANY_TEXTS,       // "Can't search for more than %d text strings in one pass"
    SEARCH_CANT_OPEN_LIST,       // "Can't open @file [%s]"            text
    SEARCH_LINE_TOO_LONG,        // "Can't process line with more than %d characters."
                                 //   number = line size, text = the line cut at 254
    SEARCH_CANT_FIND_INPUT,      // "Can't find input file: [%s]"      text
    SEARCH_CANT_OPEN_INPUT,      // "Can't open input file: [%s]"      text
    SEARCH_INVALID_DELIMITER,    // "Invalid delimiter (%c) in include file"  number = char
    SEARCH_TOO_MANY_INCLUDES,    // "Can't search more than %d include files"
    SEARCH_READ_ERROR,           // "Can't read %s"                    text (a DOS read failure)
    SEARCH_TEXT_TOO_LONG,        // "Can't search for a text string of more than %d characters"
                                 //   number = 80, text = the text
    SEARCH_PATH_TOO_LONG,        // "Can't open input file with a path of more than %d characters: [%s]"
                                 //   number = the limit, text = the path or directory
    SEARCH_RESULT_COUNT
};

enum {
    SEARCH_MAX_ENTRIES = 10,     // identifiers or texts in one pass
    SEARCH_MAX_INCLUDES = 300,   // distinct include names in one run
    SEARCH_STATUS_TEXT = 256,
};

// What a failed operation leaves for its message. `text` is the %s of the
// message (or the offending line of SEARCH_LINE_TOO_LONG), `number` the %d
// or %c.
struct SearchStatus {
    int code = SEARCH_OK;
    int number = 0;
    char text[SEARCH_STATUS_TEXT] = {};
};

// Records a failure in `status` (when not null) and returns `code`.
int search_fail(SearchStatus* status, int code, int number, const char* text);

// Formats the error box lines of a status: line 1 the message, line 2 the
// detail (the offending line for SEARCH_LINE_TOO_LONG, else empty). Both are
// cut to their buffer sizes. A status of SEARCH_OK gives two empty lines.
void search_message(const SearchStatus& status, char* line1, size_t size1,
                    char* line2, size_t size2);
