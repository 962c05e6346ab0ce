/*
 * Moves through a set and fills its record buffer, using the index when the set has keys and the
 * data file alone when it has none. The plain moves share move(), which runs the index step and
 * the record read under one header lock. Index steps work on a local position, and read_positioned
 * stores it in the set only after checking it against the data file. rec_find ends in the same
 * read, while rec_goto goes the other way: it reads a given position first and then looks up the
 * record's key in the index.
 */
#include "db/navigation.h"

#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_lock.h"
#include "db/db_state.h"
#include "db/record_check.h"
#include "platform/dos_files.h"

namespace {

enum { MOVE_CURRENT = 0, MOVE_FIRST = 1, MOVE_NEXT = 2, MOVE_LAST = 3, MOVE_PREVIOUS = 4 };

// Reads the record the index has just positioned on (direction 0). A
// position that names no slot of the data file comes from a damaged index
// (151); a record whose key differs from the entry's is reported as a
// damaged index.
int read_positioned(SetControl* sc, uint32_t position) {
    int32_t length = dos_seek(sc->handle, 0, DOS_SEEK_END);
    // The first test also keeps the unsigned subtraction from wrapping, and the 64-bit sum cannot
    // overflow. The whole slot must lie inside the file: with 100-byte records, a position 50
    // bytes before the end is refused.
    if (position < DATA_HEADER_SIZE || (position - DATA_HEADER_SIZE) % sc->record_length != 0 || length < 0 ||
        static_cast<uint64_t>(position) + sc->record_length > static_cast<uint64_t>(length)) {
        report_set_error(DBE_SEEK, sc->set_number);
        return 0;
    }
    sc->position = position;
    if (data_read_step(sc, 0) <= 0) return 0;
    // The record must carry the key of the entry that led to it: a record
    // overwritten in a key field, or an entry that leads to another
    // record, is damage, not a result.
    return index_current_matches(sc->index, sc->buffer);
}

int key_order_move(SetControl* sc, int move) {
    uint32_t position = sc->position;
    int found = 0;
    switch (move) {
    case MOVE_FIRST: found = index_first(sc->index, &position); break;
    case MOVE_NEXT: found = index_next(sc->index, &position); break;
    case MOVE_LAST: found = index_last(sc->index, &position); break;
    case MOVE_PREVIOUS: found = index_previous(sc->index, &position); break;
    default: found = index_current(sc->index, &position); break;
    }
    if (!found) return 0;
    return read_positioned(sc, position);
}

int move(int set_number, int how) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc || !db_header_lock(sc, 1)) return 0;
    // Both branches give 0 or a positive result; a data_move result of zero or below becomes 0.
    int result = sc->key_count ? key_order_move(sc, how) : data_move(sc, how) > 0;
    db_header_unlock(sc);
    return result;
}

}  // namespace

int rec_first(int set_number) { return move(set_number, MOVE_FIRST); }
int rec_next(int set_number) { return move(set_number, MOVE_NEXT); }
int rec_prev(int set_number) { return move(set_number, MOVE_PREVIOUS); }
int rec_last(int set_number) { return move(set_number, MOVE_LAST); }
int rec_reread(int set_number) { return move(set_number, MOVE_CURRENT); }

int rec_find(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return 0;
    // move() takes the header lock itself, so this call comes before the lock below.
    if (!sc->key_count) return move(set_number, MOVE_CURRENT);
    if (!db_header_lock(sc, 1)) return 0;
    uint32_t position = sc->position;
    int found = index_find(sc->index, sc->buffer, &position, +1);
    // A find code of 1 to 3 is passed on only when the record was read and carries the entry's
    // key; otherwise the caller gets 0.
    int result = found && read_positioned(sc, position) ? found : 0;
    db_header_unlock(sc);
    return result;
}

int rec_goto(int set_number, uint32_t position) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc || !db_header_lock(sc, 1)) return 0;
    int32_t length = dos_seek(sc->handle, 0, DOS_SEEK_END);
    // Only the start of the slot is compared with the length, so a slot cut short by the end of
    // the file passes here and is caught by the byte count of the read.
    bool valid = position >= 16 && length >= 0 && position < static_cast<uint32_t>(length) &&
                 (position - 16) % sc->record_length == 0;
    // Measuring the length left the handle at the end of the file, so it has to be put on the slot
    // before reading.
    if (!valid || dos_seek(sc->handle, static_cast<int32_t>(position), DOS_SEEK_SET) !=
                      static_cast<int32_t>(position)) {
        db_header_unlock(sc);
        report_set_error(DBE_SEEK, set_number);
        return 0;
    }
    sc->position = position;
    if (dos_read(sc->handle, sc->buffer, sc->record_length) != sc->record_length) {
        db_header_unlock(sc);
        report_set_error(DBE_RECORD_READ, set_number);
        return 0;
    }
    uint16_t status = le16(sc->buffer);
    if (status == DATA_STATUS_FREE) {
        db_header_unlock(sc);
        return 0;
    }
    if (status != DATA_STATUS_LIVE || !db_record_fits(set_number, sc->buffer)) {  // damaged
        db_header_unlock(sc);
        report_set_error(DBE_RECORD_READ, set_number);
        return 0;
    }
    if (sc->key_count) {
        uint32_t found_at = position;
        // A result of 1 means the search stopped at a greater key and 0 that it found nothing, so
        // the index has no entry for this record's key. The search works on found_at, which leaves
        // sc->position at the position asked for.
        if (index_find(sc->index, sc->buffer, &found_at, +1) < 2) {
            db_header_unlock(sc);
            report_set_error(DBE_SEEK, set_number);
            return 0;
        }
    }
    db_header_unlock(sc);
    return 1;
}

int rec_lock(int set_number, int16_t wait) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return 0;
    // The record lock comes first: when it is refused, the buffer and the position are still as
    // they were.
    if (db_record_lock(set_number, sc->position, wait) != 0) return 1;
    if (!db_header_lock(sc, 1)) return 0;
    if (sc->key_count) {
        uint32_t position = sc->position;
        if (!index_current(sc->index, &position)) {
            db_header_unlock(sc);
            return 2;
        }
        sc->position = position;
    }
    // Reading after the lock is granted brings in changes written before it was held.
    int read = data_read_step(sc, 0);
    db_header_unlock(sc);
    if (read == 0) report_set_error(DBE_RECORD_READ, set_number);
    return 0;
}

void rec_unlock(int set_number) {
    if (db_set_for_operation(set_number)) db_record_unlock(set_number);
}
