#include "db/change_mark.h"

#include <string>

#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_files.h"
#include "db/index_file.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"

namespace {

// Whether this run has marked the dictionary (Database::changes).
enum { CHANGES_UNSEEN = 0, CHANGES_MARKED_HERE = 1 };

int read_dictionary_header(const Database* db, uint8_t* header) {
    return dos_seek(db->dict_handle, 0, DOS_SEEK_SET) == 0 &&
           dos_read(db->dict_handle, header, DB_DICT_HEADER_SIZE) == DB_DICT_HEADER_SIZE;
}

// Before a change to set s: marks the dictionary "changing" once a run. A
// database that needs recovery (its flag read nonzero, or this run found
// damage) takes no change but the repair's: 18 is reported against the set.
// The repair keeps the flag as it is; it clears it itself. 1, or 0 after
// reporting.
int mark_dictionary(Database* db, int set_number) {
    if (db->repairing) return 1;
    if (db->changes == CHANGES_MARKED_HERE && !db->marked_corrupt) return 1;
    if (db->marked_corrupt || db_dictionary_flag(db) != DB_FLAG_CLEAN) {
        report_set_error(DBE_CORRUPT, set_number);
        return 0;
    }
    if (!db_write_dictionary_flag(db, DB_FLAG_CHANGING)) {
        report_error(DBE_HEADER_WRITE, (std::string(db->name) + ".DB").c_str());
        return 0;
    }
    db->changes = CHANGES_MARKED_HERE;
    return 1;
}

int read_header(const SetControl* sc, uint8_t* header) {
    return dos_seek(sc->handle, 0, DOS_SEEK_SET) == 0 &&
           dos_read(sc->handle, header, DATA_HEADER_SIZE) == DATA_HEADER_SIZE;
}

// Writes the set's mark into its header: 1, or 0 after reporting. A mark
// is committed to the disk, since it must be there before the changes it
// covers. A clear is not: it follows the commit of those changes, and a
// clear lost with the machine only costs a repair that was not needed (the
// data file's close hands it to the host right after).
int write_set_mark(SetControl* sc, uint8_t* header, uint16_t mark) {
    put_le16(header + DATA_CHANGE_MARK, mark);
    if (dos_seek(sc->handle, 0, DOS_SEEK_SET) != 0 ||
        dos_write(sc->handle, header, DATA_HEADER_SIZE) != DATA_HEADER_SIZE ||
        (mark != 0 && dos_commit(sc->handle) != 0)) {
        report_set_error(DBE_HEADER_WRITE_SHORT, sc->set_number);
        return 0;
    }
    return 1;
}

// Clears the dictionary's flag after the changes of the run are on the
// disk. As for a set's clear, no commit: the write is handed to the host at
// once (the dictionary stays open, and a program killed later must not
// leave its database looking unfinished), but a clear lost with the
// machine only costs a repair.
void clear_dictionary_flag(Database* db) {
    uint8_t header[DB_DICT_HEADER_SIZE];
    if (!read_dictionary_header(db, header)) return;
    put_le16(header + DB_DICT_CORRUPT_OFFSET, DB_FLAG_CLEAN);
    if (dos_seek(db->dict_handle, 0, DOS_SEEK_SET) == 0 &&
        dos_write(db->dict_handle, header, DB_DICT_HEADER_SIZE) == DB_DICT_HEADER_SIZE)
        dos_flush_buffers();
}

}  // namespace

int db_dictionary_flag(const Database* db) {
    uint8_t header[DB_DICT_HEADER_SIZE];
    if (!db || db->dict_handle < 0 || !read_dictionary_header(db, header)) return -1;
    return le16(header + DB_DICT_CORRUPT_OFFSET);
}

int db_write_dictionary_flag(Database* db, uint16_t flag) {
    uint8_t header[DB_DICT_HEADER_SIZE];
    if (!db || db->dict_handle < 0 || !read_dictionary_header(db, header)) return 0;
    put_le16(header + DB_DICT_CORRUPT_OFFSET, flag);
    return dos_seek(db->dict_handle, 0, DOS_SEEK_SET) == 0 &&
           dos_write(db->dict_handle, header, DB_DICT_HEADER_SIZE) == DB_DICT_HEADER_SIZE &&
           dos_commit(db->dict_handle) == 0;
}

int db_begin_change(SetControl* sc, int check_header) {
    Database* db = db_current();
    if (sc->change_marked || sc->sharing_mode > 0) return 1;
    if (!mark_dictionary(db, sc->set_number)) return 0;
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_header(sc, header)) {
        report_set_error(DBE_HEADER_READ_SHORT, sc->set_number);
        return 0;
    }
    int code = check_header ? data_header_check(sc, header, db_file_length(sc->handle)) : 0;
    if (code) {
        report_set_damage(code, sc->set_number);
        return 0;
    }
    if (!write_set_mark(sc, header, 1)) return 0;
    db_set_marked(sc);
    return 1;
}

void db_set_marked(SetControl* sc) {
    sc->change_marked = 1;
    ++db_current()->marked_sets;
}

int db_begin_new_set(SetControl* sc) {
    if (sc->sharing_mode > 0) return 1;
    return mark_dictionary(db_current(), sc->set_number);
}

void db_end_change(SetControl* sc) {
    if (!sc->change_marked || db_current()->marked_corrupt) return;
    if ((sc->flags & SET_FLAG_INDEX_OPEN) && !index_commit_chain(sc->index)) return;
    uint8_t header[DATA_HEADER_SIZE];
    if (dos_commit(sc->handle) != 0) {
        report_set_error(DBE_RECORD_WRITE, sc->set_number);
        return;
    }
    if (!read_header(sc, header)) {
        report_set_error(DBE_HEADER_READ_SHORT, sc->set_number);
        return;
    }
    if (!write_set_mark(sc, header, 0)) return;
    sc->change_marked = 0;
    Database* db = db_current();
    if (--db->marked_sets == 0) db_end_changes(db);
}

void db_mark_clean(Database* db) {
    db_write_dictionary_flag(db, DB_FLAG_CLEAN);
    db->marked_corrupt = 0;
    db->changes = CHANGES_UNSEEN;
}

void db_end_changes(Database* db) {
    if (db->changes != CHANGES_MARKED_HERE || db->marked_corrupt || db->marked_sets > 0) return;
    if (db_dictionary_flag(db) == DB_FLAG_CHANGING) clear_dictionary_flag(db);
    db->changes = CHANGES_UNSEEN;
}
