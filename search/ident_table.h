// The table of searched identifiers: validation, the qualified forms and
// the identifier lists of the identifier scanners.
//
// An identifier is plain (letters, digits, '_') or qualified: a member
// access joined by "." or "->" (a.b, a->b, a.b->c). A qualified identifier
// is also searched in its alternate form, with its last qualifier switched
// ("." for "->" and the reverse), and through its qualifier head and member
// written apart (a[i].b for a.b). Accepting a qualifier switches the whole
// run into qualified mode, where '-', '.' and '>' are identifier characters.
#pragma once
#include <cstdint>

#include "search/search_result.h"

enum {
    IDENT_MAX = 80,                 // characters of an identifier
    IDENT_FORM_SIZE = IDENT_MAX + 1,
    IDENT_LIST_LINE_SIZE = 80,      // line size of an identifier list file
};

struct IdentEntry {
    uint16_t line_counted = 0;              // counted on the current line already
    char search_form[IDENT_FORM_SIZE] = {}; // as matched; capitals under the case option
    char alternate_form[IDENT_FORM_SIZE] = {};  // last qualifier switched; empty when plain
    char given_text[IDENT_FORM_SIZE + 1] = {};  // as the user wrote it
    uint32_t occurrences = 0;               // counted in all files
    uint32_t file_count = 0;                // files in which it occurred
    uint16_t in_file = 0;                   // found in the current file
    char qual_head[IDENT_FORM_SIZE] = {};   // alternate form before its first "." (else "->")
    char qual_member[IDENT_FORM_SIZE] = {}; // alternate form after that qualifier
    uint8_t search_len = 0, alternate_len = 0, head_len = 0, member_len = 0;
};

struct IdentTable {
    IdentEntry entries[SEARCH_MAX_ENTRIES];
    int count = 0;                  // entries in use
    int qualified_mode = 0;         // qualifiers accepted so far; > 0: qualified mode
    bool case_option = false;       // match regardless of case (forms in capitals)
    uint32_t last_cleared_line = 0; // line whose line-counted flags were cleared
    // Quick rejection of tokens that equal no form: by length and by first
    // character (both cases under the case option).
    uint8_t any_length[IDENT_FORM_SIZE] = {};
    uint8_t any_first[256] = {};
    uint32_t forms_version = 0;     // new with every entry stored, in any table (see ident_watch)
};

// Checks e->search_form: "-" not first and followed by ">", ">" third or
// later and after "-", "." not first and followed by an identifier
// character, anything else an identifier character. Every qualifier counts
// into t->qualified_mode; the alternate form is rebuilt at each one, so only
// the last is switched (a.b->c gives a.b.c). SEARCH_OK or
// SEARCH_INVALID_IDENTIFIER (text: the search form); an alternate form that
// would exceed IDENT_MAX characters is refused too.
int validate_identifier(IdentTable* t, IdentEntry* e, SearchStatus* status);

// Adds one identifier as the user gave it: validated, qualified forms split,
// capitals under t->case_option. An empty identifier or one longer than
// IDENT_MAX is refused as invalid. SEARCH_OK, SEARCH_INVALID_IDENTIFIER, or
// SEARCH_TOO_MANY_IDENTIFIERS (number 10; the eleventh is not stored).
int ident_add(IdentTable* t, const char* given, SearchStatus* status);

// An identifier list argument: identifiers separated by blanks. An argument
// of blanks only is refused as an invalid (empty) identifier.
int ident_list_from_arg(IdentTable* t, const char* arg, SearchStatus* status);

// An identifier list file: one identifier per line (blanks at both ends
// removed; empty lines and lines beginning with ';' skipped). Also
// SEARCH_CANT_OPEN_LIST (text: the name), SEARCH_LINE_TOO_LONG (number 80),
// SEARCH_READ_ERROR.
int ident_list_from_file(IdentTable* t, const char* name, SearchStatus* status);

// True when qualified mode is on and an entry in use is plain: plain and
// qualified identifiers cannot be searched together.
bool ident_mixed(const IdentTable* t);

// Clears the in-file flags at the start of a file.
void ident_begin_file(IdentTable* t);
