/*
 * Keeps the latest installed check of each set in one process-wide table.
 */
#include "db/record_check.h"

#include "db/db_state.h"

namespace {

RecordCheck g_checks[DB_MAX_SETS] = {};

}  // namespace

void db_set_record_check(int set_number, RecordCheck check) {
    if (set_number >= 0 && set_number < DB_MAX_SETS) g_checks[set_number] = check;
}

RecordCheck db_record_check(int set_number) {
    // A number out of range gives nullptr, which db_record_fits takes as a pass.
    return set_number >= 0 && set_number < DB_MAX_SETS ? g_checks[set_number] : nullptr;
}
