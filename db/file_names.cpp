/*
 * Composes the file names of a database's sets and joins them to its directory. db_set_file_path
 * takes name, user number and directory from the current database, lets db_file_name build the
 * name in a local buffer and has db_join_path write the result. Both check the size before they
 * write, so a return of 0 leaves the caller's buffer untouched.
 */
#include "db/file_names.h"

#include <cstdio>
#include <cstring>

#include "db/db_state.h"

namespace {

// Appends the extension of number x to out (which has room for 4 more).
void append_extension(char* out, int extension_number) {
    if (extension_number == DB_EXT_DATA) {
        std::strcat(out, ".DAT");
    } else if (extension_number == DB_EXT_INDEX) {
        std::strcat(out, ".IDX");
    } else {
        char ext[8];
        // Number 2 gives ".ID0" and 11 gives ".ID9".
        std::snprintf(ext, sizeof ext, ".ID%c", static_cast<char>('0' + (extension_number - 2) % 10));
        std::strcat(out, ext);
    }
}

}  // namespace

int db_file_name(char* out, size_t cap, const char* db_name, int set_number, int private_flag,
                 char user_letter, int extension_number) {
    char name[DB_FILE_NAME_MAX + 8] = {};
    // Cuts a longer database name to DB_NAME_MAX characters; null counts as empty.
    std::snprintf(name, DB_NAME_MAX + 1, "%s", db_name ? db_name : "");
    size_t n = std::strlen(name);
    if (set_number == DB_JOURNAL_SET || (set_number >= 0 && set_number < 50)) {
        name[n++] = static_cast<char>('0' + set_number / 10);
        name[n++] = static_cast<char>('0' + set_number % 10);
        if (private_flag) name[n++] = user_letter;
    } else if (set_number >= 50 && set_number < DB_MAX_SETS) {
        name[n++] = 'S';
        // Set 50 gives code 65, 'A'.
        name[n++] = static_cast<char>(set_number + 15);
    } else {
        return 0;
    }
    name[n] = '\0';
    // The upper limit keeps the work index digit unique: 12 would wrap to the same ".ID0" as 2.
    if (extension_number < 0 || extension_number > 11) return 0;
    append_extension(name, extension_number);
    if (std::strlen(name) + 1 > cap) return 0;
    std::memcpy(out, name, std::strlen(name) + 1);
    return 1;
}

int db_join_path(char* out, size_t cap, const char* directory, const char* name) {
    size_t dl = std::strlen(directory);
    // No separator follows a colon, since "C:" plus "\" would mean the root of the drive instead
    // of its current directory.
    bool sep = dl > 0 && directory[dl - 1] != ':' && directory[dl - 1] != '\\' && directory[dl - 1] != '/';
    size_t total = dl + (sep ? 1 : 0) + std::strlen(name);
    if (total + 1 > cap) return 0;
    std::snprintf(out, cap, "%s%s%s", directory, sep ? "\\" : "", name);
    return 1;
}

int db_set_file_path(char* out, size_t cap, int set_number, int private_flag, int extension_number) {
    Database* db = db_current();
    if (!db) return 0;
    char name[DB_FILE_NAME_MAX + 1];
    char letter = static_cast<char>(64 + db->user_number);
    if (!db_file_name(name, sizeof name, db->name, set_number, private_flag, letter, extension_number))
        return 0;
    return db_join_path(out, cap, db->directory, name);
}
