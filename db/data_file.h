// Data files: fixed-length record slots behind a 16-byte header, and the
// chain of free slots that deletes leave for later adds.
//
// Data file (little-endian):
//
//   OFFSET  SIZE          MEANING
//   0       2             reserved, 0
//   2       4             position of the first free slot; 0 = none
//   6       4             number of live records
//   10      6             reserved, 0
//   16      n * reclen    record slots
//
// Slot: the first word is the status word, 0 live, FFFFh free. A free slot
// holds the position of the next free slot in bytes 2..5 (0 ends the
// chain, newest first) and keeps the old record's other bytes. A position
// is the byte offset of a slot: 16 + k * reclen; 0 = no current record.
// Live count + chain length = (file length - 16) / reclen.
#pragma once
#include <cstdint>

#include "db/db_state.h"

enum {
    DATA_HEADER_SIZE = 16,
    DATA_FREE_HEAD = 2,
    DATA_LIVE_COUNT = 6,
    DATA_FREE_LINK = 2,  // in a free slot
    DATA_STATUS_LIVE = 0,
    DATA_STATUS_FREE = 0xFFFF,
};

// Adds the record buffer as a new record (reusing the newest free slot).
// Returns 1; 0 when a unique key would be duplicated (nothing reported), or
// after a reported error (141, 154, 152, 156, 153, 155, and the index
// layer's codes, DBE_INDEX_FULL among them). When 0 comes from the keys,
// every key of this add has been taken out again and neither the data file
// nor the set's position has changed.
int rec_add(int set_number);

// Deletes the current record; its slot heads the free chain. Reports 159
// without a current record (or index entry), 157 when the slot is free
// already, 154, 155, 153.
void rec_delete(int set_number);

// Rewrites the current record from the buffer. Returns 1 when written or
// when the stored record equals the buffer (set with keys: nothing is
// written); 0 when a changed key would duplicate an entry (nothing
// reported) or after a reported error (159, 151, 152, 157, 153, 145, the
// index layer's codes); when 0 comes from the keys, they are as before and
// the stored record is unchanged.
int rec_update(int set_number);

// Zeroes the record buffer; reports 141 when the set is not loaded.
void rec_clear(int set_number);

// The live-record count of the header (reports 154 if short; 0 then).
uint32_t set_record_count(int set_number);

// (position - 16) / record length of the current record; 0 without one.
uint32_t rec_number(int set_number);

// ---- inside the database layer ---------------------------------------------

// The reading step: reads the slot at sc->position into the buffer; a free
// slot is skipped in direction d (+1 / -1) or reported as 157 (d = 0); a
// slot whose status word is neither live nor free, or a live record that
// fails its set's check (db/record_check.h), is damaged (152).
// Returns 1 when a live record was read, 0 when the position left the file
// (the position is then 0), -1 after a reported error (151, 152, 157).
int data_read_step(SetControl* sc, int direction);

// File-order moves (sets without keys): step = 1 first, 2 next, 3 last,
// 4 previous, 0 read at the current position. Same results as the step.
int data_move(SetControl* sc, int step);

// The cheap checks of a data file's header against the file's length
// (-1: unknown), made when a set opens and before its first change: 0 when
// the header may describe the file, else the code to report: 154 a file
// shorter than the header, or a live count that does not fit the slots
// (all of them when the free chain is empty, fewer when it is not); 152 a
// length
// that is not the header plus whole records (the last one is cut); 156 a
// free-chain head that names no slot; 18 a set left changing by a program
// that did not close it (db/change_mark.h).
int data_header_check(const SetControl* sc, const uint8_t* header, int32_t length);

// The live count of the data file's header (0 when it cannot be read;
// data_open_check has read it just before).
uint32_t data_live_count(SetControl* sc);

// data_header_check on the set's file as it stands, and the head slot of
// the free chain carrying the free marker (156). 0 or the code.
int data_open_check(SetControl* sc);

// Checks a data file (index rebuild): 0 sound; 1 length not 16 + a
// multiple of the record length; 2 a chain link outside the slots; 3 a
// short read; 4 a chained slot without the free marker; 5 more live and
// free records than slots (also a chain that loops); 7 refused by the
// check routine. Reports 154 (and returns 3) when the header is short.
using DataCheckRoutine = int (*)(uint32_t live, uint32_t free_count, int keys);
int data_file_check(SetControl* sc, DataCheckRoutine check);
