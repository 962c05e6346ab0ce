// The lock services under the database's sharing (db/db_lock.h), in the
// shape of a network's synchronization services: the network test,
// physical records (byte ranges of open files) and logical records (names).
//
// The services sit behind this table so that the sharing rules can be
// watched at work: the installed table is the host's (physical records are
// platform/dos_lock.h's byte-range locks; logical records are ranges of
// the database's lock file, below), and a test may install its own.
//
// Logical records in the lock file. Every name the database locks has the
// form of its lock name (Database::lock_name): a length byte, five bytes
// that tell the locks of one database apart, then the database's name and
// directory. The lock file belongs to one database: "<NAME>.LCK" beside
// its dictionary, never written, created by the first program that shares
// the database and never removed (a program that removed it while others
// held locks in it would split them onto two files). So the tail of a
// name adds nothing inside it, and may even differ between programs that
// reach the same directory through other drive maps; the five bytes alone
// place the name: byte 1 times 2^32 plus bytes 2..5 as a little-endian
// 32-bit number is the offset of a one-byte range. That mapping is one to
// one: no two names of one database share a range and none needs a table
// or a hash. The names in use:
//
//   BYTES 1..5               OFFSET            NAME OF
//   s, position (4 bytes)    s * 2^32 + p      record lock: set s 0..63
//   '@' x 5                  0x40_40404040     the database lock
//   99, letter, 0, 0, 0      99 * 2^32 + l     a user, while a program runs as it
//   192 + s, value (4)       (192+s) * 2^32 + v  a value of set s (db_value_lock)
//
// Set numbers stop at 63, so the others never meet a record's name.
#pragma once
#include <cstdint>

#include "platform/dos_lock.h"

struct Database;

// Results, as platform/dos_lock.h gives them: LOCK_DONE, LOCK_FAILED (the
// call could not be made), LOCK_TIMED_OUT (held by another for the whole
// wait; with a wait of 0, held by another).
enum {
    LOCK_DONE = DOS_LOCK_DONE,
    LOCK_FAILED = DOS_LOCK_FAILED,
    LOCK_TIMED_OUT = DOS_LOCK_TIMED_OUT,
};

struct LockService {
    // The network test: 1 when the services answer.
    int (*present)();
    // Physical records: locks every range (a DOS handle, an offset, a
    // length) or none, exclusive or shareable, waiting up to wait_ticks.
    int (*lock_ranges)(const DosLockRange* ranges, int count, int exclusive, uint16_t wait_ticks);
    // Releases what lock_ranges took.
    void (*clear_ranges)(const DosLockRange* ranges, int count);
    // Whether another handle holds a lock on the range (either mode): 1,
    // else 0; takes nothing.
    int (*range_held)(const DosLockRange& range);
    // Logical records of database db (its directory and name set): makes
    // its names lockable, 0, or -1 when they cannot be (the lock file can
    // be neither opened nor created).
    int (*open_names)(Database* db);
    // Ends the names of db: whatever names it still holds are released.
    void (*close_names)(Database* db);
    // Locks a length-prefixed name (at least five bytes of text) of db.
    int (*lock_name)(Database* db, const uint8_t* name, int exclusive, uint16_t wait_ticks);
    // Releases the name.
    void (*clear_name)(Database* db, const uint8_t* name);
    // Whether another program holds the name (in either mode): 1, else 0;
    // takes nothing.
    int (*name_held)(Database* db, const uint8_t* name);
};

// The installed services (the host's unless a test installed others).
const LockService* lock_service();

// Installs `service`; nullptr puts the host's back. The table must outlive
// its use.
void set_lock_service(const LockService* service);

// The offset in the lock file of a length-prefixed name (see above).
uint64_t lock_name_offset(const uint8_t* name);
