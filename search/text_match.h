// The text table of the text search and the matching of texts on a line:
// plain texts found anywhere (no whole-word check), and wildcard texts with
// "*" (any run, also an empty one) and "?" (any one character).
//
// A wildcard text is matched from right to left: each match is as short as
// possible for its right end, and of the matches found on a line only the
// shortest count. A backslash is an ordinary character in every text, so a
// text such as \n finds the two characters \ and n.
#pragma once
#include <cstdint>

#include "search/search_result.h"
#include "search/source_reader.h"

enum {
    TEXT_MAX = 80,                  // characters of a text
    TEXT_SIZE = TEXT_MAX + 1,
    TEXT_LIST_LINE_SIZE = 80,       // line size of a text list file
    TEXT_QUOTE = 1,                 // switches blanks into a text and out again
};

struct TextEntry {
    char search_text[TEXT_SIZE] = {};  // as matched; capitals under the case option
    char given_text[TEXT_SIZE] = {};   // as the user wrote it
    uint32_t occurrences = 0;
    uint32_t file_count = 0;
    uint16_t in_file = 0;
    bool wildcard = false;             // holds "*" or "?"
};

struct TextTable {
    TextEntry entries[SEARCH_MAX_ENTRIES];
    int count = 0;
    bool case_option = false;
};

// Adds one text. An empty text is skipped. SEARCH_OK,
// SEARCH_TEXT_TOO_LONG (number 80, text: the text) for one longer than
// TEXT_MAX characters, or SEARCH_TOO_MANY_TEXTS (number 10).
int text_add(TextTable* t, const char* given, int length, SearchStatus* status);
// A text list argument: texts separated by blanks; between two characters
// of code 1 blanks belong to the text (the code-1 characters are dropped).
int text_list_from_arg(TextTable* t, const char* arg, SearchStatus* status);
// A text list file: one text per line, inner blanks included (blanks at
// both ends removed; empty lines and lines beginning with ';' skipped).
// Also SEARCH_CANT_OPEN_LIST, SEARCH_LINE_TOO_LONG (number 80),
// SEARCH_READ_ERROR.
int text_list_from_file(TextTable* t, const char* name, SearchStatus* status);

// Occurrences of a plain text on the current line (the capitals copy under
// the case option), marked in the highlight map; the search goes on after
// each occurrence.
int count_plain(SourceReader* r, const char* text);
// Occurrences of a wildcard text on the current line, marked. Up to 10
// matches are collected from the right; only those of the smallest length
// count. A text made only of wildcards counts once on a line that holds at
// least as many characters as it has "?", and marks the whole line.
int count_wildcard(SourceReader* r, const char* text);

// Right-to-left match of `pattern` (`length` characters) against
// subject[0..end]. On success sets *first (leftmost column matched, a
// leading "?" included) and *last (column of the pattern's last ordinary
// character; `end` when it has none) and returns true.
bool glob_match(const char* pattern, int length, const char* subject, int end, int* first,
                int* last);

// Counts every text in use on the current line, in table order, adding to
// each entry's occurrences and file count (first time in a file). Returns
// the total; 0 when the line is no hit.
int text_match_line(TextTable* t, SourceReader* r);
// Clears the in-file flags at the start of a file.
void text_begin_file(TextTable* t);
