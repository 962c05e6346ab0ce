// The transaction journal: adds, deletes and updates on several sets
// grouped into one change. While a transaction journals, the record
// operations only append an entry to the journal file; at commit the
// entries are applied to the sets and, if one of them fails, the applied
// ones are undone in reverse order. A journal left behind by a crash is
// undone by the recovery at the next db_open.
//
// Journal file: named like the data file of set 99 with the user letter
// ("ZAV99@.DAT" for database ZAV and user 0), in the database directory. A
// sequence of entries in operation order (little-endian):
//
//   OFFSET  SIZE    MEANING
//   0       2       operation: 1 add, 2 delete, 3 update, 4 position note
//   2       2       done flag: 0 not applied, 1 applied at commit
//   4       2       set number
//   6       4       record position: of the record concerned for delete
//                   and update; for add, once applied, the position it
//                   received; the set's position when journaled for a note
//   10      4       position note: number of the caller's variable in the
//                   running transaction's table (1-based); the original
//                   kept a set control block address here for the other
//                   operations, never read: 0
//   14      reclen  operations 1..3 only: the record image (add, delete:
//                   the buffer as journaled; update: the new image until
//                   it is applied, then the old image)
//   then    4       file offset at which this entry starts, so that the
//                   journal can be read backwards
#pragma once
#include <cstdint>

#include "db/db_state.h"

enum TxnState {
    TXN_NONE = 0,
    TXN_JOURNALING = 1,
    TXN_COMMITTING = -1,
    TXN_RECOVERING = -2,
};

enum TxnResult {
    TXN_APPLIED = 0,
    TXN_FAILED = -2,       // an error was reported on the way (the hook
                           // returned); the applied entries are undone
    TXN_ADD_REFUSED = -3,  // an add was refused (a duplicate key)
    TXN_DELETE_GONE = -4,  // a record to delete was no longer there
    TXN_UPDATE_GONE = -5,  // a record to update was gone, or its update
                           // refused
};

enum { JOURNAL_HEAD_SIZE = 14, JOURNAL_TAIL_SIZE = 4 };
enum JournalOperation { JOURNAL_ADD = 1, JOURNAL_DELETE = 2, JOURNAL_UPDATE = 3, JOURNAL_NOTE = 4 };

// Starts a transaction: creates the journal and starts journaling. Reports
// 165 when the journal of this user exists already, 146 without a
// database; a journal that cannot be created goes to the error hook as 6
// with its path.
void txn_begin();

// The transaction state (TxnState), 0 without a database.
int txn_state();

// Suspends journaling (state 0) or resumes it (state 1) without touching
// the journal: operations in between act on the files at once, and the
// entries journaled before a suspend are still applied at the next
// commit. Each does nothing without a journal.
void txn_suspend();
void txn_resume();

// While journaling, appends a position note for set s: at commit the set's
// position at that point (the record an add before it received) is stored
// into *variable, which must stay valid until then. Reports 141 when the
// set is not loaded; does nothing when no transaction journals.
void txn_note_position(int set_number, uint32_t* variable);

// Applies the journal to the sets, which must all be loaded, in order;
// on the first failure undoes the applied entries in reverse order. The
// journal is deleted afterwards in every case and the state is 0 again.
// Returns a TxnResult. An undo that cannot be completed reports 167, which
// marks the database corrupt. Without a journal returns TXN_APPLIED.
int txn_commit();

// Ends a transaction without applying it: the journal is closed and
// deleted, the state is 0.
void txn_abort();

// Undoes and deletes every journal left in the database directory, of any
// user (a crash during a commit leaves the applied entries marked done),
// but for the journals of live programs that share the database (each
// holds the name of its user, db_user_lock): those are left alone.
// Sets the state to TXN_RECOVERING meanwhile and opens the sets it needs,
// closing them again. A journal that cannot be opened goes to the error
// hook as 2 with its path; an undo that cannot be completed reports 167
// and the journal is kept for the repair (which deletes it whatever the
// undo does). Returns the number of journals taken on.
int txn_recover();

// ---- inside the database layer ---------------------------------------------

// Appends an entry of `operation` for the set's buffer and position: 1, or
// 0 after reporting 153 (a short write). REQUIRES: txn_state() > 0.
int txn_journal(SetControl* sc, int operation);
