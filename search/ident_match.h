// The identifier matcher: counts and marks, on the current source line, the
// occurrences that a word of the source stands for.
//
// A word is matched against each entry's search form and alternate form;
// when it equals one, the whole current line is searched for that form, so
// that every whole-word occurrence on the line counts (also those inside
// comments and literals of that line) and each entry is counted once per
// line whichever of its forms is met first. A word equal to a qualified
// entry's head also finds the head and ".member" or "->member" written apart
// on the line (a[i].b for a.b).
#pragma once
#include <cstdint>

#include "search/ident_table.h"
#include "search/source_reader.h"

// Columns (1-based) of the occurrences counted on one line, for the
// replacement pass; a column already listed is not added again, and columns
// beyond the tenth are dropped.
struct ColumnList {
    uint16_t columns[OUTPUT_COLUMN_COUNT] = {};
    int count = 0;
};
void record_column(ColumnList* list, int column);
void column_list_clear(ColumnList* list);

// 1 when the `length` characters at `column` (0-based) of the current line
// are neither preceded (unless at the start of the line) nor followed by a
// character of `word_class` (see ident_class), else 0. Checked on the line
// in its own case.
int whole_word_at(const SourceReader* r, int length, int column, const uint8_t* word_class);

// What a match call needs besides the entry: the class for whole words (the
// plain class for the file name of an include line) and the column list to
// fill (null unless the replace pass is being prepared).
struct MatchContext {
    const uint8_t* word_class = nullptr;
    ColumnList* columns = nullptr;
};

// Counts the occurrences that `token` stands for on the current line for
// entry `index`: `mode` -1 matches the search form (`pattern`), mode ==
// index the alternate form, which also tries the qualifier head and member.
// Marks the counted characters ATTR_MATCHED in the highlight map.
int match_entry(IdentTable* t, SourceReader* r, int index, int mode, const char* pattern,
                const char* token, const MatchContext& ctx);

// Watches every form of the table on the reader (search forms, alternate
// forms, qualifier heads), so that lines holding none of them are passed
// over. ident_match_token does it itself (unless r->watch_auto is off)
// whenever the table's forms differ from those watched, so the lines after
// the first word matched are passed over; the table is filled before the
// files are scanned, so nothing is missed.
void ident_watch(const IdentTable* t, SourceReader* r);

// Matches one word of the source against every entry in use, in table
// order (both forms), and adds the counts to each entry's occurrences, its
// file count (first time in a file) and `counts[i]` when not null. Under the
// case option the word is changed to capitals when it can match. Watches
// the table's forms on the reader (see ident_watch). Returns
// the number of occurrences counted for the word on this line, over all
// entries; 0 when it is no hit.
int ident_match_token(IdentTable* t, SourceReader* r, char* token, int length,
                      bool include_mark, ColumnList* columns, int* counts);
