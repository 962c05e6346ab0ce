// Locks around data-file operations.
//
// This platform has no network lock services: a database opened with a
// user number never opens (db_open returns 13 or 14), so no other station
// can share its files and every lock is granted at once. What stays is the
// guard that the locking path runs in shared mode: before a header lock of
// a set whose sharing mode is 1 or more, the dictionary's corrupt flag is
// checked and error 18 is reported when another run has set it.
#pragma once
#include <cstdint>

#include "db/db_state.h"

// Header lock of a set (exclusive for changes, shareable for reads).
// Returns 1, or 0 after reporting 18.
int db_header_lock(SetControl* sc, int shareable);
void db_header_unlock(SetControl* sc);

// Record lock of set s at position p: 0 = locked. Without network sharing
// no lock is taken and the answer is always 0.
int db_record_lock(int set_number, uint32_t position, int16_t wait);
void db_record_unlock(int set_number);

// The lock set of a commit in shared mode (access mode above 0): the
// headers of the listed sets are locked as one set and the per-operation
// header locks are skipped until the set is cleared. The corrupt check
// runs first (18 reported, 0 returned); otherwise returns 1.
int db_lock_set(const uint8_t* sets, int count);
void db_lock_set_clear();

// Replaces the standard lock wait (clock ticks; 728 by default).
void db_set_lock_wait(uint16_t ticks);
uint16_t db_lock_wait();
