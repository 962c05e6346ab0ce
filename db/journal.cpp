#include "db/journal.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_lock.h"
#include "db/file_names.h"
#include "db/navigation.h"
#include "db/set_open.h"
#include "db/shared_write.h"
#include "platform/dos_files.h"
#include "platform/dos_find.h"
#include "screen/error_hook.h"

namespace {

enum { HEAD_OPERATION = 0, HEAD_DONE = 2, HEAD_SET = 4, HEAD_POSITION = 6, HEAD_NOTE = 10 };

// The journal is named for set 99 with the user letter.
void report_journal(int code) { report_file_error(code, DB_JOURNAL_SET, 1, DB_EXT_DATA); }

int read_at(int handle, uint32_t offset, void* out, uint32_t count) {
    return dos_seek(handle, static_cast<int32_t>(offset), DOS_SEEK_SET) == static_cast<int32_t>(offset) &&
           dos_read(handle, out, count) == static_cast<int32_t>(count);
}

int write_at(int handle, uint32_t offset, const void* data, uint32_t count) {
    return dos_seek(handle, static_cast<int32_t>(offset), DOS_SEEK_SET) == static_cast<int32_t>(offset) &&
           dos_write(handle, data, count) == static_cast<int32_t>(count);
}

// The path of this user's journal: 1, or 0 when it does not fit.
int own_journal_path(char* out, size_t cap) {
    return db_set_file_path(out, cap, DB_JOURNAL_SET, 1, DB_EXT_DATA);
}

char user_letter(const Database* db) { return static_cast<char>(64 + db->user_number); }

void close_and_delete(Database* db) {
    if (db->journal_handle >= 0) dos_close(db->journal_handle);
    db->journal_handle = -1;
    char path[DB_PATH_MAX + 1];
    if (own_journal_path(path, sizeof path)) dos_delete(path);
    db->notes.clear();
    db->touched_count = 0;
}

void touch(Database* db, int set_number) {
    for (int i = 0; i < db->touched_count; ++i)
        if (db->touched[i] == set_number) return;
    if (db->touched_count < DB_MAX_SETS) db->touched[db->touched_count++] = static_cast<uint8_t>(set_number);
}

// One entry as read from the journal.
struct Entry {
    uint32_t start = 0;
    uint8_t head[JOURNAL_HEAD_SIZE] = {};
    int operation() const { return le16(head + HEAD_OPERATION); }
    int done() const { return le16(head + HEAD_DONE); }
    int set_number() const { return le16(head + HEAD_SET); }
    uint32_t position() const { return le32(head + HEAD_POSITION); }
    bool has_image() const { return operation() != JOURNAL_NOTE; }
};

// How a journal is gone through: the handle, the state's own rules for
// sets (recovery opens them), and what a failed step reports.
struct Walk {
    int handle = -1;
    bool recovering = false;
    std::vector<int> opened;  // sets that the recovery opened
};

// The set of an entry: loaded, or opened when recovering. Null after a
// report.
SetControl* entry_set(Walk& walk, const Entry& e) {
    int s = e.set_number();
    if (walk.recovering && s < DB_MAX_SETS && !db_loaded_set(s)) {
        if (!set_open(s)) return nullptr;
        walk.opened.push_back(s);
    }
    SetControl* sc = db_set_for_operation(s);
    if (sc && e.operation() >= JOURNAL_ADD && e.operation() <= JOURNAL_NOTE) return sc;
    if (sc) report_journal(DBE_RECORD_READ);  // not an operation: a damaged journal
    return nullptr;
}

// Reads the head at e->start, and the image into the set's buffer with
// the set's position set to the entry's. Null after a report.
SetControl* load_entry(Walk& walk, Entry* e) {
    if (!read_at(walk.handle, e->start, e->head, JOURNAL_HEAD_SIZE)) {
        report_journal(DBE_RECORD_READ);
        return nullptr;
    }
    SetControl* sc = entry_set(walk, *e);
    if (!sc || !e->has_image()) return sc;
    sc->position = e->position();
    if (!read_at(walk.handle, e->start + JOURNAL_HEAD_SIZE, sc->buffer, sc->record_length)) {
        report_journal(DBE_RECORD_READ);
        return nullptr;
    }
    return sc;
}

// Rewrites an entry's head with its done flag: 1, or 0 after a report.
// The set's data file reaches the disk first and the journal after, so
// that a done flag found after a crash stands for a change on the disk.
int mark_entry(Walk& walk, SetControl* sc, Entry* e, int done) {
    if (dos_commit(sc->handle) != 0) {
        report_set_error(DBE_RECORD_WRITE, sc->set_number);
        return 0;
    }
    put_le16(e->head + HEAD_DONE, static_cast<uint16_t>(done));
    if (dos_seek(walk.handle, static_cast<int32_t>(e->start), DOS_SEEK_SET) !=
        static_cast<int32_t>(e->start)) {
        report_journal(DBE_SEEK);
        return 0;
    }
    if (dos_write(walk.handle, e->head, JOURNAL_HEAD_SIZE) != JOURNAL_HEAD_SIZE ||
        dos_commit(walk.handle) != 0) {
        report_journal(DBE_RECORD_WRITE);
        return 0;
    }
    return 1;
}

// An update, both ways: keeps the image of the buffer aside, goes to the
// record, writes the image found there into the journal in place of the
// one kept, puts the kept image back and rewrites the record. 1 done, 0
// the record is gone or its update was refused, -1 after a report.
int swap_update(Walk& walk, SetControl* sc, const Entry& e) {
    uint8_t* kept = static_cast<uint8_t*>(std::malloc(sc->record_length));
    if (!kept) {
        report_set_error(DBE_BUFFER_MEMORY, sc->set_number);
        return -1;
    }
    std::memcpy(kept, sc->buffer, sc->record_length);
    int result = 0;
    if (rec_goto(sc->set_number, e.position())) {
        if (!write_at(walk.handle, e.start + JOURNAL_HEAD_SIZE, sc->buffer, sc->record_length)) {
            report_journal(DBE_RECORD_WRITE);
            result = -1;
        } else {
            std::memcpy(sc->buffer, kept, sc->record_length);
            result = rec_update(sc->set_number) ? 1 : 0;
        }
    }
    std::free(kept);
    return result;
}

// Goes to the entry's record and checks that it is the journaled one (all
// but the status word equal to the image kept aside): a slot that another
// record has taken meanwhile counts as gone. 1 there, 0 gone, -1 after a
// report.
int goto_journaled(SetControl* sc, const Entry& e) {
    uint8_t* image = static_cast<uint8_t*>(std::malloc(sc->record_length));
    if (!image) {
        report_set_error(DBE_BUFFER_MEMORY, sc->set_number);
        return -1;
    }
    std::memcpy(image, sc->buffer, sc->record_length);
    int there = rec_goto(sc->set_number, e.position()) &&
                std::memcmp(image + 2, sc->buffer + 2, sc->record_length - 2u) == 0;
    std::free(image);
    return there;
}

// Stores the set's new position into an entry's head (written with the
// done flag).
void keep_position(Entry* e, const SetControl* sc) { put_le32(e->head + HEAD_POSITION, sc->position); }

// ---- Commit -----------------------------------------------------------------

// Applies one loaded entry: TXN_APPLIED or the result that stops the
// commit.
int apply_entry(Walk& walk, SetControl* sc, Entry* e) {
    Database* db = db_current();
    switch (e->operation()) {
    case JOURNAL_ADD:
        if (!rec_add(sc->set_number)) return TXN_ADD_REFUSED;
        keep_position(e, sc);
        return TXN_APPLIED;
    case JOURNAL_DELETE: {
        int there = goto_journaled(sc, *e);
        if (there <= 0) return there < 0 ? TXN_FAILED : TXN_DELETE_GONE;
        rec_delete(sc->set_number);
        return TXN_APPLIED;
    }
    case JOURNAL_UPDATE: {
        int swapped = swap_update(walk, sc, *e);
        return swapped > 0 ? TXN_APPLIED : swapped == 0 ? TXN_UPDATE_GONE : TXN_FAILED;
    }
    default: {
        uint32_t note = le32(e->head + HEAD_NOTE);
        if (note >= 1 && note <= db->notes.size()) *db->notes[note - 1] = sc->position;
        return TXN_APPLIED;
    }
    }
}

int entry_size(const Entry& e, const SetControl* sc) {
    return JOURNAL_HEAD_SIZE + (e.has_image() ? sc->record_length : 0) + JOURNAL_TAIL_SIZE;
}

int apply_journal(Walk& walk) {
    // The whole journal is on the disk before the first change it makes.
    if (dos_commit(walk.handle) != 0) {
        report_journal(DBE_RECORD_WRITE);
        return TXN_FAILED;
    }
    int32_t end = dos_seek(walk.handle, 0, DOS_SEEK_END);
    for (Entry e; end > 0 && e.start < static_cast<uint32_t>(end);) {
        SetControl* sc = load_entry(walk, &e);
        if (!sc) return TXN_FAILED;
        int result = apply_entry(walk, sc, &e);
        if (result != TXN_APPLIED) return result;
        if (!mark_entry(walk, sc, &e, 1)) return TXN_FAILED;
        e.start += static_cast<uint32_t>(entry_size(e, sc));
    }
    return TXN_APPLIED;
}

// ---- Undo -------------------------------------------------------------------

// Takes back one applied, loaded entry: 1, or 0 when it cannot be.
int undo_entry(Walk& walk, SetControl* sc, Entry* e) {
    switch (e->operation()) {
    case JOURNAL_ADD:
        if (goto_journaled(sc, *e) <= 0) return 0;
        rec_delete(sc->set_number);
        return 1;
    case JOURNAL_DELETE:
        if (!rec_add(sc->set_number)) return 0;
        keep_position(e, sc);
        return 1;
    case JOURNAL_UPDATE: return swap_update(walk, sc, *e) > 0;
    default: return 1;
    }
}

// Reads the journal backwards and takes back every applied entry. 1 when
// complete; 0 after reporting 167 (or the read failure before it).
int undo_journal(Walk& walk) {
    int32_t cursor = dos_seek(walk.handle, 0, DOS_SEEK_END);
    bool stopped = cursor < 0;
    while (!stopped && cursor > 0) {
        uint8_t tail[JOURNAL_TAIL_SIZE];
        Entry e;
        if (cursor < JOURNAL_HEAD_SIZE + JOURNAL_TAIL_SIZE ||
            !read_at(walk.handle, static_cast<uint32_t>(cursor - JOURNAL_TAIL_SIZE), tail, sizeof tail) ||
            (e.start = le32(tail)) > static_cast<uint32_t>(cursor - JOURNAL_HEAD_SIZE - JOURNAL_TAIL_SIZE) ||
            !read_at(walk.handle, e.start, e.head, JOURNAL_HEAD_SIZE)) {
            report_journal(DBE_RECORD_READ);
            stopped = true;
            break;
        }
        cursor = static_cast<int32_t>(e.start);
        if (e.done() == 0) continue;
        SetControl* sc = load_entry(walk, &e);
        stopped = !sc || !undo_entry(walk, sc, &e) || !mark_entry(walk, sc, &e, 0);
    }
    if (!stopped) return 1;
    report_journal(DBE_UNDO_FAILED);
    return 0;
}

void close_opened(Walk& walk) {
    for (int s : walk.opened)
        if (db_loaded_set(s)) set_close(s);
    walk.opened.clear();
}

}  // namespace

void txn_begin() {
    Database* db = db_current();
    if (!db) {
        report_set_error(DBE_NO_DATABASE, DB_JOURNAL_SET);
        return;
    }
    char path[DB_PATH_MAX + 1];
    if (!own_journal_path(path, sizeof path) || db->journal_handle >= 0 || dos_get_attr(path) >= 0) {
        report_journal(DBE_JOURNAL_EXISTS);
        return;
    }
    int handle = dos_create(path, 0);
    if (handle < 0) {
        report_error(DBE_FILE_CREATE, path);
        return;
    }
    db->journal_handle = handle;
    db->touched_count = 0;
    db->notes.clear();
    db->transaction_state = TXN_JOURNALING;
}

int txn_state() {
    Database* db = db_current();
    return db ? db->transaction_state : static_cast<int>(TXN_NONE);
}

void txn_suspend() {
    Database* db = db_current();
    if (db && db->journal_handle >= 0) db->transaction_state = TXN_NONE;
}

void txn_resume() {
    Database* db = db_current();
    if (db && db->journal_handle >= 0) db->transaction_state = TXN_JOURNALING;
}

int txn_journal(SetControl* sc, int operation) {
    Database* db = db_current();
    int handle = db->journal_handle;
    int32_t start = dos_seek(handle, 0, DOS_SEEK_END);
    uint8_t head[JOURNAL_HEAD_SIZE] = {};
    put_le16(head + HEAD_OPERATION, static_cast<uint16_t>(operation));
    put_le16(head + HEAD_SET, sc->set_number);
    put_le32(head + HEAD_POSITION, sc->position);
    if (operation == JOURNAL_NOTE) put_le32(head + HEAD_NOTE, static_cast<uint32_t>(db->notes.size()));
    uint8_t tail[JOURNAL_TAIL_SIZE];
    put_le32(tail, static_cast<uint32_t>(start));
    bool written = start >= 0 && dos_write(handle, head, sizeof head) == JOURNAL_HEAD_SIZE &&
                   (operation == JOURNAL_NOTE ||
                    dos_write(handle, sc->buffer, sc->record_length) == sc->record_length) &&
                   dos_write(handle, tail, sizeof tail) == JOURNAL_TAIL_SIZE;
    if (!written) {
        report_journal(DBE_RECORD_WRITE);
        return 0;
    }
    if (db->access_mode > 0) touch(db, sc->set_number);
    return 1;
}

void txn_note_position(int set_number, uint32_t* variable) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc || db_current()->transaction_state <= 0) return;
    db_current()->notes.push_back(variable);
    txn_journal(sc, JOURNAL_NOTE);
}

int txn_commit() {
    Database* db = db_current();
    if (!db || db->journal_handle < 0) return TXN_APPLIED;
    bool shared = db->access_mode > 0;
    if (shared && (!shared_commit_all() || !db_lock_set(db->touched, db->touched_count))) {
        txn_abort();
        return TXN_FAILED;
    }
    db->transaction_state = TXN_COMMITTING;
    Walk walk;
    walk.handle = db->journal_handle;
    int result = apply_journal(walk);
    if (result != TXN_APPLIED) undo_journal(walk);
    if (shared) db_lock_set_clear();
    close_and_delete(db);
    db->transaction_state = TXN_NONE;
    return result;
}

void txn_abort() {
    Database* db = db_current();
    if (!db) return;
    close_and_delete(db);
    db->transaction_state = TXN_NONE;
}

int txn_recover() {
    Database* db = db_current();
    if (!db) return 0;
    char name[DB_FILE_NAME_MAX + 1], pattern[DB_PATH_MAX + 1];
    if (!db_file_name(name, sizeof name, db->name, DB_JOURNAL_SET, 1, '?', DB_EXT_DATA) ||
        !db_join_path(pattern, sizeof pattern, db->directory, name))
        return 0;
    // The names first: the undo changes the directory's files.
    std::vector<std::string> journals;
    std::vector<char> letters;
    size_t letter_at = std::strlen(db->name) + 2;
    DosFindData found;
    for (int r = find_first(pattern, 0, &found); r == 1; r = find_next(&found)) {
        char path[DB_PATH_MAX + 1];
        if (std::strlen(found.name) <= letter_at ||
            !db_join_path(path, sizeof path, db->directory, found.name))
            continue;
        journals.emplace_back(path);
        letters.push_back(found.name[letter_at]);
    }
    db->transaction_state = TXN_RECOVERING;
    int taken = 0;
    for (size_t i = 0; i < journals.size(); ++i) {
        const std::string& path = journals[i];
        // Another user's journal whose name is held belongs to a live
        // program sharing the database: not a crash's, and not ours to
        // undo. Ours (this program holds our name) is a crash's.
        bool own = letters[i] == user_letter(db);
        if (!own && !db_user_lock(letters[i])) continue;
        ++taken;
        Walk walk;
        walk.recovering = true;
        walk.handle = dos_open(path.c_str(), DOS_READ_WRITE);
        if (walk.handle < 0) {
            if (!own) db_user_unlock(letters[i]);
            report_error(DBE_FILE_OPEN, path.c_str());
            continue;
        }
        int undone = undo_journal(walk);
        close_opened(walk);
        dos_close(walk.handle);
        // A journal whose undo stopped stays for the repair, which mends
        // the sets first and then undoes it again; the repair removes it
        // in any case.
        if (undone || db->repairing) dos_delete(path.c_str());
        if (!own) db_user_unlock(letters[i]);
    }
    db->transaction_state = TXN_NONE;
    return taken;
}
