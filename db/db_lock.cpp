/*
 * Orders the work of several programs on one database with two kinds of lock: byte ranges of a
 * set's data file for headers and writers, and logical names for the database, users, records and
 * values. The names are all built in the one buffer db->lock_name: db_lock_database fills it, and
 * later calls overwrite only its first five characters, so a key has to be written anew before a
 * request or release. Range locks wait up to g_lock_wait ticks and are skipped for sets that are
 * not shared. While a lock set is held, the header calls do nothing.
 */
#include "db/db_lock.h"

#include <cstdio>
#include <cstring>

#include "db/change_mark.h"
#include "db/database.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/lock_service.h"
#include "platform/dos_clock.h"
#include "screen/error_hook.h"

namespace {

enum { HEADER_LOCK_LENGTH = 8, NAME_KEY_LENGTH = 5, USER_NAME_SET = 99, VALUE_NAME_BASE = 192, YIELD_MOST_MS = 20 };

// Needs 64 bits: in 32 bits the offset would wrap to 0, onto the header range.
constexpr uint64_t WRITER_LOCK_OFFSET = uint64_t{1} << 32;

uint16_t g_lock_wait = 728;

// The corrupt check before a header lock or a lock set: 1 (after
// reporting 18 with the database name) when the dictionary's flag is not
// clean. A flag that cannot be read counts as clean: the check must not
// stop work on a read that fails for another reason.
int reported_corrupt(const Database* db) {
    if (db_dictionary_flag(db) <= DB_FLAG_CLEAN) return 0;
    report_error(DBE_CORRUPT, db->name);
    return 1;
}

DosLockRange header_range(const SetControl* sc) {
    DosLockRange r;
    r.handle = sc->handle;
    r.offset = 0;
    r.length = HEADER_LOCK_LENGTH;
    return r;
}

DosLockRange writer_range(const SetControl* sc) {
    DosLockRange r;
    r.handle = sc->handle;
    r.offset = WRITER_LOCK_OFFSET;
    r.length = 1;
    return r;
}

// Puts the five bytes that tell the names apart into the lock name.
void name_key(Database* db, uint8_t first, uint32_t rest) {
    // Byte 0 holds the length and stays as it is, since the key replaces exactly five characters.
    // Set 3 at position 500 gives the bytes 03, F4, 01, 00, 00 in hex.
    db->lock_name[1] = first;
    put_le32(db->lock_name + 2, rest);
}

uint8_t user_letter(const Database* db) { return static_cast<uint8_t>(64 + db->user_number); }

// Ticks of a record lock's wait argument.
uint16_t record_wait(int16_t wait) {
    if (wait == 0) return 0;
    return wait > 0 ? static_cast<uint16_t>(wait) : g_lock_wait;
}

}  // namespace

void db_set_lock_wait(uint16_t ticks) { g_lock_wait = ticks; }
uint16_t db_lock_wait() { return g_lock_wait; }

int db_network_present() { return lock_service()->present() == 1; }

int db_lock_database(Database* db, int shareable) {
    char text[DB_LOCK_NAME_SIZE];
    int n = std::snprintf(text, sizeof text, "@@@@@%s%s", db->name, db->directory);
    if (n < 0) n = 0;
    // snprintf returns the length the full text would have had, so a long directory must be cut
    // here or the copy would read past the end of text.
    if (n > DB_LOCK_NAME_SIZE - 1) n = DB_LOCK_NAME_SIZE - 1;
    db->lock_name[0] = static_cast<uint8_t>(n);
    std::memcpy(db->lock_name + 1, text, static_cast<size_t>(n));
    const LockService* locks = lock_service();
    if (locks->open_names(db) != 0) return 0;
    if (locks->lock_name(db, db->lock_name, !shareable, 0) == LOCK_DONE) {
        name_key(db, USER_NAME_SET, user_letter(db));
        if (locks->lock_name(db, db->lock_name, 1, 0) == LOCK_DONE) return 1;
        // The key now names the user, so the five '@' must be back before the release, or it would
        // miss the database name.
        std::memset(db->lock_name + 1, '@', NAME_KEY_LENGTH);
        locks->clear_name(db, db->lock_name);
    }
    locks->close_names(db);
    return 0;
}

void db_unlock_database(Database* db) {
    const LockService* locks = lock_service();
    std::memset(db->lock_name + 1, '@', NAME_KEY_LENGTH);
    locks->clear_name(db, db->lock_name);
    name_key(db, USER_NAME_SET, user_letter(db));
    locks->clear_name(db, db->lock_name);
    locks->close_names(db);
}

int db_header_lock(SetControl* sc, int shareable) {
    Database* db = db_current();
    if (!db || sc->sharing_mode < 1 || db->lock_set_flag) return 1;
    if (reported_corrupt(db)) return 0;
    DosLockRange range = header_range(sc);
    if (lock_service()->lock_ranges(&range, 1, !shareable, g_lock_wait) == LOCK_DONE) return 1;
    report_set_error(DBE_LOCK_REFUSED, sc->set_number);
    return 0;
}

void db_header_unlock(SetControl* sc) {
    Database* db = db_current();
    // The same flag as in db_header_lock: an operation that ends inside a lock set must not
    // release the header range that the set still holds.
    if (!db || sc->sharing_mode < 1 || db->lock_set_flag) return;
    DosLockRange range = header_range(sc);
    lock_service()->clear_ranges(&range, 1);
}

int db_record_lock(int set_number, uint32_t position, int16_t wait) {
    Database* db = db_current();
    if (!db || db->access_mode <= 0) return 0;
    name_key(db, static_cast<uint8_t>(set_number), position);
    int rc = lock_service()->lock_name(db, db->lock_name, 1, record_wait(wait));
    // Only the standard wait reports its timeout; with an explicit wait the caller gets the code
    // alone and decides.
    if (rc == LOCK_TIMED_OUT && wait < 0) report_set_error(DBE_LOCK_REFUSED, set_number);
    return rc;
}

void db_record_unlock(int set_number) {
    Database* db = db_current();
    const SetControl* sc = db_loaded_set(set_number);
    if (!db || !sc || db->access_mode <= 0) return;
    // The name is rebuilt from the set's current position, so the unlock has to come before the
    // position moves; otherwise it names another record and the lock stays.
    name_key(db, static_cast<uint8_t>(set_number), sc->position);
    lock_service()->clear_name(db, db->lock_name);
}

int db_lock_set(const uint8_t* sets, int count) {
    Database* db = db_current();
    if (!db || db->access_mode <= 0) return 1;
    db->lock_set_count = 0;
    // The writer ranges too: no other program's change section is open on
    // the sets meanwhile (db/shared_write.h).
    for (int i = 0; i < count && db->lock_set_count < 2 * DB_MAX_SETS; ++i) {
        const SetControl* sc = db_loaded_set(sets[i]);
        if (!sc || sc->sharing_mode <= 0) continue;
        db->lock_set[db->lock_set_count++] = header_range(sc);
        db->lock_set[db->lock_set_count++] = writer_range(sc);
    }
    if (reported_corrupt(db)) {
        db->lock_set_count = 0;
        return 0;
    }
    if (lock_service()->lock_ranges(db->lock_set, db->lock_set_count, 1, g_lock_wait) != LOCK_DONE) {
        db->lock_set_count = 0;
        report_error(DBE_LOCK_REFUSED, db->name);
        return 0;
    }
    // Set only once the ranges are held, since from here on the header calls rely on them being
    // locked.
    db->lock_set_flag = 1;
    return 1;
}

void db_lock_set_clear() {
    Database* db = db_current();
    if (!db || db->access_mode < 1) return;
    lock_service()->clear_ranges(db->lock_set, db->lock_set_count);
    db->lock_set_count = 0;
    db->lock_set_flag = 0;
}

int db_user_lock(char letter) {
    Database* db = db_current();
    if (!db || db->user_number == 0) return 1;
    name_key(db, USER_NAME_SET, static_cast<uint8_t>(letter));
    return lock_service()->lock_name(db, db->lock_name, 1, 0) == LOCK_DONE;
}

int db_user_alive(int number) {
    Database* db = db_current();
    if (!db || db->user_number == 0 || number < 1 || number > 26) return 0;
    name_key(db, USER_NAME_SET, static_cast<uint8_t>(64 + number));
    return lock_service()->name_held(db, db->lock_name);
}

void db_user_unlock(char letter) {
    Database* db = db_current();
    if (!db || db->user_number == 0) return;
    name_key(db, USER_NAME_SET, static_cast<uint8_t>(letter));
    lock_service()->clear_name(db, db->lock_name);
}

int db_writer_lock(SetControl* sc) {
    Database* db = db_current();
    if (!db || sc->sharing_mode < 1) return 1;
    if (reported_corrupt(db)) return 0;
    const LockService* locks = lock_service();
    DosLockRange range = writer_range(sc), waiting = range;
    waiting.offset += 1;
    // This program let go with another writer waiting: it gives that one
    // its turn first, until it takes the lock (or stops waiting).
    if (sc->writer_yields) {
        sc->writer_yields = 0;
        // Ends when nobody waits any more, when another program has the lock, or after 20 rounds
        // of 1 ms, so a stalled waiter cannot hold this program back for long.
        for (int i = 0; i < YIELD_MOST_MS && locks->range_held(waiting) && !locks->range_held(range); ++i)
            clock_sleep_ms(1);
    }
    // A first try without waiting leaves the waiting byte untouched when the lock is free.
    int rc = locks->lock_ranges(&range, 1, 1, 0);
    if (rc == LOCK_TIMED_OUT) {
        // Waiting, said for the holder to see.
        int said = locks->lock_ranges(&waiting, 1, 0, 0) == LOCK_DONE;
        // The notice is a shareable lock, so several waiters can hold it together; if it fails,
        // this program still waits, only without being seen.
        rc = locks->lock_ranges(&range, 1, 1, g_lock_wait);
        if (said) locks->clear_ranges(&waiting, 1);
    }
    if (rc == LOCK_DONE) return 1;
    report_set_error(DBE_LOCK_REFUSED, sc->set_number);
    return 0;
}

void db_writer_unlock(SetControl* sc) {
    if (sc->sharing_mode < 1) return;
    const LockService* locks = lock_service();
    DosLockRange range = writer_range(sc), waiting = range;
    waiting.offset += 1;
    // Looked up before the release: afterwards the waiter could take the lock and withdraw its
    // notice, and the turn would be missed.
    sc->writer_yields = locks->range_held(waiting) ? 1 : 0;
    locks->clear_ranges(&range, 1);
}

int db_value_lock(int set_number, uint32_t value, int exclusive, uint16_t wait_ticks) {
    Database* db = db_current();
    if (!db || db->user_number == 0 || set_number < 0 || set_number >= DB_MAX_SETS) return LOCK_DONE;
    // Set 5 gets the first byte 197. The range check above keeps numbers outside the sets from
    // forming a key.
    name_key(db, static_cast<uint8_t>(VALUE_NAME_BASE + set_number), value);
    return lock_service()->lock_name(db, db->lock_name, exclusive, wait_ticks);
}

void db_value_unlock(int set_number, uint32_t value) {
    Database* db = db_current();
    if (!db || db->user_number == 0 || set_number < 0 || set_number >= DB_MAX_SETS) return;
    name_key(db, static_cast<uint8_t>(VALUE_NAME_BASE + set_number), value);
    lock_service()->clear_name(db, db->lock_name);
}
