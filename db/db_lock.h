// Sharing a database between programs: the database lock, the header lock
// around every operation on a set, lock sets, record locks, and the lock
// wait. The services underneath are db/lock_service.h's.
//
// Who takes what:
//   - A database opened with a user number (1..26) holds the database lock
//     from db_open to db_close: shareable when the access mode is 1 and
//     the dictionary is sound, else exclusive, so an exclusive user keeps
//     out every other user and the other way round. User number 0 takes no
//     lock at all and keeps no one out: that is the single-user way.
//   - A set whose sharing mode is 1 or more (the access mode, copied when
//     it is loaded) takes the header lock, bytes 0..7 of its data file, for
//     the length of each operation: exclusive to change the set (its data
//     file and its index files), shareable to read it. Nothing else orders
//     the changes of several programs to one set.
//   - While a lock set is held (a commit in shared mode locks the headers
//     of every set it changes at once) the per-operation header locks are
//     skipped.
//   - With an access mode above 0 a record lock (rec_lock) is an exclusive
//     logical lock on the name of the set and position, held until
//     rec_unlock or the end of the program; it keeps out other record
//     locks, not reads or writes.
// Every lock ends with the program that holds it, however the program
// ends.
#pragma once
#include <cstdint>

#include "db/db_state.h"

// The network test of db_open: 1 when the lock services answer.
int db_network_present();

// The database lock of db_open (db's directory, name and user number set):
// builds the lock name (length byte, five characters of code 64, name,
// directory) and locks it without waiting, shareable or exclusive; then
// the name of the user, exclusively, so that no other program sharing the
// database runs with the same user number (and so the same private files
// and journal). 1 taken; 0 refused (nothing is held then).
int db_lock_database(Database* db, int shareable);

// The database unlock of db_close, for a database that holds the lock:
// puts the five characters of code 64 back at the start of the name (a
// record lock has put its own there), releases it and the user's name; the
// record locks still held go with them.
void db_unlock_database(Database* db);

// Header lock of a set (exclusive for changes, shareable for reads),
// waiting up to the lock wait. Nothing is done for a sharing mode below 1
// or while a lock set is held. Before the lock, the dictionary's flag is
// read: when it is not clean (another program has marked the database) 18
// is reported with the database name. Returns 1, or 0 after reporting 18
// or 169 (refused).
int db_header_lock(SetControl* sc, int shareable);
void db_header_unlock(SetControl* sc);

// Record lock of set s at position p: with an access mode of 0 or less no
// lock is taken and the answer is 0. Otherwise the name of s and p is
// locked exclusively, waiting `wait` ticks (0: not at all; below 0: the
// lock wait). 0 = locked; negative = refused (LOCK_TIMED_OUT, LOCK_FAILED);
// a timeout of the standard wait (wait below 0) is reported as 169 first.
int db_record_lock(int set_number, uint32_t position, int16_t wait);
// Releases the record lock of set s at its current position (access mode
// above 0 only).
void db_record_unlock(int set_number);

// The lock set of a commit in shared mode (access mode above 0): the
// header ranges of the listed sets with a sharing mode above 0, and their
// writer ranges, are locked exclusively as one set, waiting up to the lock
// wait, and the
// per-operation header locks are skipped until the set is cleared. The
// dictionary check runs first (18). Returns 1, or 0 after reporting 18 or
// 169 (refused; reported with the database name).
int db_lock_set(const uint8_t* sets, int count);
void db_lock_set_clear();

// The name of user `letter`, which a program holds from db_open to
// db_close when it opened the database with that user number: taken now
// without waiting, 1; 0 when a live program holds it. The recovery takes
// it around the undo of another user's journal, so that it never undoes
// the journal of a program in the middle of a transaction. Without the
// database lock (user number 0) there are no such names: always 1.
int db_user_lock(char letter);
void db_user_unlock(char letter);

// Whether a live program runs as user `number` (1..26) on the current
// database: 1 when the name of that user is held by another program, else
// 0 (also without the database lock). Takes nothing: it never keeps that
// program from opening the database.
int db_user_alive(int number);

// The writer lock of a set (db/shared_write.h): one byte of its data
// file far past any record (at 2^32), locked exclusively by the one
// program that changes the set until its changes are committed; readers
// never ask for it. Waits up to the lock wait; the corrupt check first.
// 1, or 0 after reporting 18 or 169 against the set. Nothing is done for a
// sharing mode below 1.
//
// Turns: a program that has to wait says so by a shareable lock on the
// next byte (2^32 + 1) while it waits. A holder that lets go while one
// waits gives it the turn: its next request first waits (up to 20 ms)
// until the other has taken the lock, so that two writers
// that each commit small groups alternate rather than one of them waiting
// for the other's last group.
int db_writer_lock(SetControl* sc);
void db_writer_unlock(SetControl* sc);

// Value locks: logical names of the database (db/lock_service.h) for
// 32-bit values of a set, for programs to tell each other about a part of
// a set (as the records of one search): a reader holds the value
// shareable while it reads that part; a program about to delete the part
// asks for it exclusively first and leaves it alone when refused. Waits
// `wait_ticks`. LOCK_DONE; LOCK_TIMED_OUT when another program holds it in
// a mode that excludes this one for the whole wait; LOCK_FAILED. Without
// the database lock (user number 0) nothing is held and every request is
// LOCK_DONE.
int db_value_lock(int set_number, uint32_t value, int exclusive, uint16_t wait_ticks);
void db_value_unlock(int set_number, uint32_t value);

// The lock wait (clock ticks; 728 by default, about 40 seconds).
uint16_t db_lock_wait();
