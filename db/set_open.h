// Loading sets from the dictionary, their files, and the open-level stack.
//
// Every set_open pushes a level on one stack shared by all sets; the first
// level of a set loads its definition and opens its files, a nested level
// saves the set's buffer, position and key and hands out a fresh, empty
// buffer. set_close undoes the most recent set_open of the set.
#pragma once
#include <cstdint>

// Opens a level of set s. Returns the record buffer of the new level
// (owned by the database layer until the matching set_close), or null
// after a reported error: 146, 140 (number 64 or more, or not defined),
// 143, 144, 145, 1 or 2 (a file missing or not openable; index errors are
// reported by the index layer).
uint8_t* set_open(int set_number);

// Undoes the most recent set_open of set s: a nested level frees its
// buffer and restores the outer buffer, position and key (re-finding the
// index entry of the restored record); the outermost level, or a set made
// by set_create, closes the set completely (private sets lose their
// files). Reports 141 when the set is not loaded.
void set_close(int set_number);

// Loads set s and creates its files afresh (an existing data file is
// truncated; a new index holds empty trees). Pushes no level: a later
// set_close closes the set completely. Returns the record buffer, or null
// after a reported error (the loading errors, 142 when the set is loaded,
// 6 create failed, 7 header write short).
uint8_t* set_create(int set_number);

// 1 when set s is loaded, else 0; reports 146 without a database and 140
// for a number of 64 or more.
int set_is_open(int set_number);
