// A module left with Alt+X, Alt+M or Alt+C.
#include "programs/zav/module_leave.h"

#include <cstdio>
#include <string>

#include "db/db.h"
#include "db/db_bytes.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/launch_defaults.h"
#include "programs/zav/places.h"
#include "programs/zav/signals.h"
#include "shell/suite_records.h"

namespace {

enum {
    FIRST_DATA_SET = 1,
    LAST_COUNTED_SET = 7,
};

// REQUIRES: the database open.
ZavDataMark read_mark() {
    ZavDataMark m;
    m.read = true;
    if (uint8_t* config = set_open(SET_CONFIG)) {
        if (rec_first(SET_CONFIG)) {
            m.result_tag = static_cast<int32_t>(le32(config + CFG_RESULT_TAG));
            m.analysis = static_cast<int32_t>(le32(config + CFG_ANALYSIS_NUMBER));
        }
        set_close(SET_CONFIG);
    }
    for (int set = FIRST_DATA_SET; set <= LAST_COUNTED_SET; ++set) {
        if (!set_open(set)) continue;
        m.records += set_record_count(set);
        set_close(set);
    }
    return m;
}

bool went_to_zero(int64_t before, int64_t after) { return before != 0 && after == 0; }

}  // namespace

ZavDataMark zav_data_mark() {
    std::string message;
    if (zav_db_open(zav_places().data_dir, &message)) return ZavDataMark{};
    ZavDataMark m = read_mark();
    zav_db_close();
    return m;
}

ZavDataMark zav_data_mark_here() { return read_mark(); }

bool zav_user_left(const ProcessEnd& end, const ZavDataMark& before, const char* program) {
    if (!zav_leaving_status(end.status)) return false;
    if (end.passed_on || zav_signal_noted()) return false;
    if (end.status != MODULE_LEFT_SUITE || !before.read) return true;
    std::string message;
    if (zav_db_open(zav_places().data_dir, &message)) return true;
    ZavDataMark after = read_mark();
    bool reset = went_to_zero(before.result_tag, after.result_tag) ||
                 went_to_zero(before.analysis, after.analysis) || went_to_zero(before.records, after.records);
    if (reset) zav_launch_defaults();
    zav_db_close();
    if (reset)
        std::fprintf(stderr,
                     "zav: all data were reset in %s (Alt+C): every result and analysis is gone, the "
                     "settings are the defaults again\n",
                     program);
    return true;
}
