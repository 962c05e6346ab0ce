// zav's database error hook.
#include "programs/zav/db_errors.h"

#include <cstdio>
#include <cstdlib>

#include "db/change_mark.h"
#include "db/db.h"
#include "db/db_state.h"
#include "programs/zav/command_line.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/places.h"
#include "programs/zav/zav_say.h"
#include "screen/error_hook.h"

namespace {

// While true, zav_hook stores an error and returns to the database code; while false, it reports
// the error and ends the process.
bool g_catching = false;
// 0 means that nothing has been caught since catching was last switched.
int g_caught = 0;
std::string g_caught_message;

void zav_hook(int code, const char* detail) {
    std::string text = zav_db_error_text(code, detail);
    if (g_catching) {
        // Only the first error is kept: if a second one follows before the caller looks, the code
        // and text still describe the first.
        if (!g_caught) {
            g_caught = code;
            g_caught_message = text;
        }
        return;
    }
    std::fflush(stdout);
    zav_say(text);
    // A full disk is explained first; read-only files are looked for only when the disk has room.
    if (!zav_full_disk_tell(zav_places().data_dir)) {
        std::string note = zav_data_write_problem(zav_places().data_dir);
        if (!note.empty()) zav_say(note);
    }
    std::fflush(stderr);
    std::exit(ZAV_EXIT_ERROR);
}

}  // namespace

void zav_db_errors_install() { set_error_hook(zav_hook); }

void zav_db_errors_remove() { set_error_hook(nullptr); }

// Switching either way clears what was caught, so a caller reads zav_db_errors_caught before it
// switches catching off.
void zav_db_errors_catch(bool catching) {
    g_catching = catching;
    g_caught = 0;
    g_caught_message.clear();
}

int zav_db_errors_caught(std::string* message) {
    if (message) *message = g_caught_message;
    return g_caught;
}

// A negative count means unknown and leaves the number out; 3 gives "the 3 earlier searches kept
// and this one fill it".
std::string zav_index_full_advice(int kept) {
    if (kept == 0) return "this run alone fills it: search fewer files at once";
    std::string earlier = kept == 1   ? "the earlier search kept"
                          : kept > 1 ? "the " + std::to_string(kept) + " earlier searches kept"
                                     : "the earlier searches kept";
    return earlier + " and this one fill it: the next search keeps fewer of them (run it again), or search fewer "
                     "files at once; zav init deletes all results";
}

std::string zav_db_error_text(int code, const char* file) {
    std::string text = db_format_error(code, file);
    // Damage found now has marked the database: the next command repairs it.
    bool marked = db_current() && db_dictionary_flag(db_current()) == DB_FLAG_CORRUPT;
    // The mark outranks the advice by code below: DBE_INDEX_FULL on a marked database gets the
    // repair text. The two corruption codes are exempt and go on to the switch.
    if (marked && code != DBE_CORRUPT && code != DBE_CORRUPT_DENIED)
        return text + " (the database is marked for repair: the next zav command repairs it, as zav repair does)";
    switch (code) {
    case DBE_CORRUPT:
    case DBE_CORRUPT_DENIED:
        return text + " (zav init makes a fresh database; it deletes all results)";
    case DBE_DICT_READ:
        return text + " (the dictionary cannot be read; zav init makes a fresh database)";
    case DBE_INDEX_FULL:
        // The number of kept searches is not known here, hence -1.
        return text + " (" + zav_index_full_advice(-1) + ")";
    default:
        return text;
    }
}
