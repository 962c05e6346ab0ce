#include "db/shared_write.h"

#include "db/btree_page.h"
#include "db/change_mark.h"
#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_lock.h"
#include "db/lock_service.h"
#include "db/page_cache.h"
#include "platform/dos_clock.h"
#include "platform/dos_files.h"

namespace {

int read_data_header(const SetControl* sc, uint8_t* header) {
    return dos_seek(sc->handle, 0, DOS_SEEK_SET) == 0 &&
           dos_read(sc->handle, header, DATA_HEADER_SIZE) == DATA_HEADER_SIZE;
}

int write_data_header(const SetControl* sc, const uint8_t* header) {
    return dos_seek(sc->handle, 0, DOS_SEEK_SET) == 0 &&
           dos_write(sc->handle, header, DATA_HEADER_SIZE) == DATA_HEADER_SIZE;
}

// Writes the change mark (1 or 0) into the data header where the handle
// writes now (held or on the host). 1, or 0 when the header could not be
// read or written.
int put_mark(const SetControl* sc, uint16_t mark) {
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_data_header(sc, header)) return 0;
    put_le16(header + DATA_CHANGE_MARK, mark);
    return write_data_header(sc, header);
}

// Ends the holds of the set's files, writing what they hold.
int release_all(SetControl* sc) {
    int ok = dos_release_writes(sc->handle) == 0;
    for (IndexControl* ix = sc->index; ix; ix = ix->next) {
        if (ix->handle >= 0 && dos_release_writes(ix->handle) != 0) ok = 0;
        ix->held = 0;
    }
    return ok;
}

// Holds the writes of the set's data and index files. 1, or 0 with none
// held.
int hold_all(SetControl* sc) {
    int ok = dos_hold_writes(sc->handle) == 0;
    for (IndexControl* ix = sc->index; ok && ix; ix = ix->next) {
        if (ix->handle < 0) continue;
        ok = dos_hold_writes(ix->handle) == 0;
        ix->held = 1;
    }
    if (!ok) release_all(sc);  // nothing was written meanwhile
    return ok;
}

// The header lock of a commit: exclusive, waiting up to the lock wait,
// with no corrupt check (a commit writes what the section holds, also
// into a database marked meanwhile: the repair looks at it then).
int lock_header_for_commit(const SetControl* sc) {
    DosLockRange range;
    range.handle = sc->handle;
    range.offset = 0;
    range.length = 8;
    return lock_service()->lock_ranges(&range, 1, 1, db_lock_wait()) == LOCK_DONE;
}

void unlock_header(const SetControl* sc) {
    DosLockRange range;
    range.handle = sc->handle;
    range.offset = 0;
    range.length = 8;
    lock_service()->clear_ranges(&range, 1);
}

// Writes every file of the chain into its hold: its dirty pages, then its
// header with the update counter bumped. 1, or 0 after a failure (9
// reported by the page cache, or a header write: `reported` tells which).
int write_index_files(SetControl* sc, int* reported) {
    for (IndexControl* ix = sc->index; ix; ix = ix->next) {
        if (ix->handle < 0) continue;
        if (!page_cache_write_back(ix)) {
            *reported = 1;
            return 0;
        }
        put32(ix->header + IXH_COUNTER, get32(ix->header + IXH_COUNTER) + 1);
        if (!index_file_write(ix, 4, ix->header, get16(ix->header + IXH_LENGTH))) return 0;
        ix->dirty = 0;
    }
    return 1;
}

bool due(const SetControl* sc, const Database* db, uint64_t now) {
    return !sc->section_committed || now - sc->section_began_ms >= db->write_behind_ms;
}

}  // namespace

void db_set_write_behind(uint16_t max_ms) {
    if (Database* db = db_current()) db->write_behind_ms = max_ms;
}

int set_held_for_bulk(const SetControl* sc) {
    return sc->sharing_mode == 0 || (sc->section && sc->section_explicit);
}

int shared_change_begin(SetControl* sc) {
    if (sc->section) return 1;
    Database* db = db_current();
    for (int s = 0; s < DB_MAX_SETS; ++s) {
        SetControl* other = db->sets[s];
        if (other && other != sc && other->section && !shared_commit(other)) return 0;
    }
    if (!db_writer_lock(sc)) return 0;
    uint8_t header[DATA_HEADER_SIZE];
    int code = 0;
    if (!read_data_header(sc, header)) code = DBE_HEADER_READ_SHORT;
    else if (le16(header + DATA_CHANGE_MARK) != 0) code = DBE_CORRUPT;
    else if (!hold_all(sc)) code = DBE_BUFFER_MEMORY;
    if (code) {
        db_writer_unlock(sc);
        if (code == DBE_CORRUPT)
            report_set_damage(code, sc->set_number);
        else
            report_set_error(code, sc->set_number);
        return 0;
    }
    sc->section = 1;
    ++db->open_sections;
    sc->section_explicit = 0;
    sc->section_began_ms = clock_monotonic_ms();
    sc->shared_changed = 1;
    return 1;
}

int shared_change_end(SetControl* sc) {
    if (!sc->section || sc->section_explicit) return 1;
    const Database* db = db_current();
    if (db->write_behind_ms && !db->marked_corrupt && dos_held_bytes(sc->handle) < HELD_BYTES_MAX &&
        clock_monotonic_ms() - sc->section_began_ms < db->write_behind_ms)
        return 1;
    return shared_commit(sc);
}

int shared_commit(SetControl* sc) {
    if (!sc->section) return 1;
    Database* db = db_current();
    if (!lock_header_for_commit(sc)) {
        report_set_error(DBE_LOCK_REFUSED, sc->set_number);
        return 0;
    }
    // A change of the section that failed has marked the database: the
    // set keeps its mark for the repair.
    const bool keep_mark = db->marked_corrupt;
    int reported = 0;
    int ok = put_mark(sc, 1);
    ok = dos_release_writes(sc->handle) == 0 && ok;
    ok = ok && write_index_files(sc, &reported);
    ok = release_all(sc) && ok;
    if (ok && !keep_mark) ok = put_mark(sc, 0);
    unlock_header(sc);
    db_writer_unlock(sc);
    sc->section = 0;
    --db->open_sections;
    sc->section_explicit = 0;
    sc->section_committed = 1;
    if (ok) return 1;
    db_mark_corrupt();
    if (!reported) report_set_error(DBE_RECORD_WRITE, sc->set_number);
    return 0;
}

int shared_commit_all() {
    Database* db = db_current();
    for (int s = 0; db && s < DB_MAX_SETS; ++s)
        if (db->sets[s] && !shared_commit(db->sets[s])) return 0;
    return 1;
}

int db_commit_due() {
    Database* db = db_current();
    if (!db || db->open_sections == 0) return 1;
    const uint64_t now = clock_monotonic_ms();
    for (int s = 0; s < DB_MAX_SETS; ++s) {
        SetControl* sc = db->sets[s];
        if (sc && sc->section && !sc->section_explicit && due(sc, db, now) && !shared_commit(sc)) return 0;
    }
    return 1;
}

int set_change_begin(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return 0;
    const Database* db = db_current();
    if (sc->sharing_mode < 1 || db->lock_set_flag || db->transaction_state > 0) return 1;
    if (!shared_change_begin(sc)) return 0;
    sc->section_explicit = 1;
    return 1;
}

int set_change_end(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return 0;
    sc->section_explicit = 0;
    return shared_commit(sc);
}

void shared_close(SetControl* sc) {
    shared_commit(sc);
    if (!sc->shared_changed) return;
    sc->shared_changed = 0;
    int ok = dos_commit(sc->handle) == 0;
    for (IndexControl* ix = sc->index; ix; ix = ix->next)
        if (ix->handle >= 0 && dos_commit(ix->handle) != 0) ok = 0;
    if (!ok) report_set_error(DBE_RECORD_WRITE, sc->set_number);
}

int shared_mark_check(SetControl* sc) {
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_data_header(sc, header)) {
        report_set_error(DBE_HEADER_READ_SHORT, sc->set_number);
        return 0;
    }
    if (le16(header + DATA_CHANGE_MARK) == 0) return 1;
    report_set_damage(DBE_CORRUPT, sc->set_number);
    return 0;
}
