#include "search/search_job.h"

#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "platform/disk_buffer.h"
#include "platform/dos_files.h"
#include "platform/message_log.h"
#include "screen/date.h"
#include "screen/error_hook.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/window.h"
#include "search/job_progress.h"
#include "search/job_scan.h"
#include "search/job_summary.h"
#include "search/option_parser.h"
#include "search/output_writer.h"
#include "search/scan_ahead.h"
#include "shell/error_box.h"

namespace {

// The state of the one job a process runs.
SearchJob g_job;
IdentTable g_identifiers;
TextTable g_texts;
ErrorHook g_reporter = nullptr;  // the error hook the job found in place

// The error hook while the job runs: the progress screen is drawn to the
// last change before the error is reported as before.
void report_over_progress(int code, const char* detail) {
    progress_flush(&g_job);
    set_error_hook(g_reporter);
    report_error(code, detail);
    set_error_hook(report_over_progress);
}

// Opens the output set (`create`: creates it empty) with its files written
// through disk buffers; the record buffer, or nullptr as set_open gives it.
uint8_t* open_output(int set, bool create) {
    // A hit is a small record with its keys: written straight to the host,
    // each costs several small reads and writes of the set's files. Those
    // files get disk buffers (written back at the latest when the set is
    // closed or the program ends); files opened later, the sources, do not:
    // they are read in large blocks anyway. No child program runs during a
    // search that could look at the set meanwhile.
    DosBufferScope buffered(DISK_BUFFER_MAX_BLOCKS);
    return create ? set_create(set) : set_open(set);
}

// The result tag from the configuration record; 0 without one.
uint32_t read_result_tag() {
    uint32_t tag = 0;
    uint8_t* r = set_open(SET_CONFIG);
    if (!r) return 0;
    if (rec_first(SET_CONFIG)) tag = le32(r + CFG_RESULT_TAG);
    set_close(SET_CONFIG);
    return tag;
}

// Date and time of the search, and the place and area value that a new
// result makes stale.
void record_search_time(const SearchJob* job) {
    uint8_t* r = set_open(SET_CONFIG);
    if (!r) return;
    if (rec_first(SET_CONFIG)) {
        uint16_t day = static_cast<uint16_t>(today());
        uint16_t time = time_now();
        if (job->kind->replace) {
            put_le16(r + CFG_REPLACE_DATE, day);
            put_le16(r + CFG_REPLACE_TIME, time);
            put_le16(r + CFG_REPLACE_AREA, 0);
            put_le32(r + CFG_REPLACE_PLACE, 0);
        } else {
            put_le16(r + CFG_SEARCH_DATE, day);
            put_le16(r + CFG_SEARCH_TIME, time);
            put_le32(r + CFG_SEARCH_PLACE, 0);
            put_le16(r + CFG_SEARCH_AREA, 0);
        }
        rec_update(SET_CONFIG);
    }
    set_close(SET_CONFIG);
}

// The messages shown over the whole screen: the progress screen goes first.
bool removes_progress(int code) {
    switch (code) {
    case SEARCH_INVALID_DELIMITER:
    case SEARCH_LINE_TOO_LONG:
    case SEARCH_READ_ERROR:
        return false;
    default:
        return true;
    }
}

void show_status(SearchJob* job, const SearchStatus& status) {
    progress_flush(job);
    if (removes_progress(status.code)) screen_close(job->kind->progress_screen);
    search_message(status, error_line1, sizeof error_line1, error_line2, sizeof error_line2);
    // Where and why the search stopped, for the program that started it.
    message_log_fact(FACT_SEARCH_FILE, job->files, job->progress_name);
    message_log_fact(FACT_SEARCH_STOP, status.code, status.text);
    error_box();
}

// An option letter of the job (the parser hands over only the job's own
// letters): C case-blind, I follow includes, T no trimming, W no blank
// normalisation.
void take_option(SearchJob* job, int letter) {
    job->settings_version++;
    switch (letter) {
    case 'C': case 'c':
        if (job->ident_table) job->ident_table->case_option = true;
        if (job->text_table) job->text_table->case_option = true;
        job->reader.case_option = true;
        break;
    case 'I': case 'i': job->follow_includes = true; break;
    case 'T': case 't': job->reader.trim = false; break;
    case 'W': case 'w': job->reader.normalise = false; break;
    default: break;
    }
}

// While the first entry is empty the next argument is the list (a list
// of blanks only adds none, so the argument after it is read as the list
// again).
bool list_needed(const SearchJob* job) {
    if (job->kind->list == SearchList::texts) return job->text_table->entries[0].search_text[0] == 0;
    return job->ident_table->entries[0].search_form[0] == 0;
}

// Plain and qualified identifiers cannot be searched together: screen 111
// says so.
[[noreturn]] void refuse_mixed(SearchJob* job) {
    screen_close(job->kind->progress_screen);
    screen_open(SCREEN_MIXED_IDENTIFIERS);
    message_box_log(SCREEN_MIXED_IDENTIFIERS);
    alert_beep();
    key_wait(0, 0);
    job_exit_error();
}

// Reads the list from the argument, or from the file named after its "@".
void read_list(SearchJob* job, const char* arg) {
    job->settings_version++;
    SearchStatus status;
    const bool file = arg[0] == '@';
    if (job->kind->list == SearchList::texts) {
        TextTable* t = job->text_table;
        int rc = file ? text_list_from_file(t, arg + 1, &status) : text_list_from_arg(t, arg, &status);
        if (rc != SEARCH_OK) job_fail(job, status);
        return;
    }
    IdentTable* t = job->ident_table;
    int rc = file ? ident_list_from_file(t, arg + 1, &status) : ident_list_from_arg(t, arg, &status);
    if (rc != SEARCH_OK) job_fail(job, status);
    job->reader.qualified = t->qualified_mode > 0;
    // Lines that hold none of the forms are passed over word-free.
    reader_watch_clear(&job->reader);
    ident_watch(t, &job->reader);
    if (job->kind->mixing_check && ident_mixed(t)) refuse_mixed(job);
}

// Reads the arguments in order with the option parser: an unknown option
// ends the program with exit code 1 (the parser wrote its message); markers
// are skipped; while the list is needed an argument is read as the list;
// every later argument is a file argument, scanned at once. Returns 1 when
// a scan stopped the job, else 0.
int read_arguments(SearchJob* job, int argc, char** argv, ScanFileFn scan) {
    OptionParser parser;
    option_parser_reset(&parser);
    for (;;) {
        int c = next_option(&parser, argc, argv, job->kind->letters);
        if (c == OPTION_ERROR) job_exit_error();
        if (c != OPTION_END) {
            take_option(job, c);
            continue;
        }
        const char* arg = parser.result_arg;
        if (!arg) return 0;
        bool marker = false;
        for (const char* m : job->kind->markers)
            if (m && strncmp(arg, m, strlen(m)) == 0) marker = true;
        if (marker) continue;
        if (list_needed(job)) read_list(job, arg);
        else if (job_scan_argument(job, arg, scan) != 0) return 1;
    }
}

// The exit code the job ends with: for search and replace 2 when the first
// identifier occurred, else 0.
int exit_code(const SearchJob* job) {
    if (!job->kind->replace) return 0;
    const IdentTable* t = job->ident_table;
    return t && t->count > 0 && t->entries[0].occurrences >= 1 ? EXIT_SAR_FOUND : 0;
}

}  // namespace

int search_job_run(const SearchJobKind* kind, int argc, char** argv) {
    SearchJob* job = &g_job;
    // An error that ends the program shows over the progress screen as
    // drawn to the last change.
    g_reporter = get_error_hook();
    set_error_hook(report_over_progress);
    job->kind = kind;
    const bool identifiers = kind->list == SearchList::identifiers;
    if (identifiers) job->ident_table = &g_identifiers;
    else job->text_table = &g_texts;
    if (kind->replace) {
        job->reader.trim = false;
        job->reader.normalise = false;
    }
    if (kind->layout->result_tag >= 0) job->result_tag = read_result_tag();
    job->rec = open_output(kind->layout->set, kind->create_output);
    screen_open(kind->progress_screen);
    output_init(job);

    ScanFileFn scan = identifiers ? ident_scan_file : text_scan_file;
    int stopped = read_arguments(job, argc, argv, scan);
    if (!stopped && identifiers) stopped = job_scan_includes(job, scan);
    // A stopped scan may leave its file open; the summary follows either way.
    if (stopped) source_close(&job->file);
    progress_flush(job);
    write_summary(job, stopped != 0);

    scan_ahead_end();
    set_close(kind->layout->set);
    record_search_time(job);
    db_close();
    return exit_code(job);
}

void job_fail(SearchJob* job, const SearchStatus& status) {
    source_close(&job->file);
    show_status(job, status);
    job_exit_error();
}

void job_report(SearchJob* job, const SearchStatus& status) { show_status(job, status); }
