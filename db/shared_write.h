// Changing a set that other programs share (sharing mode 1): change
// sections, and the write-behind that groups many changes in one section.
//
// Other programs read a shared set while this one changes it. They must
// never meet a change in part, and a change cut off by the end of its
// program must be found. So a program changes a shared set in sections:
//   1. Begin: the set's writer lock (db_writer_lock), exclusively: one
//      program at a time changes the set, while readers go on reading its
//      files as they stand. The data header is read: a set that carries
//      the change mark was left by a program that died in a commit, and is
//      damaged (18, the database marked corrupt). From now on the writes of
//      the set's data and index files are held in this program
//      (dos_hold_writes), and the index pages it changes stay in its page
//      cache.
//   2. The changes, made as in single-user use: none reaches the host.
//   3. Commit: the header lock, exclusively (readers wait for the length of
//      the commit only); the change mark into the data header (data file
//      header offset 10, as in single-user use); the data file handed to
//      the host, its header block before any other; then each index file,
//      its pages and its header with the update counter bumped, the header
//      block first; then the mark cleared. Header lock and writer lock are
//      released. The other programs see the new state at their next
//      operation, by the update counter.
// The mark is set only while the header lock is held exclusively, and
// locks end with their program. So whoever holds the header lock, or a
// shareable one, and finds the mark set knows the program that set it is
// gone: a reader whose refresh finds the update counter moved checks the
// mark (btree_nav.cpp), set_open's check refuses a marked set, and the
// next writer's section refuses it too. The repair (db/repair.h) mends it
// as it mends a set a single-user program left changing. The dictionary's
// flag is not used: it would stop every reader at once.
//
// A section ends after its change unless write-behind is on
// (db_set_write_behind, for a program that adds many records, as a
// search): then the changes of a set go in one section until it is
// `max_ms` old (looked at after each change and by db_commit_due), or
// holds HELD_BYTES_MAX; when the program begins a section on another set
// (a program holds one section at a time, so two programs never wait for
// each other's writer locks); at the set's complete close; and at
// set_change_end for a section begun with set_change_begin. A program
// killed with a section open loses that section's changes: the files hold
// its last commit, whole.
//
// Commits hand the data to the host without forcing it to the disk: every
// program of the machine sees it at once. The complete close of a set that
// this run changed forces its files to the disk once (dos_commit).
//
// Transactions and lock sets (db/journal.h) keep their own way: inside a
// lock set a change is written as the journal's commit writes it.
#pragma once
#include <cstdint>

#include "db/db_state.h"

enum : uint32_t { HELD_BYTES_MAX = 8u << 20 };

// ---- Public ---------------------------------------------------------------

// Write-behind for the sets of the current database opened in sharing
// mode 1: a set's changes are held for up to `max_ms` milliseconds and
// committed together (see above); 0, the default, commits each change at
// once. No effect on single-user sets.
void db_set_write_behind(uint16_t max_ms);

// Commits every section of write-behind that is due: `max_ms` old, or the
// first one of its set in this run (so that the first changes of a run are
// seen at once). For a program to call where it finishes a piece of work
// (a search at the end of each file) and now and then in between (a
// search between blocks of a file), so that its changes never wait for
// the next change: an open section also keeps every other writer of the
// set waiting. Costs a comparison while no section is open. 1, or 0 after
// reporting.
int db_commit_due();

// Opens a change section of set s that stays open until set_change_end (or
// the set's complete close), whatever the write-behind: for a bulk change
// (the drop of a set's front, the reclaim of its index pages), which the
// set then takes as in single-user use (set_held_for_bulk). Nothing for a
// set that is not shared. 1, or 0 after reporting (18, 169, 145).
int set_change_begin(int set_number);
// Commits the section of set_change_begin. 1, or 0 after reporting.
int set_change_end(int set_number);

// ---- Inside the database layer --------------------------------------------

// Whether the set is this program's alone for now: single-user (sharing
// mode 0), or shared with a section of set_change_begin open. The bulk
// operations that write a set in their own way check it.
int set_held_for_bulk(const SetControl* sc);

// Begins a change of shared set sc (sharing mode 1, no lock set held):
// joins the open section, or opens one (committing another set's section
// first). 1, or 0 after reporting 18, 169, 154 or 145 (nothing held then).
int shared_change_begin(SetControl* sc);

// Ends a change of sc: commits its section unless write-behind keeps it
// open. A change that failed after marking the database corrupt commits
// with the set's mark left on. 1, or 0 after reporting.
int shared_change_end(SetControl* sc);

// Commits the open section of sc (nothing when none is open). 1, or 0
// after reporting 153 or 169 (the database then marked corrupt, except for
// 169: the section stays open and nothing was written).
int shared_commit(SetControl* sc);

// Commits every open section of this program (before a lock set, whose
// writer ranges they hold). 1, or 0 after reporting.
int shared_commit_all();

// Part of closing a set completely: commits its section, and when this run
// changed the set forces its files to the disk.
void shared_close(SetControl* sc);

// For a reader whose refresh found the update counter of sc's index
// moved: 1 when the data header carries no change mark, else 0 after
// reporting the set as damaged (its writer died in a commit).
int shared_mark_check(SetControl* sc);
