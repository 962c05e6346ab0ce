// A module left with Alt+X, Alt+M or Alt+C.
#include "programs/zav/module_leave.h"

#include <cstdio>
#include <string>

#include "platform/message_log.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/launch_defaults.h"
#include "programs/zav/places.h"
#include "programs/zav/signals.h"

// Decides whether a module's end was the user's own way out, and after a data reset puts the
// launch defaults back and says what was lost. A signal, passed on or noted, rules it out.
bool zav_user_left(const ModuleOutcome& out, const char* program) {
    if (zav_module_ended(out) != MODULE_ENDED_LEFT) return false;
    if (out.end.passed_on || zav_signal_noted()) return false;
    if (!zav_module_fact(out, FACT_DATA_RESET)) return true;
    std::string message;
    // The reset is reported even when the database cannot be opened here.
    if (zav_db_open(zav_places().data_dir, &message) == 0) {
        zav_launch_defaults();
        zav_db_close();
    }
    std::fprintf(stderr,
                 "zav: all data were reset in %s (Alt+C): every result and analysis is gone, the "
                 "settings are the defaults again\n",
                 program);
    return true;
}
