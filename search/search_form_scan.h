// Looking for several search forms (the spellings of identifiers a search
// looks for; no screen form) at once in a block of text, as words.
//
// A search for the first place where any form of a set occurs as a word:
// neither preceded nor followed by a letter, a digit or '_'. Candidate
// places are those where a form's first and last byte both stand, found
// many places at a time for all forms of the set in one pass over the text;
// only candidates are compared whole. Under `fold` the text is compared in
// capitals (letters a to z as A to Z), the forms being given in capitals.
//
// A form that counts as a whole word in a line of C (whatever the word
// characters of the search) is a word here too, since more characters
// counting as word characters only ever make fewer places words.
#pragma once
#include <cstddef>
#include <cstdint>

enum { SEARCH_FORM_SET_MAX = 32 };

enum { SEARCH_FORM_SET_BUCKETS = 8, SEARCH_FORM_SET_PREFIX = 3 };

struct SearchFormSet {
    int count = 0;
    bool fold = false;                    // compare the text in capitals
    const char* form[SEARCH_FORM_SET_MAX] = {};  // kept in place by the caller
    uint8_t length[SEARCH_FORM_SET_MAX] = {};
    uint8_t longest = 0;
    // For many forms, candidates come from the first three bytes: form k
    // belongs to bucket k % 8, and bit b of lo[j][n] (hi[j][n]) is set when
    // a form of bucket b may have low (high) half n at byte j (any half
    // beyond its end). A place is a candidate for bucket b when its three
    // bytes pass both tables.
    uint8_t lo[SEARCH_FORM_SET_PREFIX][16] = {};
    uint8_t hi[SEARCH_FORM_SET_PREFIX][16] = {};
};

// Empties the set; `fold` as the set's field.
void search_form_set_clear(SearchFormSet* s, bool fold);

// Adds a form of 1 to 255 bytes. False (nothing added) when the form is
// empty or longer, or the set holds SEARCH_FORM_SET_MAX forms already. A form
// given twice is kept once.
bool search_form_set_add(SearchFormSet* s, const char* form, size_t length);

// The first offset p in [from, end) at which a form of the set occurs as a
// word wholly inside [from, end): the place `from` counts as the start of a
// word, and the end of the range as the end of one. `end` when there is none
// (also for an empty set). REQUIRES: text[from..end) readable.
size_t search_form_set_find(const SearchFormSet* s, const uint8_t* text, size_t from, size_t end);
