// Line synchronisation over sets 5, 4, 7 and 6.
#include "docjobs/line_sync.h"

#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "docjobs/doc_progress.h"
#include "screen/window.h"
#include "shell/error_box.h"
#include "shell/suite_records.h"

namespace {

// Where a set keeps what synchronisation reads and changes.
struct SyncedSet {
    int set;
    int key;            // key on analysis number and module
    int module;
    int line;
    int name;           // shown while the record is rewritten
};

const SyncedSet kSynced[] = {
    {SET_CALLS, CALL_KEY_MODULE, CALL_MODULE, CALL_LINE, CALL_CALLED},
    {SET_FUNCTIONS, FUNC_KEY_MODULE, FUNC_MODULE, FUNC_LINE, FUNC_NAME},
    {SET_DEFINITIONS, DEF_KEY_MODULE, DEF_MODULE, DEF_LINE, DEF_FUNCTION},
    {SET_FUNCTION_DATA, EXT_KEY_MODULE, EXT_MODULE, EXT_LINE, EXT_FUNCTION},
};

bool same_module(const uint8_t* record, const SyncedSet& s, const char* module) {
    return memcmp(record + s.module, module, ANALYSIS_MODULE_SIZE) == 0;
}

void synchronise_set(const SyncedSet& s, const char* module, const SyncJob& job) {
    uint8_t* r = set_open(s.set);
    if (!r) return;
    set_select_key(s.set, s.key);
    rec_clear(s.set);
    memcpy(r + s.module, module, ANALYSIS_MODULE_SIZE);
    put_le32(r + REC_ANALYSIS, static_cast<uint32_t>(job.analysis));
    rec_set_position(s.set, 0);
    // The walk stops at the first record of another module or run: a later
    // run may follow the module's records directly in the key's order.
    for (int found = rec_find(s.set) > 0; found; found = rec_next(s.set)) {
        if (!same_module(r, s, module) || static_cast<int32_t>(le32(r + REC_ANALYSIS)) != job.analysis) break;
        int32_t line = static_cast<int32_t>(le32(r + s.line));
        put_le32(r + s.line, static_cast<uint32_t>(line + line_shift(job.table, line)));
        rec_update(s.set);
        doc_progress(SCREEN_SYNC_PROGRESS, true, "Synchronizing %s (#%d)", module, job.modules_begun,
                     reinterpret_cast<const char*>(r + s.name), ANALYSIS_NAME_SIZE);
    }
    set_close(s.set);
}

}  // namespace

void synchronise_module(const char* module, const SyncJob& job) {
    char padded[ANALYSIS_MODULE_SIZE] = {};
    memcpy(padded, module, strnlen(module, ANALYSIS_MODULE_SIZE));
    screen_open(SCREEN_SYNC_PROGRESS);
    // Stopping half way would leave some of the module's records at their
    // old lines while the source has moved on; the next run would put its
    // boxes in the wrong places. Esc ends the job once the module is done.
    doc_progress_hold_esc(true);
    for (const SyncedSet& s : kSynced) synchronise_set(s, padded, job);
    doc_progress_hold_esc(false);
    screen_close(SCREEN_SYNC_PROGRESS);
    if (doc_progress_esc_held()) job_exit_error();
}
