// Lookup lists: a list screen that shows the records of one or more
// database sets in key order, one entry per row, with a highlight bar. A
// type-12 field picks its text from such a list (the lookup editor).
//
// The toolkit sits below the record database, so everything a list asks of
// the database goes through the ListDatabase slot below, which the database
// fills (db/list_step.h, list_hooks_install). Until it is filled, lists are
// not available: a screen with a list descriptor is refused (error 130).
//
// List descriptor, stored in the screen image (screen_record.h); the
// run-time bytes are 0 in the file and kept in LookupList instead:
//   OFFSET SIZE MEANING
//   00h    2    screen number (run time)
//   02h    1    interior row of the first entry
//   03h    1    interior row of the last entry
//   04h    1    rows per entry
//   05h    1    entries per page
//   06h    1    interior row of the current entry (run time)
//   07h    1    row highlighted last (run time)
//   08h    1    interior column where the highlight bar starts
//   09h    1    width of the highlight bar
//   0Ah    1    page changed (run time)
//   0Ch    16   page buffer, current, last filled and spare entry (run time)
//   1Ch    2    entry size (run time)
//   1Eh    1    number of sets in the list (1..4)
//   1Fh    1    sets opened by the list, one bit each (run time)
//   20h    8    browse routine and browse context (run time)
//   29h    1    key number used for the list
//   2Ah    2    key description for the browse context (0 = none; not
//               interpreted: a program sets a context with
//               lookup_list_set_context)
//   2Ch    1*4  set numbers of the list's sets
//   30h    4*4  record buffer and length of each set (run time)
//   40h    ...  attributes saved under the bar (run time)
//
// An entry holds, for each set of the list in order, a copy of its record
// followed by the record's 32-bit position. The page buffer holds
// `per_page` entries and, behind them, the spare entry that keeps the
// records that were current before the list opened.
//
// The list screen's data fields describe the rows of the first entry;
// entry i is drawn i * rows-per-entry rows further down.
//
// Errors go to report_error with "SCREEN #<number>":
//   126  a list screen has no list descriptor
//   129  the page buffer cannot be allocated
//   130  a list descriptor while lists are not available (screen_file.cpp)
//   131  a list is opened while no database dictionary is loaded
#pragma once
#include <cstdint>
#include <vector>

#include "screen/edit_state.h"
#include "screen/screen_record.h"

// ---- the database's side ------------------------------------------------------

// Browse commands of the browse routine.
enum : int {
    LIST_STEP_FIND = 0,      // first record at or after the key in the buffer
    LIST_STEP_FIRST = 1,
    LIST_STEP_NEXT = 2,
    LIST_STEP_LAST = 3,
    LIST_STEP_PREVIOUS = 4,
};

// Runs a browse command on a set with the list's browse context; nonzero
// when a record of the list was read into the set's buffer.
using ListBrowse = int (*)(int step, int set_number, const void* context);

// What a list needs of the record database. Every member is set.
struct ListDatabase {
    int (*dictionary_loaded)();             // 1 when a database is open
    int (*set_is_open)(int set_number);
    uint8_t* (*set_open)(int set_number);   // a new level; null after an error
    void (*set_close)(int set_number);
    uint8_t* (*set_buffer)(int set_number); // the current level's buffer
    uint16_t (*record_length)(int set_number);
    uint32_t (*position)(int set_number);   // current record, 0 = none
    void (*set_position)(int set_number, uint32_t position);
    // Reads the record at `position` and positions the current key on it.
    int (*go_to)(int set_number, uint32_t position);
    int (*key_count)(int set_number);
    int (*current_key)(int set_number);     // -1 without keys
    void (*select_key)(int set_number, int key);
    // Offset in the record of the first field of key `key` (of field 0
    // for a set without keys).
    int (*key_offset)(int set_number, int key);
    ListBrowse browse;
};

// Fills the slot (null empties it) and installs the list-open and
// list-close hooks of the screen file and the type-12 editor. The table
// must live for the whole run.
void lookup_lists_install(const ListDatabase* database);
// The table, or null while lists are not available.
const ListDatabase* list_database();

// ---- lists ----------------------------------------------------------------------

enum { LIST_MAX_SETS = 4, LIST_TYPE_AHEAD_MAX = 40 };

// The run-time state of an open list (the screen record's list_state).
struct LookupList {
    int number = 0;              // the list screen
    int first_row = 0;           // interior rows of the first and last entry
    int last_row = 0;
    int rows_per_entry = 1;
    int per_page = 1;
    int bar_column = 0;          // interior column and width of the bar
    int bar_width = 0;
    int set_count = 0;
    int sets[LIST_MAX_SETS] = {};
    uint16_t lengths[LIST_MAX_SETS] = {};  // record length of each set
    uint8_t opened_bits = 0;     // bit i: the list opened sets[i]
    int key_number = 0;
    uint16_t key_description = 0;
    const void* context = nullptr;  // browse context handed to the browse routine
    int entry_size = 0;          // sum of (record length + 4)
    uint8_t* page = nullptr;     // per_page entries and the spare one
    int filled = 0;              // entries in use, from the first
    int current = 0;             // the highlighted entry
    // The bar as drawn: its absolute row, column, width and height, the
    // attributes that lay under it; bar_rows 0 = not drawn.
    int bar_row = 0;
    int bar_col = 0;
    int bar_cols = 0;
    int bar_rows = 0;
    std::vector<uint8_t> saved_attrs;
    int saved_keys[LIST_MAX_SETS] = {};  // current key of each set before a lookup
};

// The list of a list screen, loading the screen when needed; error 126
// (and null) when the screen has no list descriptor, null when it cannot
// be had at all.
LookupList* list_descriptor(int number);

// Sets the browse context of a loaded list screen (for example a list
// filter of the database); nothing when the screen has no list.
void lookup_list_set_context(int number, const void* context);

// ---- pages ------------------------------------------------------------------------
// Used by the lookup editor. Each operation leaves the list's records in
// the page and the database's current record somewhere in the list; the
// set buffers hold whatever was read last.

// Entry i of the page (per_page: the spare entry).
uint8_t* list_entry(LookupList* list, int i);
// Copies every set's buffer and position into the entry.
void list_entry_fill(LookupList* list, uint8_t* entry);
// Copies the entry back into the buffers and positions, re-reading each
// record at its position when its set has keys.
void list_entry_restore(LookupList* list, const uint8_t* entry);

// Selects the list's key on its first set, keeping the set's own key for
// list_end, and saves the current records into the spare entry.
void list_begin(LookupList* list);
// Puts back the keys list_begin replaced, keeping each set's position.
void list_end(LookupList* list);

// The key text of a record of the first set (its buffer, or an entry,
// which begins with that record): `width` characters from the key's place
// (cut at the record's end and at a zero byte), zero-terminated in `out`.
void list_key_text(LookupList* list, const uint8_t* record, char* out, int width);

// Looks `text` up (the key text written into the buffer, command find)
// and builds the page around the record found, else from the end of the
// list. Returns 2 when a record's key text equals the text (case aside),
// 1 when the page holds records, 0 when the list is empty.
int list_find(LookupList* list, const char* text, int width);
// Positions on the first record whose key text begins with `prefix` and
// rebuilds the page around it; 0 (page unchanged) when there is none.
int list_seek_prefix(LookupList* list, const char* prefix, int width);
// Fills the page from the first record down (from_top) or from the last
// record up; the bar goes to the first or last entry. 0 when empty.
int list_page_edge(LookupList* list, bool from_top);
// Moves the bar one entry down (forward) or up, scrolling the page when
// the bar is at its edge. 0 when there is no further record.
int list_step_bar(LookupList* list, bool forward);
// Refills the page with the next (forward) or previous page of records;
// with too few records the bar goes to the last or first entry and the
// result is 0.
int list_step_page(LookupList* list, bool forward);

// Draws every row through the list screen's fields (rows past the filled
// entries blank) and the bar over the current entry, `bar_cols` columns
// wide (0: the descriptor's width). The screen must be open.
void list_draw(LookupList* list, int bar_cols);
// Puts back the attributes under the bar.
void list_bar_remove(LookupList* list);

// ---- the editor ---------------------------------------------------------------

// The editor of type-12 fields: 1 picked (the field holds the text), -1
// left without a pick (Shift-Tab, Esc, a function key of the mask), 0 when
// the field's screen has no list.
int lookup_editor(EditState* st, int mode);
