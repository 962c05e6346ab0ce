// Line synchronisation: after the documentation job has rewritten a
// module, the stored line numbers of that module's records of the current
// analysis run are moved by the lines the job added before them.
#pragma once
#include <cstdint>

#include "docjobs/line_shift.h"

struct SyncJob {
    const LineShiftTable* table = nullptr;  // the module's shifts
    int32_t analysis = 0;                   // the current analysis number
    int modules_begun = 0;                  // shown as "(#N)"
};

// Adds line_shift(line) to the line field of every record of the current
// run and `module` (12 characters, NUL-padded) in sets 5, 4, 7 and 6, in
// this order, each walked by its key on analysis number and module in a
// level of its own, with screen 42 open and the progress line shown per
// record ("Synchronizing %s (#%d)", the record's name). Records of other
// runs or modules keep their lines. Esc (or a signal) meanwhile ends the
// program with exit code 1 after closing the database, once every record
// of the module has its new line: stopping half way would leave the
// records out of step with the source. Database errors go to the error
// hook.
void synchronise_module(const char* module, const SyncJob& job);
