// Change marks: how a set that a program was changing when it died is told
// from one that was closed cleanly.
//
// The dictionary's flag word (offset 10) reads
//   0  clean;
//   1  corrupt: an error found damage (db_mark_corrupt);
//   2  changing: a program has changed sets and not yet closed them.
// Any nonzero value makes db_open answer 18, recovery required.
//
// A set's data file carries its own mark in the reserved header word at
// offset 10: 1 from the first change a program makes to the set until the
// program closes the set cleanly. A set found marked when it is opened was
// left in the middle of changes: its index may be out of step with its data
// file and its last record may be cut. It is refused (18, the database
// marked corrupt) until the repair has rebuilt it (db/repair.h).
//
// The order that makes a killed program's sets detectable, never silently
// wrong: before the first change of a run the dictionary mark reaches the
// disk, then the set's mark, then the changes; at a clean close every
// change of the set (index pages and header, data file) reaches the disk,
// then the set's mark is cleared, and when the last set is closed the
// dictionary's. A mark is committed to the disk before anything it covers
// changes; a clear is only handed to the host: lost with the machine, it
// costs a repair that was not needed, never a damaged set used. Files opened for sharing (access mode above 0) carry no
// marks: they write every change through at once.
#pragma once
#include <cstdint>

#include "db/db_state.h"

enum {
    DB_FLAG_CLEAN = 0,
    DB_FLAG_CORRUPT = 1,
    DB_FLAG_CHANGING = 2,
    DATA_CHANGE_MARK = 10,  // offset of the set's mark in its data file header
};

// The dictionary's flag word, or -1 when the header cannot be read.
int db_dictionary_flag(const Database* db);

// Writes the flag word and commits the dictionary: 1, or 0 when that failed
// (nothing reported).
int db_write_dictionary_flag(Database* db, uint16_t flag);

// Called before the first change of a run to set sc (add, delete, update,
// a new index): marks the dictionary, then the set's data file header, each
// on the disk before anything else changes. With `check_header` the header
// is checked on the way (data_header_check). A database that needs
// recovery takes no change but a repair's (Database::repairing): 18 is
// reported. Returns 1, or 0 after a report (nothing has been written into
// the set then).
int db_begin_change(SetControl* sc, int check_header);

// Called before set_create replaces a set's data file: marks the
// dictionary. The new header then carries the set's mark (set_create
// writes it, then calls db_set_marked). 1, or 0 after a report.
int db_begin_new_set(SetControl* sc);

// Notes that set sc carries the mark of this run.
void db_set_marked(SetControl* sc);

// Part of closing a set completely, before its files are closed: when this
// run changed it, brings every change on the disk and clears the set's
// mark, unless this run has marked the database corrupt (the repair then
// looks at the set). The last mark of the run cleared, the dictionary's is
// cleared too (db_end_changes).
void db_end_change(SetControl* sc);

// Clears the dictionary's flag once a repair has made every set sound:
// this run starts afresh as one that has neither marked nor found damage.
void db_mark_clean(Database* db);

// Clears the dictionary mark this run has written, when no set carries a
// mark of the run, the run has found no damage, and the dictionary still
// reads "changing". db_close calls it too.
void db_end_changes(Database* db);
