/*
 * Grants locks without calling a lock service, and in shared mode first checks the corrupt flag in
 * the dictionary file. db_lock_set makes that check once for a commit and raises lock_set_flag,
 * which lets db_header_lock pass without reading the dictionary until db_lock_set_clear lowers it.
 * A refusal is reported before 0 is returned.
 */
#include "db/db_lock.h"

#include "db/db_bytes.h"
#include "db/db_error.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"

namespace {

uint16_t g_lock_wait = 728;

// 1 when the dictionary says recovery is required (a failed read counts as
// clear: the reporting path must not depend on it).
int dictionary_corrupt(const Database* db) {
    uint8_t header[DB_DICT_HEADER_SIZE];
    // The header is read from the file at each check, so a mark written after the database was
    // opened is seen.
    if (dos_seek(db->dict_handle, 0, DOS_SEEK_SET) != 0) return 0;
    if (dos_read(db->dict_handle, header, sizeof header) != static_cast<int32_t>(sizeof header)) return 0;
    return le16(header + DB_DICT_CORRUPT_OFFSET) != 0;
}

}  // namespace

int db_header_lock(SetControl* sc, int shareable) {
    (void)shareable;
    Database* db = db_current();
    if (!db || sc->sharing_mode < 1 || db->lock_set_flag) return 1;
    if (dictionary_corrupt(db)) {
        report_error(DBE_CORRUPT, db->name);
        return 0;
    }
    return 1;
}

void db_header_unlock(SetControl* sc) { (void)sc; }

int db_record_lock(int set_number, uint32_t position, int16_t wait) {
    (void)set_number;
    (void)position;
    (void)wait;
    return 0;
}

void db_record_unlock(int set_number) { (void)set_number; }

int db_lock_set(const uint8_t* sets, int count) {
    (void)sets;
    (void)count;
    Database* db = db_current();
    if (!db || db->access_mode <= 0) return 1;
    if (dictionary_corrupt(db)) {
        report_error(DBE_CORRUPT, db->name);
        return 0;
    }
    // Raised after the check has passed, so a refusal leaves the flag as it was.
    db->lock_set_flag = 1;
    return 1;
}

void db_lock_set_clear() {
    Database* db = db_current();
    if (db && db->access_mode > 0) db->lock_set_flag = 0;
}

void db_set_lock_wait(uint16_t ticks) { g_lock_wait = ticks; }
uint16_t db_lock_wait() { return g_lock_wait; }
