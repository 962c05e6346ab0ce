#include "db/database.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "db/change_mark.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_lock.h"
#include "db/db_state.h"
#include "db/fields.h"
#include "db/file_names.h"
#include "db/journal.h"
#include "db/set_open.h"
#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/dos_env.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"
#include "screen/value.h"

namespace {

Database* g_current = nullptr;

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Splits a database name into its directory (up to and including the last
// separator or the drive's ':') and its base name (upper case, cut to 8 and
// then to 5 characters, extension dropped).
void split_name(const char* name, std::string* directory, std::string* base) {
    std::string s = name ? name : "";
    size_t cut = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (is_separator(s[i]) || (i == 1 && s[i] == ':')) cut = i + 1;
    *directory = ascii_upper(s.substr(0, cut));
    if (directory->size() > DB_DIR_MAX) directory->resize(DB_DIR_MAX);
    std::string b = s.substr(cut);
    size_t dot = b.find('.');
    if (dot != std::string::npos) b.resize(dot);
    b = ascii_upper(b);
    if (b.size() > 8) b.resize(8);
    if (b.size() > DB_NAME_MAX) b.resize(DB_NAME_MAX);
    *base = b;
}

// Drive number (1..26) named at the start of a path, or the current drive.
int path_drive(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return ascii_upper(path[0]) - 'A' + 1;
    return drive_current();
}

std::string drive_root(int drive) { return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\"; }

// The full form of an existing directory ("C:\DATA", "C:\" for a root), as
// the system reports it after changing into it; the drive's current
// directory is restored afterwards. Returns 0, or 12 when the directory
// does not exist or the full form exceeds 66 characters.
int full_directory(const std::string& dir, std::string* out) {
    int drive = path_drive(dir);
    std::string saved;
    if (dos_get_cwd(drive, &saved) != 0) return DBE_NO_DIRECTORY;
    std::string target = dir;
    bool drive_only = target.size() == 2 && target[1] == ':';
    while (target.size() > 1 && is_separator(target.back()) && target[target.size() - 2] != ':')
        target.pop_back();
    if (!target.empty() && !drive_only) {
        int attr = dos_get_attr(target.c_str());
        if (attr < 0 || !(attr & DOS_ATTR_DIRECTORY)) {
            // A root ("C:\", "\") has no attributes of its own.
            bool root = (target.size() == 3 && target[1] == ':') || (target.size() == 1);
            if (!root) return DBE_NO_DIRECTORY;
        }
        if (dos_chdir(target.c_str()) != 0) return DBE_NO_DIRECTORY;
    }
    std::string cwd;
    int rc = dos_get_cwd(drive, &cwd);
    dos_chdir((drive_root(drive) + saved).c_str());
    if (rc != 0) return DBE_NO_DIRECTORY;
    std::string full = drive_root(drive) + ascii_upper(cwd);
    if (full.size() > 3 && is_separator(full.back())) full.pop_back();
    if (full.size() > DB_DIR_MAX) return DBE_NO_DIRECTORY;
    *out = full;
    return 0;
}

bool file_exists(const std::string& path) {
    int attr = dos_get_attr(path.c_str());
    return attr >= 0 && !(attr & DOS_ATTR_DIRECTORY);
}

std::string with_separator(std::string dir) {
    if (!dir.empty() && !is_separator(dir.back()) && dir.back() != ':') dir += '\\';
    return dir;
}

// Searches the dictionary file name: current directory, DBPATH entries,
// the program's directory. Returns 0 with the full directory, or 1.
int search_dictionary(const std::string& file, std::string* directory) {
    if (file_exists(file)) return full_directory("", directory) == 0 ? 0 : DBE_FILE_NOT_FOUND;
    std::string list = dos_getenv("DBPATH");
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = ascii_upper(list.substr(start, end - start));
        if (entry.size() > DB_DIR_MAX) entry.resize(DB_DIR_MAX);
        if (!entry.empty()) {
            entry = with_separator(entry);
            if (file_exists(entry + file) && full_directory(entry, directory) == 0) return 0;
        }
        start = end + 1;
    }
    std::string program = dos_program_path();
    size_t cut = program.find_last_of("\\/:");
    if (cut != std::string::npos) {
        std::string dir = program.substr(0, cut + 1);
        if (file_exists(dir + file) && full_directory(dir, directory) == 0) return 0;
    }
    return DBE_FILE_NOT_FOUND;
}

// Steps 5..7 up to the user number's range: opens and checks the
// dictionary. Returns 0 or a code; on a failure the dictionary is closed
// again.
int open_dictionary(Database* db, const std::string& path, uint16_t expected_version, uint16_t user_number,
                    bool* corrupt) {
    int handle = dos_open(path.c_str(), user_number ? 0x42 : DOS_READ_WRITE);
    if (handle < 0) return DBE_FILE_CREATE;
    uint8_t header[DB_DICT_HEADER_SIZE];
    int rc = 0;
    if (dos_read(handle, header, sizeof header) != static_cast<int32_t>(sizeof header))
        rc = DBE_HEADER_READ;
    else if (std::memcmp(header, DB_DICT_MAGIC, 6) != 0)
        rc = DBE_FILE_ID;
    else if (expected_version && le16(header + DB_DICT_VERSION_OFFSET) != expected_version)
        rc = DBE_FILE_VERSION;
    else if (user_number > 26)
        rc = DBE_USER_RANGE;
    if (rc) {
        dos_close(handle);
        return rc;
    }
    db->dict_handle = handle;
    db->user_number = user_number;
    *corrupt = le16(header + DB_DICT_CORRUPT_OFFSET) != 0;
    return 0;
}

// Step 7 for a user number (1..26): the network test (14) and the
// database lock, shareable when the access mode is 1 and the dictionary is
// sound, exclusive otherwise; refused: 17 for a corrupt dictionary, 16 for
// an access mode below 1, else 15. 0 when the lock is held. The current
// database, when it is this one opened before, would refuse its own
// reopening: it is closed first.
int take_database_lock(Database* db, int16_t access_mode, bool corrupt) {
    if (!db_network_present()) return DBE_NO_NETWORK;
    Database* current = g_current;
    if (current && current->user_number && std::strcmp(current->name, db->name) == 0 &&
        std::strcmp(current->directory, db->directory) == 0)
        db_close();
    if (db_lock_database(db, access_mode == 1 && !corrupt)) return 0;
    if (corrupt) return DBE_CORRUPT_DENIED;
    return access_mode < 1 ? DBE_EXCLUSIVE_DENIED : DBE_SHARED_DENIED;
}

bool g_recovery_failed = false;
void note_recovery_error(int, const char*) { g_recovery_failed = true; }

// Undoes the journals a crash left behind. db_open reports nothing: a
// journal that cannot be undone marks the database, which then needs the
// repair (the journal stays for it). False then, with the access mode 0.
bool recover_journals(Database* db) {
    g_recovery_failed = false;
    set_error_hook(note_recovery_error);
    txn_recover();
    set_error_hook(fatal_error);
    if (!g_recovery_failed) return true;
    db_mark_corrupt();
    db->access_mode = 0;
    return false;
}

}  // namespace

Database* db_current() { return g_current; }
void db_set_current(Database* db) { g_current = db; }

SetControl* db_loaded_set(int set_number) {
    if (!g_current || set_number < 0 || set_number >= DB_MAX_SETS) return nullptr;
    return g_current->sets[set_number];
}

Database* db_for_set_number(int set_number) {
    if (!g_current) {
        report_set_error(DBE_NO_DATABASE, set_number);
        return nullptr;
    }
    if (set_number < 0 || set_number >= DB_MAX_SETS) {
        report_set_error(DBE_SET_RANGE, set_number);
        return nullptr;
    }
    return g_current;
}

SetControl* db_set_for_operation(int set_number) {
    if (!db_for_set_number(set_number)) return nullptr;
    SetControl* sc = g_current->sets[set_number];
    if (!sc) report_set_error(DBE_SET_NOT_OPEN, set_number);
    return sc;
}

int db_open(const char* name, uint16_t expected_version, uint16_t user_number, int16_t access_mode) {
    Database* db = new (std::nothrow) Database();
    if (!db) return DBE_NO_MEMORY;
    std::string directory, base;
    split_name(name, &directory, &base);
    std::string file = base + ".DB";
    int rc = directory.empty() ? search_dictionary(file, &directory) : full_directory(directory, &directory);
    std::string path;
    if (rc == 0) {
        path = with_separator(directory) + file;
        if (!file_exists(path)) rc = DBE_FILE_NOT_FOUND;
    }
    bool corrupt = false;
    if (rc == 0) rc = open_dictionary(db, path, expected_version, user_number, &corrupt);
    if (rc) {
        delete db;
        return rc;
    }
    std::snprintf(db->directory, sizeof db->directory, "%s", directory.c_str());
    std::snprintf(db->name, sizeof db->name, "%s", base.c_str());
    if (user_number) {
        rc = take_database_lock(db, access_mode, corrupt);
        if (rc) {
            dos_close(db->dict_handle);
            delete db;
            return rc;
        }
    }
    db->access_mode = access_mode;
    if (g_current) db_close();
    set_field_resolver(field_address);
    set_error_hook(fatal_error);
    g_current = db;
    if (corrupt) {
        db->access_mode = 0;
        return DBE_CORRUPT;
    }
    if (!recover_journals(db)) return DBE_CORRUPT;
    return 0;
}

void db_close() {
    Database* db = g_current;
    if (!db) return;
    txn_abort();  // a transaction never committed leaves nothing
    for (int s = 0; s < DB_MAX_SETS; ++s)
        while (db->sets[s]) set_close(s);
    db_end_changes(db);
    while (db->levels) {  // levels of sets that failed half-way; none normally
        OpenLevel* next = db->levels->next;
        delete db->levels;
        db->levels = next;
    }
    if (db->user_number) db_unlock_database(db);
    if (db->dict_handle >= 0) dos_close(db->dict_handle);
    delete db;
    g_current = nullptr;
}
