// Opening and closing the current database.
//
// The layer keeps exactly one open database per program; every set
// operation names a set only by its number.
#pragma once
#include <cstdint>

// Opens the database named by `name` (may hold a drive and directory; an
// extension is ignored; the base name is cut to 5 characters). Without a
// directory the dictionary "<NAME>.DB" is searched in the current
// directory, then along DBPATH, then in the running program's directory.
// expected_version 0 accepts any version. user_number 0 = single user;
// access_mode 0 = exclusive, > 0 shared, < 0 every write committed.
// Reports nothing itself; returns 0 (open), 18 (open, corrupt flag set:
// access mode forced to 0, recovery required), or a code of db/db_error.h
// with the database not open: 10, 1, 12, 6, 3, 4, 5, 13 (user number above
// 26), 14 (no lock services), 15, 16, 17 (the database lock refused: to a
// sharing opener, to an exclusive one, to one that finds the dictionary
// corrupt; a user number that another program runs with is refused so
// too). On success the error hook is fatal_error and the toolkit's
// field resolver is field_address. An already open database is closed
// first when the new one opens (before its lock is taken when it is the
// same database, which would refuse its own reopening). When it returns 0,
// the journals a crash left behind have been undone (txn_recover,
// db/journal.h; its errors go to the hook).
int db_open(const char* name, uint16_t expected_version, uint16_t user_number, int16_t access_mode);

// Sharing (a user number 1..26 with an access mode of 1): db_open takes
// the database lock shareable, so other programs with access mode 1 open
// the database too, each with a user number of its own, and every set
// operation takes its set's header lock (db/db_lock.h). An exclusive user
// (access mode 0 or below with a user number) keeps every other user out
// and is kept out by them: 16 for it, 15 for a sharing opener while it has
// the database. User number 0 takes no lock and keeps no one out.

// Replaces the standard lock wait: the clock ticks (about 18.2 a second,
// 728 by default) a header lock, a lock set or a record lock with a
// negative wait waits before it gives up with 169.
void db_set_lock_wait(uint16_t ticks);

// Ends a transaction that was never committed (its journal is deleted),
// closes every set at every open level and the dictionary; afterwards no
// database is open. Does nothing when none is open.
void db_close();
