// The documentation job: the walk over set 7 and the copy of each module.
#include "docjobs/doc_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "docjobs/doc_box.h"
#include "docjobs/doc_module.h"
#include "docjobs/doc_progress.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/value.h"
#include "screen/window.h"
#include "shell/backup_names.h"
#include "shell/error_box.h"
#include "shell/suite_files.h"

namespace {

DocJob job;

const char* field(const uint8_t* r, int offset) { return reinterpret_cast<const char*>(r + offset); }
int32_t int_at(const uint8_t* r, int offset) { return static_cast<int32_t>(le32(r + offset)); }

// Writes the held lines of an unfinished old block as they were read: a
// begin marker without its end marker before the function is no box of
// ours (a stray marker, a box cut by hand), and its lines are the user's.
void release_held() {
    bool crlf = job.crlf;
    for (const auto& [text, line_crlf] : job.held) {
        job.crlf = line_crlf;
        module_write(&job, text);
    }
    job.crlf = crlf;
    job.held.clear();
    job.in_old_block = false;
}

// Copies source lines to ZAV.HDR while the next line is below `line`,
// leaving out the lines of old boxes (each taken off the entry's count).
// An old box runs from a line with the begin marker to the next line with
// the end marker, both before the function's line.
void copy_before(int32_t line) {
    while (job.next_line < line) {
        std::string_view text;
        if (!module_read_line(&job, &text)) break;
        // The markers are looked for in the line as a text (up to a zero
        // byte in it).
        if (strstr(text.data(), kDocBegin)) {
            release_held();
            job.in_old_block = true;
        }
        if (!job.in_old_block) {
            module_write(&job, text);
            continue;
        }
        job.held.emplace_back(std::string(text), job.crlf);
        if (strstr(text.data(), kDocEnd)) {
            for (size_t i = 0; i < job.held.size(); ++i) shift_entry_add(&job.table, -1);
            job.held.clear();
            job.in_old_block = false;
        }
    }
    release_held();
}

void put_box_line(const std::string& line) {
    module_write(&job, line);
    shift_entry_add(&job.table, 1);
}

// The callers of `name` from set 5 by key 1, whatever their run or module.
void write_callers(const char* name) {
    uint8_t* calls = set_buffer(SET_CALLS);
    rec_set_position(SET_CALLS, 0);
    memcpy(calls + CALL_CALLED, name, ANALYSIS_NAME_SIZE);
    int written = 0;
    if (rec_find(SET_CALLS) >= 2) {
        do {
            if (memcmp(calls + CALL_CALLED, name, ANALYSIS_NAME_SIZE) != 0) break;
            char module[ANALYSIS_MODULE_SIZE + 1] = {}, caller[ANALYSIS_NAME_SIZE + 1] = {};
            memcpy(module, calls + CALL_MODULE, ANALYSIS_MODULE_SIZE);
            memcpy(caller, calls + CALL_CALLER, ANALYSIS_NAME_SIZE);
            put_box_line(box_caller_line(job.style, module, caller));
            ++written;
        } while (rec_next(SET_CALLS));
    }
    if (written == 0) put_box_line(box_no_caller_line(job.style));
}

// The new box of the set 7 record `def`, and its entry of the table.
void write_block(const uint8_t* def) {
    doc_progress(SCREEN_DOC_PROGRESS, job.progress_open, "Updating %s (#%d)", job.module, job.modules_begun,
                 field(def, DEF_FUNCTION), ANALYSIS_NAME_SIZE);
    char name[ANALYSIS_NAME_SIZE + 1] = {};
    memcpy(name, def + DEF_FUNCTION, ANALYSIS_NAME_SIZE);
    for (int i = 0; i < BOX_HEAD_LINES; ++i) put_box_line(box_head_line(job.style, i, name));
    write_callers(field(def, DEF_FUNCTION));
    for (int i = 0; i < BOX_CLOSE_LINES; ++i) put_box_line(box_close_line(job.style, i));
    shift_entry_record(&job.table, int_at(def, DEF_LINE));
}

// One record of the walk. 0, or 1 when the module it begins could not be
// opened (message shown).
int take_definition(const uint8_t* def) {
    if (memcmp(def + DEF_MODULE, job.module, ANALYSIS_MODULE_SIZE) != 0) {
        job.modules_begun++;
        if (job.module[0] && module_finish(&job) != 0) return 1;
        if (module_begin(&job, def) != 0) return 1;
    }
    shift_entry_start(&job.table);
    copy_before(int_at(def, DEF_LINE));
    if (job.style == DOC_STYLE_BLOCK || job.style == DOC_STYLE_LINES) write_block(def);
    else shift_entry_record(&job.table, int_at(def, DEF_LINE));
    return 0;
}

// The backups of the run's modules, from one walk of set 7 by key 2 before
// any is rewritten: a module begins where the walk meets a new module
// name, as in walk_definitions.
void plan_backups(uint8_t* defs) {
    std::vector<std::string> sources;
    char module[ANALYSIS_MODULE_SIZE] = {};
    for (int ok = rec_first(SET_DEFINITIONS); ok; ok = rec_next(SET_DEFINITIONS)) {
        int32_t run = int_at(defs, REC_ANALYSIS);
        if (run < job.analysis) continue;
        if (run > job.analysis) break;
        if (!sources.empty() && memcmp(defs + DEF_MODULE, module, sizeof module) == 0) continue;
        memcpy(module, defs + DEF_MODULE, sizeof module);
        sources.push_back(module_source(defs));
    }
    std::vector<std::string> names = run_backup_names(sources, job.backup_ext);
    for (size_t i = 0; i < names.size(); ++i) job.backups.emplace(sources[i], names[i]);
}

// Walks set 7 by key 2 over the records of the current run. 0, or 1 after
// a failure (message shown).
int walk_definitions(uint8_t* defs) {
    for (int ok = rec_first(SET_DEFINITIONS); ok; ok = rec_next(SET_DEFINITIONS)) {
        int32_t run = int_at(defs, REC_ANALYSIS);
        if (run < job.analysis) continue;
        if (run > job.analysis) break;
        if (take_definition(defs) != 0) return 1;
    }
    return 0;
}

void show_summary() {
    if (!screen_open(SCREEN_DOC_SUMMARY)) return;
    form_show(SCREEN_DOC_SUMMARY);
    key_wait(0, 0);
    screen_close(SCREEN_DOC_SUMMARY);
}

}  // namespace

int write_function_headers(int argc, char** argv) {
    if (argc < 4) {
        error_set("", "No documentation style given.");
        error_box_exit();
    }
    job = DocJob{};
    job.style = static_cast<unsigned char>(argv[3][0]);
    module_job_start(&job);
    set_open(SET_CALLS);
    uint8_t* defs = set_open(SET_DEFINITIONS);
    uint8_t* config = set_open(SET_CONFIG);
    if (!defs || !config || !rec_first(SET_CONFIG)) {
        db_close();
        return EXIT_DOC_FAILED;
    }
    job.analysis = int_at(config, CFG_ANALYSIS_NUMBER);
    memcpy(job.backup_ext, config + CFG_DOC_BACKUP_EXT, 3);
    value_area_set(AREA_BACKUP_EXT, job.backup_ext, sizeof job.backup_ext);
    value_area_set(AREA_PROGRESS_LINES, &job.lines_read, sizeof job.lines_read);
    set_select_key(SET_DEFINITIONS, DEF_KEY_WALK);
    set_select_key(SET_CALLS, CALL_KEY_CALLED);
    if (job.style != DOC_STYLE_QUIET) job.progress_open = screen_open(SCREEN_DOC_PROGRESS) != nullptr;

    plan_backups(defs);
    int rc = walk_definitions(defs);
    if (rc == 0 && job.module[0]) module_copy_rest(&job);
    if (job.progress_open) screen_close(SCREEN_DOC_PROGRESS);
    job.progress_open = false;
    if (rc == 0 && job.module[0]) rc = module_finish(&job);
    if (rc != 0) {
        db_close();
        return EXIT_DOC_FAILED;
    }
    show_summary();
    close_suite();
    return 0;
}
