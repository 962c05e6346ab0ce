/*
 * Turns result codes into one-line messages and carries errors of the set operations to the error
 * hook. The reports for a set or an index work out which file is meant and hand it to one common
 * step, which marks the dictionary if the code calls for it, builds the file name and calls the
 * hook. The mark comes first because the installed hook does not return: it records the code as a
 * fact, formats the message and ends the program.
 */
#include "db/db_error.h"

#include <cstdio>
#include <cstring>

#include "db/change_mark.h"
#include "db/database.h"
#include "db/db_bytes.h"
#include "db/db_state.h"
#include "db/file_names.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/message_log.h"
#include "screen/error_hook.h"

namespace {

// Indexed directly by code, so the order must follow codes 0 to 20.
const char* const kMessages[21] = {
    "",
    "File not found",
    "File open failure",
    "File header read error",
    "File ID invalid",
    "File version invalid",
    "File create failure",
    "File header write error",
    "File read error",
    "File write error",
    "Insufficient memory",
    "Data type not defined",
    "Directory not found",
    "User number out of range",
    "Network software missing",
    "Database shared access denied",
    "Database exclusive access denied",
    "Database corrupt - access denied",
    "Database corrupt - recovery required",
    "Record currently in use by another user.",
    "Record has been deleted or changed.  Press any key to update display.",
};

// One byte per code 140..175: 1 = the code marks the dictionary corrupt.
constexpr int kMarkFirst = 140;
constexpr int kMarkLast = 175;
// Indexed by code minus 140: code 167 reads entry 27. A code outside 140 to 175 is turned away
// before the lookup.
const uint8_t kMarksCorrupt[kMarkLast - kMarkFirst + 1] = {
    // 140..149
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 150..159: 151..157
    0,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    0,
    0,
    // 160..169: 167
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    1,
    0,
    0,
    // 170..175
    0,
    0,
    0,
    0,
    0,
    0,
};

constexpr size_t kMessageMax = 58;
char g_message[kMessageMax + 1];

// The set whose index chain holds ix; the block's own set number (filled in
// once the file is created or opened) when no loaded set claims it.
int index_owner_set(const IndexControl* ix) {
    Database* db = db_current();
    for (int s = 0; db && s < DB_MAX_SETS; ++s) {
        const SetControl* sc = db->sets[s];
        if (!sc) continue;
        if (sc->dict_index == ix) return s;
        for (const IndexControl* p = sc->index; p; p = p->next)
            if (p == ix) return s;
    }
    return ix->header[IXH_SET];
}

}  // namespace

const char* db_error_text(int code) {
    // Code 170 lies outside the table, so it must be tested before the range check, which would
    // answer null.
    if (code == DBE_INDEX_FULL) return "Index file full";
    if (code < 0 || code > 20) return nullptr;
    return kMessages[code];
}

int db_error_marks_corrupt(int code) {
    if (code < kMarkFirst || code > kMarkLast) return 0;
    return kMarksCorrupt[code - kMarkFirst];
}

const char* db_format_error(int code, const char* file_name) {
    const char* text = db_error_text(code);
    if (text)
        std::snprintf(g_message, sizeof g_message, "%s: ", text);
    else
        std::snprintf(g_message, sizeof g_message, "ERROR %d: ", code);
    // Measured after the cut that snprintf makes: "File not found: " takes 16 characters and
    // leaves 42 for the name, while the text of code 20 fills all 58 and leaves no room for one.
    size_t used = std::strlen(g_message);
    if (file_name && used < kMessageMax) {
        size_t room = kMessageMax - used;
        size_t n = std::strlen(file_name);
        if (n > room) n = room;
        std::memcpy(g_message + used, file_name, n);
        g_message[used + n] = '\0';
    }
    return g_message;
}

void fatal_error(int code, const char* file_name) {
    static bool ending = false;
    // An error while closing ends the program at once.
    if (code == DBE_INDEX_FULL && !ending) {
        // Set before db_close, because a failure there can come back into this function through
        // the hook; the second entry then skips the close instead of repeating it.
        ending = true;
        db_close();
    }
    // The starting program learns the code from the fact, not the text.
    message_log_fact(FACT_DB_ERROR, code, file_name ? file_name : "");
    platform_fatal(code, db_format_error(code, file_name));
}

void db_mark_corrupt() {
    Database* db = db_current();
    if (!db) return;
    db->marked_corrupt = 1;
    // The mark must outlive the program that an error is about to end: it
    // is committed.
    db_write_dictionary_flag(db, DB_FLAG_CORRUPT);
}

void report_set_damage(int code, int set_number) {
    db_mark_corrupt();
    report_set_error(code, set_number);
}

void report_file_error(int code, int set_number, int private_flag, int extension_number) {
    if (db_error_marks_corrupt(code)) db_mark_corrupt();
    char name[DB_FILE_NAME_MAX + 1] = {};
    Database* db = db_current();
    if (db) {
        // User 1 gives 'A' and user 26 gives 'Z'. With no open database this step is left out and
        // the error is reported with an empty name.
        char letter = static_cast<char>(64 + db->user_number);
        if (!db_file_name(name, sizeof name, db->name, set_number, private_flag, letter, extension_number))
            name[0] = '\0';
    }
    report_error(code, name);
}

void report_set_error(int code, int set_number) {
    SetControl* sc = db_loaded_set(set_number);
    int private_flag = sc && (sc->flags & SET_FLAG_PRIVATE) ? 1 : 0;
    report_file_error(code, set_number, private_flag, DB_EXT_DATA);
}

void report_index_error(int code, const IndexControl* ix) {
    if (!ix) {
        report_file_error(code, 0, 0, DB_EXT_INDEX);
        return;
    }
    int set_number = index_owner_set(ix);
    int work = ix->work_number;
    // Work 0 gives extension 1, "IDX"; work 3 gives extension 4, "ID2", and counts as private.
    report_file_error(code, set_number, work != 0, work + DB_EXT_INDEX);
}
