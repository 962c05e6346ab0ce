// init and show.
#include "programs/zav/data_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/db.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/places.h"
#include "programs/zav/record_print.h"
#include "programs/zav/signals.h"
#include "programs/zav/zav_say.h"

namespace {

// Parses a set number 0..63.
bool parse_set(const std::string& text, int* set) {
    // The two-character limit keeps atoi far from overflow, and the digit test refuses signs and
    // blanks. "07" gives 7; "64" passes here but fails the range test below, with *set already
    // written.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *set = std::atoi(text.c_str());
    return *set < 64;
}

}  // namespace

int zav_run_init(const ZavArgs&) {
    std::string message;
    const std::string& dir = zav_places().data_dir;
    if (zav_init(dir, &message)) return zav_fail(message);
    std::printf("zav: data reset in %s\n", dir.c_str());
    return ZAV_EXIT_OK;
}

int zav_run_show(const ZavArgs& args) {
    int set = 0;
    // Reads the first operand without checking the count, so the caller must have made sure there
    // is one.
    if (!parse_set(args.operands[0], &set)) {
        std::fprintf(stderr, "zav: show needs one set number from 0 to 63 (zav --help lists the commands)\n");
        return ZAV_EXIT_USAGE;
    }
    std::string message;
    if (zav_db_open(zav_places().data_dir, &message)) return zav_fail(message);
    // A set the dictionary does not define is reported by set_open; caught
    // here, it becomes a message of its own.
    zav_db_errors_catch(true);
    bool opened = set_open(set) != nullptr;
    // Has to come before catching is switched off, because that call clears the stored code and
    // message.
    int code = zav_db_errors_caught(&message);
    zav_db_errors_catch(false);
    if (!opened) {
        zav_db_close();
        if (code == DBE_SET_RANGE) return zav_fail("set " + std::to_string(set) + " is not defined in the dictionary ZAV.DB");
        return zav_fail(message);
    }
    // The opening was only a test of the number. Catching is off by now, so a database error
    // during the printing ends the process through the hook.
    set_close(set);
    zav_print_set(set, stdout);
    zav_db_close();
    std::fflush(stdout);
    // Checked after the flush, so the records already printed come out ahead of this notice.
    if (zav_signal_noted()) {
        std::fprintf(stderr, "zav: interrupted; not every record was printed\n");
        return ZAV_EXIT_INTERRUPTED;
    }
    return ZAV_EXIT_OK;
}
