#include "db/set_open.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "db/change_mark.h"
#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_files.h"
#include "db/db_lock.h"
#include "db/db_state.h"
#include "db/file_names.h"
#include "db/set_definition.h"
#include "db/shared_write.h"
#include "platform/dos_files.h"

namespace {

int private_flag(const SetControl* sc) { return (sc->flags & SET_FLAG_PRIVATE) ? 1 : 0; }

int file_path(const SetControl* sc, int extension, char* out) {
    return db_set_file_path(out, DB_PATH_MAX + 1, sc->set_number, private_flag(sc), extension);
}

// Drops every level of set s from the stack (a completely closed set keeps
// none), freeing any buffer a level still saves.
void drop_levels(Database* db, int set_number) {
    OpenLevel** link = &db->levels;
    while (*link) {
        OpenLevel* level = *link;
        if (level->set_number == set_number) {
            *link = level->next;
            std::free(level->saved_buffer);
            delete level;
        } else {
            link = &level->next;
        }
    }
}

// Closes set s completely: index chain (with its final flush), data file,
// the files of a private set, the control block. Reports `code` against
// the file `extension` afterwards when it is nonzero.
void close_completely(SetControl* sc, int code, int extension) {
    Database* db = db_current();
    int set_number = sc->set_number;
    int priv = private_flag(sc);
    shared_close(sc);
    db_end_change(sc);
    if (sc->flags & SET_FLAG_INDEX_OPEN) {
        index_close_chain(sc->index);
        sc->flags &= static_cast<uint8_t>(~SET_FLAG_INDEX_OPEN);
    }
    sc->index = sc->dict_index;
    if (sc->flags & SET_FLAG_DATA_OPEN) {
        dos_close(sc->handle);
        sc->handle = -1;
        sc->flags &= static_cast<uint8_t>(~SET_FLAG_DATA_OPEN);
    }
    if (priv) {
        char path[DB_PATH_MAX + 1];
        if (file_path(sc, DB_EXT_DATA, path)) dos_delete(path);
        if (sc->key_count && file_path(sc, DB_EXT_INDEX, path)) dos_delete(path);
    }
    drop_levels(db, set_number);
    set_definition_free(sc);
    if (code) report_file_error(code, set_number, priv, extension);
}

// How opening a set's files failed: the code to report against the file
// of `extension` (0: reported already), and whether the set is damaged.
struct OpenFailure {
    int code = 0;
    int extension = DB_EXT_DATA;
    bool damaged = false;
};

// With the data file open: checks it and opens (or, in rebuild mode,
// creates) the index file. True, or false with *failure filled in.
bool check_and_open_index(SetControl* sc, OpenFailure* failure) {
    bool rebuilding = db_current()->rebuild_mode;
    // A set in rebuild mode is not checked here: the rebuild checks it.
    int code = rebuilding ? 0 : data_open_check(sc);
    if (code) {
        *failure = {code, DB_EXT_DATA, code == DBE_CORRUPT};  // 18 marks nothing by itself
        return false;
    }
    if (!sc->key_count) return true;
    char path[DB_PATH_MAX + 1];
    if (!file_path(sc, DB_EXT_INDEX, path)) {
        *failure = {DBE_FILE_NOT_FOUND, DB_EXT_INDEX, false};
        return false;
    }
    if (rebuilding) {
        if (db_begin_change(sc, 0) && index_create(sc->index, path, sc->sharing_mode, sc->set_number)) return true;
    } else {
        if (dos_get_attr(path) < 0) {
            *failure = {DBE_FILE_NOT_FOUND, DB_EXT_INDEX, true};
            return false;
        }
        if (index_open(sc->index, path, sc->sharing_mode, sc->set_number)) {
            // The repair compares the whole index with the records itself.
            if (db_current()->repairing || index_single_leaves_fit(sc->index, data_live_count(sc))) return true;
            index_close_chain(sc->index);  // reported as damaged
        }
    }
    *failure = {};  // the index layer has reported
    return false;
}

// Opens the data file and, for a set with keys, the index file (created
// afresh in rebuild mode). Returns 1, or 0 with the set closed.
int open_files(SetControl* sc) {
    char path[DB_PATH_MAX + 1];
    if (!file_path(sc, DB_EXT_DATA, path) || dos_get_attr(path) < 0) {
        // A set the dictionary defines has its files: one missing is damage.
        db_mark_corrupt();
        close_completely(sc, DBE_FILE_NOT_FOUND, DB_EXT_DATA);
        return 0;
    }
    sc->handle = db_file_open(path, sc->sharing_mode);
    if (sc->handle < 0) {
        close_completely(sc, DBE_FILE_OPEN, DB_EXT_DATA);
        return 0;
    }
    sc->flags |= SET_FLAG_DATA_OPEN;
    // Another program may be changing a shared set: its files are checked
    // and its index header is read under the shareable header lock.
    if (!db_header_lock(sc, 1)) {
        close_completely(sc, 0, DB_EXT_DATA);
        return 0;
    }
    OpenFailure failure;
    bool opened = check_and_open_index(sc, &failure);
    db_header_unlock(sc);
    if (!opened) {
        if (failure.damaged) db_mark_corrupt();
        close_completely(sc, failure.code, failure.extension);
        return 0;
    }
    if (sc->key_count) sc->flags |= SET_FLAG_INDEX_OPEN;
    return 1;
}

OpenLevel* find_level(Database* db, int set_number, OpenLevel*** link_out) {
    for (OpenLevel** link = &db->levels; *link; link = &(*link)->next) {
        if ((*link)->set_number == set_number) {
            *link_out = link;
            return *link;
        }
    }
    return nullptr;
}

void pop_level(Database* db, OpenLevel* level) {
    for (OpenLevel** link = &db->levels; *link; link = &(*link)->next) {
        if (*link == level) {
            *link = level->next;
            delete level;
            return;
        }
    }
}

// A further level of a loaded set: fresh buffer, no current record, key 0.
uint8_t* open_nested(SetControl* sc, OpenLevel* level) {
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(sc->record_length, 1));
    if (!buffer) {
        pop_level(db_current(), level);
        report_set_error(DBE_BUFFER_MEMORY, sc->set_number);
        return nullptr;
    }
    level->saved_buffer = sc->buffer;
    level->saved_position = sc->position;
    level->saved_key = sc->key_count ? index_current_key_number(sc->index) : -1;
    sc->buffer = buffer;
    sc->position = 0;
    if (sc->key_count) sc->index = index_select_key(sc->index, 0);
    return buffer;
}

}  // namespace

uint8_t* set_open(int set_number) {
    Database* db = db_for_set_number(set_number);
    if (!db) return nullptr;
    OpenLevel* level = new (std::nothrow) OpenLevel();
    if (!level) {
        report_set_error(DBE_BUFFER_MEMORY, set_number);
        return nullptr;
    }
    level->set_number = set_number;
    SetControl* sc = db->sets[set_number];
    bool nested = sc != nullptr;
    if (!nested) {
        // The first level: it joins the stack once the files are open, so
        // a failed open leaves no level behind.
        sc = set_definition_load(set_number);
        if (!sc || !open_files(sc)) {
            delete level;
            return nullptr;
        }
    }
    level->next = db->levels;
    db->levels = level;
    return nested ? open_nested(sc, level) : sc->buffer;
}

void set_close(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return;
    Database* db = db_current();
    OpenLevel** link = nullptr;
    OpenLevel* level = find_level(db, set_number, &link);
    if (!level || !level->saved_buffer) {
        close_completely(sc, 0, DB_EXT_DATA);
        return;
    }
    std::free(sc->buffer);
    sc->buffer = level->saved_buffer;
    sc->position = level->saved_position;
    if (level->saved_key >= 0) {
        sc->index = index_select_key(sc->index, level->saved_key);
        // Re-find the restored record's entry; with no current record the
        // index stays without a current entry, so a next step starts over.
        if (sc->position != 0 && db_header_lock(sc, 1)) {
            uint32_t position = sc->position;
            index_find(sc->index, sc->buffer, &position, -1);
            db_header_unlock(sc);
        }
    }
    *link = level->next;
    delete level;
}

uint8_t* set_create(int set_number) {
    SetControl* sc = set_definition_load(set_number);
    if (!sc) return nullptr;
    if (!db_begin_new_set(sc)) {
        close_completely(sc, 0, DB_EXT_DATA);
        return nullptr;
    }
    char path[DB_PATH_MAX + 1];
    sc->handle = file_path(sc, DB_EXT_DATA, path) ? db_file_create(path, sc->sharing_mode) : -1;
    if (sc->handle < 0) {
        close_completely(sc, DBE_FILE_CREATE, DB_EXT_DATA);
        return nullptr;
    }
    sc->flags |= SET_FLAG_DATA_OPEN;
    // The new set is marked as changing from its first byte on (not in
    // sharing mode, db/change_mark.h).
    uint8_t header[DATA_HEADER_SIZE] = {};
    bool marked = sc->sharing_mode <= 0;
    if (marked) put_le16(header + DATA_CHANGE_MARK, 1);
    if (dos_write(sc->handle, header, sizeof header) != static_cast<int32_t>(sizeof header) ||
        (marked && dos_commit(sc->handle) != 0)) {
        close_completely(sc, DBE_HEADER_WRITE, DB_EXT_DATA);
        return nullptr;
    }
    if (marked) db_set_marked(sc);
    if (sc->key_count) {
        if (!file_path(sc, DB_EXT_INDEX, path)) {
            close_completely(sc, DBE_FILE_CREATE, DB_EXT_INDEX);
            return nullptr;
        }
        if (!index_create(sc->index, path, sc->sharing_mode, sc->set_number)) {
            close_completely(sc, 0, DB_EXT_DATA);
            return nullptr;
        }
        sc->flags |= SET_FLAG_INDEX_OPEN;
    }
    return sc->buffer;
}

int set_is_open(int set_number) {
    if (!db_for_set_number(set_number)) return 0;
    return db_loaded_set(set_number) ? 1 : 0;
}
