// Moving through a set: a set with keys is walked in the order of its
// current key, a set without keys in file order. Every read fills the
// record buffer and sets the current record position.
#pragma once
#include <cstdint>

// 1 when a record was read; 0 when there is none (set empty, no further
// or earlier record) or after a reported error (141, 151, 152, 157).
// rec_next without a current record acts as rec_first, rec_prev as
// rec_last. In key order a move that finds nothing keeps the position; in
// file order the position becomes 0.
int rec_first(int set_number);
int rec_next(int set_number);
int rec_prev(int set_number);
int rec_last(int set_number);

// Reads the current record again: 1, or 0 when there is none (key order:
// no current entry, or it was deleted or its key changed meanwhile).
int rec_reread(int set_number);

// Searches the current key for the key fields of the buffer together with
// the current position (0 reaches the first of equal keys): 0 nothing at
// or after; 1 the next greater record read; 2 a record with the same key
// read (unique key, or equal key with another position); 3 exact key and
// position read. Without keys: 1/0 as rec_reread.
int rec_find(int set_number);

// Reads the live record at `position` and positions the current key on
// it: 1; 0 when the slot is free; reports 151 for a position outside the
// slots (or without an index entry) and 152 for a short read.
int rec_goto(int set_number, uint32_t position);

// Re-checks and re-reads the current record: 0 done; 1 locked by another
// user (never without network sharing); 2 deleted or its key changed.
// Reports 152 when the record cannot be read.
int rec_lock(int set_number, int16_t wait);
void rec_unlock(int set_number);
