#include "db/data_file.h"

#include <cstdlib>
#include <cstring>

#include "db/change_mark.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_files.h"
#include "db/db_lock.h"
#include "db/journal.h"
#include "db/record_check.h"
#include "db/shared_write.h"

namespace {

int32_t length_of(const SetControl* sc) { return db_file_length(sc->handle); }

// 1 when p names a slot that lies wholly inside a file of `length` bytes.
int slot_in_file(const SetControl* sc, uint32_t p, int32_t length) {
    if (p < DATA_HEADER_SIZE || length < 0) return 0;
    if ((p - DATA_HEADER_SIZE) % sc->record_length != 0) return 0;
    return static_cast<uint64_t>(p) + sc->record_length <= static_cast<uint64_t>(length);
}

int seek_to(const SetControl* sc, uint32_t p) {
    return p <= 0x7FFFFFFF &&
           dos_seek(sc->handle, static_cast<int32_t>(p), DOS_SEEK_SET) == static_cast<int32_t>(p);
}

int read_exact(const SetControl* sc, void* out, uint32_t count) {
    return dos_read(sc->handle, out, count) == static_cast<int32_t>(count);
}

int write_exact(const SetControl* sc, const void* data, uint32_t count) {
    return dos_write(sc->handle, data, count) == static_cast<int32_t>(count);
}

int read_header(const SetControl* sc, uint8_t* header) {
    return seek_to(sc, 0) && read_exact(sc, header, DATA_HEADER_SIZE);
}

int write_header(const SetControl* sc, const uint8_t* header) {
    return seek_to(sc, 0) && write_exact(sc, header, DATA_HEADER_SIZE);
}

// Commits the file in commit mode (every write forced to the disk): 1, or
// 0 when it failed. Shared changes reach the host with their section's
// commit (db/shared_write.h).
int commit_if_shared(const SetControl* sc) { return sc->sharing_mode >= 0 || dos_commit(sc->handle) == 0; }

// A change of a shared set goes in a change section, unless a lock set
// (the commit of a transaction) holds the set's header already.
bool in_section(const SetControl* sc) { return sc->sharing_mode > 0 && !db_current()->lock_set_flag; }

// The end of a change, whatever its outcome: the header lock released,
// or the shared change ended (its section committed when due).
void end_change(SetControl* sc) {
    if (in_section(sc))
        shared_change_end(sc);
    else
        db_header_unlock(sc);
}

// Ends the change and reports: every failure path of a change. A shared
// change reports first: when the report ends the program, nothing of the
// section reaches the host; when it returns, the section goes on as after
// any change, and a code that marks the database leaves the set marked
// for the repair (db/shared_write.h).
void fail(SetControl* sc, int code) {
    if (in_section(sc)) {
        report_set_error(code, sc->set_number);
        shared_change_end(sc);
        return;
    }
    db_header_unlock(sc);
    report_set_error(code, sc->set_number);
}

// Reads the status word of the slot at p: 1 with *status, else 0.
int read_status(const SetControl* sc, uint32_t p, uint16_t* status) {
    uint8_t word[2];
    if (!seek_to(sc, p) || !read_exact(sc, word, 2)) return 0;
    *status = le16(word);
    return 1;
}

// Takes the newest free slot for an add: checks the head's slot and
// returns the next link in *next_free. Returns 0 or an error code.
int take_free_slot(SetControl* sc, uint32_t head, uint32_t* next_free) {
    uint8_t slot[6];
    if (!seek_to(sc, head)) return DBE_SEEK;
    if (!read_exact(sc, slot, sizeof slot)) return DBE_RECORD_READ;
    if (le16(slot) != DATA_STATUS_FREE) return DBE_FREE_CHAIN;
    *next_free = le32(slot + DATA_FREE_LINK);
    return 0;
}

// Header lock and the first-change mark of a change, or the change
// section of a shared set: 1, or 0 after a report (nothing held).
int begin_change(SetControl* sc) {
    if (in_section(sc)) return shared_change_begin(sc);
    if (!db_header_lock(sc, 0)) return 0;
    if (db_begin_change(sc, 1)) return 1;
    db_header_unlock(sc);
    return 0;
}

}  // namespace

int data_header_check(const SetControl* sc, const uint8_t* header, int32_t length) {
    if (length < DATA_HEADER_SIZE) return DBE_HEADER_READ_SHORT;
    if ((length - DATA_HEADER_SIZE) % sc->record_length != 0) return DBE_RECORD_READ;
    uint32_t slots = static_cast<uint32_t>(length - DATA_HEADER_SIZE) / sc->record_length;
    uint32_t live = le32(header + DATA_LIVE_COUNT);
    uint32_t head = le32(header + DATA_FREE_HEAD);
    if (head != 0 && !slot_in_file(sc, head, length)) return DBE_FREE_CHAIN;
    // Live records and free slots fill the file: without a free slot every
    // slot is live, with one at least one is not.
    if (head == 0 ? live != slots : live >= slots) return DBE_HEADER_READ_SHORT;
    if (le16(header + DATA_CHANGE_MARK) != 0) return DBE_CORRUPT;
    return 0;
}

uint32_t data_live_count(SetControl* sc) {
    uint8_t header[DATA_HEADER_SIZE];
    return read_header(sc, header) ? le32(header + DATA_LIVE_COUNT) : 0;
}

int data_open_check(SetControl* sc) {
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_header(sc, header)) return DBE_HEADER_READ_SHORT;
    int32_t length = length_of(sc);
    uint32_t head = le32(header + DATA_FREE_HEAD);
    uint16_t status = 0;
    if (head && slot_in_file(sc, head, length) &&
        (!read_status(sc, head, &status) || status != DATA_STATUS_FREE))
        return DBE_FREE_CHAIN;
    return data_header_check(sc, header, length);
}

int rec_add(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (sc && db_current()->transaction_state > 0) return txn_journal(sc, JOURNAL_ADD);
    if (!sc || !begin_change(sc)) return 0;
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_header(sc, header)) {
        fail(sc, DBE_HEADER_READ_SHORT);
        return 0;
    }
    int32_t length = length_of(sc);
    uint32_t head = le32(header + DATA_FREE_HEAD);
    // A head that names no slot of this file is a damaged chain.
    if (head != 0 && !slot_in_file(sc, head, length)) {
        fail(sc, DBE_FREE_CHAIN);
        return 0;
    }
    if (length < DATA_HEADER_SIZE) {
        fail(sc, DBE_HEADER_READ_SHORT);
        return 0;
    }
    uint32_t position = head ? head : static_cast<uint32_t>(length);
    // The reused slot is checked before any key changes, so a damaged
    // chain leaves the index as it was.
    uint32_t next_free = 0;
    if (head) {
        int code = take_free_slot(sc, head, &next_free);
        if (code) {
            fail(sc, code);
            return 0;
        }
    }
    if (sc->key_count && !sc->keys_deferred) {
        int keys = index_insert_keys(sc->index, sc->buffer, position);
        if (keys != INDEX_KEYS_DONE) {
            // A duplicate is no error and is not reported; a failure the
            // index layer has reported. Either way the keys of this add
            // are gone again and the data file is untouched.
            end_change(sc);
            return 0;
        }
    }
    sc->position = position;
    if (!seek_to(sc, position)) {
        fail(sc, DBE_SEEK);
        return 0;
    }
    put_le16(sc->buffer, DATA_STATUS_LIVE);
    if (!write_exact(sc, sc->buffer, sc->record_length)) {
        fail(sc, DBE_RECORD_WRITE);
        return 0;
    }
    if (head) put_le32(header + DATA_FREE_HEAD, next_free);
    put_le32(header + DATA_LIVE_COUNT, le32(header + DATA_LIVE_COUNT) + 1);
    if (!write_header(sc, header)) {
        fail(sc, DBE_HEADER_WRITE_SHORT);
        return 0;
    }
    if (!commit_if_shared(sc)) {
        fail(sc, DBE_RECORD_WRITE);
        return 0;
    }
    end_change(sc);
    return 1;
}

void rec_delete(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (sc && db_current()->transaction_state > 0) {
        txn_journal(sc, JOURNAL_DELETE);
        return;
    }
    if (!sc || !begin_change(sc)) return;
    uint32_t position = sc->position;
    if (position == 0) {
        fail(sc, DBE_NO_CURRENT);
        return;
    }
    // The slot must be a live record of this file: deleting a free slot
    // again would make the chain loop.
    uint16_t status = 0;
    if (!slot_in_file(sc, position, length_of(sc))) {
        fail(sc, DBE_SEEK);
        return;
    }
    if (!read_status(sc, position, &status)) {
        fail(sc, DBE_RECORD_READ);
        return;
    }
    if (status == DATA_STATUS_FREE) {
        fail(sc, DBE_RECORD_DELETED);
        return;
    }
    if (sc->key_count && !index_delete_keys(sc->index, sc->buffer, position)) {
        fail(sc, DBE_NO_CURRENT);
        return;
    }
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_header(sc, header)) {
        fail(sc, DBE_HEADER_READ_SHORT);
        return;
    }
    uint8_t slot[6];
    put_le16(slot, DATA_STATUS_FREE);
    std::memcpy(slot + DATA_FREE_LINK, header + DATA_FREE_HEAD, 4);
    uint32_t live = le32(header + DATA_LIVE_COUNT);
    put_le32(header + DATA_FREE_HEAD, position);
    put_le32(header + DATA_LIVE_COUNT, live ? live - 1 : 0);
    if (!write_header(sc, header)) {
        fail(sc, DBE_HEADER_WRITE_SHORT);
        return;
    }
    if (!seek_to(sc, position) || !write_exact(sc, slot, sizeof slot) || !commit_if_shared(sc)) {
        fail(sc, DBE_RECORD_WRITE);
        return;
    }
    end_change(sc);
}

int rec_update(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (sc && db_current()->transaction_state > 0) return txn_journal(sc, JOURNAL_UPDATE);
    if (!sc || !begin_change(sc)) return 0;
    uint32_t position = sc->position;
    if (position == 0) {
        fail(sc, DBE_NO_CURRENT);
        return 0;
    }
    if (!slot_in_file(sc, position, length_of(sc)) || !seek_to(sc, position)) {
        fail(sc, DBE_SEEK);
        return 0;
    }
    uint8_t* stored = static_cast<uint8_t*>(std::malloc(sc->record_length));
    if (!stored) {
        fail(sc, DBE_BUFFER_MEMORY);
        return 0;
    }
    int code = 0;
    int result = 1;
    if (!read_exact(sc, stored, sc->record_length)) {
        code = DBE_RECORD_READ;
    } else if (le16(stored) == DATA_STATUS_FREE) {
        code = DBE_RECORD_DELETED;  // rewriting a free slot would break the chain
    } else if (sc->key_count) {
        if (std::memcmp(stored, sc->buffer, sc->record_length) == 0) {
            result = 2;  // unchanged: nothing to write
        } else if (!seek_to(sc, position)) {
            code = DBE_SEEK;
        } else {
            int keys = index_update_keys(sc->index, sc->buffer, position, stored);
            if (keys == INDEX_KEYS_NO_CURRENT) code = DBE_NO_CURRENT;
            if (keys == INDEX_KEYS_DUPLICATE || keys == INDEX_KEYS_FAILED) result = 0;
        }
    }
    std::free(stored);
    if (code) {
        fail(sc, code);
        return 0;
    }
    if (result != 1) {
        end_change(sc);
        return result == 2 ? 1 : 0;
    }
    put_le16(sc->buffer, DATA_STATUS_LIVE);
    if (!seek_to(sc, position) || !write_exact(sc, sc->buffer, sc->record_length) || !commit_if_shared(sc)) {
        fail(sc, DBE_RECORD_WRITE);
        return 0;
    }
    end_change(sc);
    return 1;
}

void rec_clear(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (sc) std::memset(sc->buffer, 0, sc->record_length);
}

uint32_t set_record_count(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc || !db_header_lock(sc, 1)) return 0;
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_header(sc, header)) {
        db_header_unlock(sc);
        report_set_error(DBE_HEADER_READ_SHORT, sc->set_number);
        return 0;
    }
    db_header_unlock(sc);
    return le32(header + DATA_LIVE_COUNT);
}

uint32_t rec_number(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc || sc->position < DATA_HEADER_SIZE) return 0;
    return (sc->position - DATA_HEADER_SIZE) / sc->record_length;
}

int data_read_step(SetControl* sc, int direction) {
    for (;;) {
        int32_t length = length_of(sc);
        int32_t p = static_cast<int32_t>(sc->position);
        if (p < DATA_HEADER_SIZE || length < 0 || p >= length) {
            sc->position = 0;
            return 0;
        }
        if (!seek_to(sc, sc->position)) {
            report_set_error(DBE_SEEK, sc->set_number);
            return -1;
        }
        if (!read_exact(sc, sc->buffer, sc->record_length)) {
            report_set_error(DBE_RECORD_READ, sc->set_number);
            return -1;
        }
        uint16_t status = le16(sc->buffer);
        if (status == DATA_STATUS_LIVE) {
            if (db_record_fits(sc->set_number, sc->buffer)) return 1;
            // A live record its set cannot hold: the slot is damaged.
            report_set_error(DBE_RECORD_READ, sc->set_number);
            return -1;
        }
        if (status != DATA_STATUS_FREE) {
            // Neither live nor free: the slot is damaged.
            report_set_error(DBE_RECORD_READ, sc->set_number);
            return -1;
        }
        if (direction == 0) {
            report_set_error(DBE_RECORD_DELETED, sc->set_number);
            return -1;
        }
        // Positions stay below 2 GB (seek offsets are signed), so this
        // cannot wrap into the file again.
        sc->position = static_cast<uint32_t>(p + direction * static_cast<int32_t>(sc->record_length));
    }
}

int data_move(SetControl* sc, int step) {
    int32_t length = length_of(sc);
    if (length < 0) length = 0;
    int32_t reclen = sc->record_length;
    int direction = 1;
    switch (step) {
    case 1: sc->position = DATA_HEADER_SIZE; break;
    case 2:
        if (sc->position > 0x7FFFFFFF) {
            sc->position = 0;
            return 0;
        }
        sc->position =
            sc->position ? sc->position + static_cast<uint32_t>(reclen) : uint32_t{DATA_HEADER_SIZE};
        break;
    case 3:
        sc->position = length - reclen < 0 ? 0 : static_cast<uint32_t>(length - reclen);
        direction = -1;
        break;
    case 4: {
        int64_t from = sc->position ? static_cast<int64_t>(sc->position) : length;
        sc->position = from - reclen < 0 ? 0 : static_cast<uint32_t>(from - reclen);
        direction = -1;
        break;
    }
    default: direction = 0; break;
    }
    return data_read_step(sc, direction);
}

int data_file_check(SetControl* sc, DataCheckRoutine check) {
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_header(sc, header)) {
        report_set_error(DBE_HEADER_READ_SHORT, sc->set_number);
        return 3;
    }
    int32_t length = length_of(sc);
    if (length < DATA_HEADER_SIZE || (length - DATA_HEADER_SIZE) % sc->record_length != 0) return 1;
    uint32_t slots = static_cast<uint32_t>(length - DATA_HEADER_SIZE) / sc->record_length;
    uint32_t live = le32(header + DATA_LIVE_COUNT);
    uint32_t free_count = 0;
    for (uint32_t link = le32(header + DATA_FREE_HEAD); link != 0;) {
        if (!slot_in_file(sc, link, length) || !seek_to(sc, link)) return 2;
        uint8_t slot[6];
        if (!read_exact(sc, slot, sizeof slot)) return 3;
        if (le16(slot) != DATA_STATUS_FREE) return 4;
        // A chain longer than the file has slots can only be a loop.
        if (++free_count > slots) return 5;
        link = le32(slot + DATA_FREE_LINK);
    }
    if (static_cast<uint64_t>(live) + free_count > slots) return 5;
    if (live + free_count < slots) live = slots - free_count;
    if (check && check(live, free_count, sc->key_count)) return 7;
    return 0;
}
