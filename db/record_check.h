// Checks of the records a set can hold, installed by the program that knows
// what the set's fields mean (the database layer knows only their places
// and types). Every live record read from a data file passes its set's
// check before a caller sees it: a record that fails is damage, reported
// as a short record read (152, which marks the database for the repair),
// and the repair leaves such records out, counting them.
#pragma once
#include <cstdint>

// Returns 1 when `record` (the stored record, status word first) is one
// the set can hold, else 0. Must be cheap: it runs on every record read.
using RecordCheck = int (*)(const uint8_t* record);

// Installs `check` for set `set_number` (0..63); nullptr removes it. The
// checks stay installed for the life of the process, across databases.
void db_set_record_check(int set_number, RecordCheck check);

// The check of the set, or nullptr.
RecordCheck db_record_check(int set_number);

// 1 when the set has no check or the record passes it.
inline int db_record_fits(int set_number, const uint8_t* record) {
    RecordCheck check = db_record_check(set_number);
    return !check || check(record);
}
