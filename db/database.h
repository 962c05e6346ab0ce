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
// with the database not open: 10, 1, 12, 6, 3, 4, 5, 13, 14. On success the
// error hook is fatal_error and the toolkit's field resolver is
// field_address. An already open database is closed first when the new one
// opens. When it returns 0, the journals a crash left behind have been
// undone (txn_recover, db/journal.h; its errors go to the hook).
int db_open(const char* name, uint16_t expected_version, uint16_t user_number, int16_t access_mode);

// Ends a transaction that was never committed (its journal is deleted),
// closes every set at every open level and the dictionary; afterwards no
// database is open. Does nothing when none is open.
void db_close();
