// A module left by the user with its hot keys: Alt+X (leave the suite)
// ends it with 9, Alt+M (back to the menu) with 10, and Alt+C ends it
// with 9 after all data were reset. Each is the user's own way out, so
// zav ends quietly with status 0 after it; only the reset is told, since
// it took the results with it.
#pragma once
#include <cstdint>

#include "platform/process.h"

// The module's exit status when the user left it with its hot keys.
enum {
    MODULE_LEFT_SUITE = 9,  // Alt+X, and Alt+C after the reset
    MODULE_TO_MENU = 10,    // Alt+M
};

// Whether `status` is one of the two.
inline bool zav_leaving_status(int status) { return status == MODULE_LEFT_SUITE || status == MODULE_TO_MENU; }

// What the database holds before a module runs, to tell afterwards
// whether the module reset all data: the counters of the configuration
// record (the result tag of the searches, the number of the analysis),
// which only a reset takes back to 0, and the live records of sets 1 to
// 7, which no run of a module empties all at once but the reset. Set 8 is
// left out: every replace-search empties it.
struct ZavDataMark {
    bool read = false;  // the database could be read
    int32_t result_tag = 0;
    int32_t analysis = 0;
    uint32_t records = 0;
};

// The mark of the database of the data directory (opened and closed
// here); `read` false when it could not be opened.
ZavDataMark zav_data_mark();

// The mark of the database open now, for a command that has it open
// already. REQUIRES: the database open.
ZavDataMark zav_data_mark_here();

// Whether `end` is the user leaving the module (status 9 or 10, and no
// signal passed on or noted). After 9, when the data were reset since
// `before`, one line on standard error says so, naming `program`, and the
// viewer and editor get zav init's defaults (the reset gave them the
// suite's own, whose programs may not be here).
bool zav_user_left(const ProcessEnd& end, const ZavDataMark& before, const char* program);
