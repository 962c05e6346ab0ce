/*
 * Runs the text search from its arguments to its closing summary and supplies the callbacks that
 * the shared argument walk calls: options, text list, then one scan per file. They all work on one
 * static job and its text table. A scan matches line by line and holds each hit back until the
 * next line has been read.
 */
#include "search/job_text.h"

#include "db/db.h"
#include "screen/keyboard.h"
#include "screen/window.h"
#include "search/job_scan.h"
#include "shell/startup_guard.h"
#include "shell/suite_files.h"

namespace {

SearchJob job;
TextTable table;

void take_option(SearchJob* j, int letter) {
    switch (letter) {
    // Matching and line preparation each have their own case flag, so both are set.
    case 'C': case 'c':
        j->text_table->case_option = true;
        j->reader.case_option = true;
        break;
    case 'T': case 't': j->reader.trim = false; break;
    case 'W': case 'w': j->reader.normalise = false; break;
    default: break;
    }
}

// An empty list (blanks only) adds no text, so the next argument is read
// as the list again.
bool list_needed(const SearchJob* j) { return j->text_table->entries[0].search_text[0] == 0; }

void read_list(SearchJob* j, const char* arg) {
    SearchStatus status;
    TextTable* t = j->text_table;
    // "@NAME" reads the texts from the file NAME; any other argument is itself the list.
    int rc = arg[0] == '@' ? text_list_from_file(t, arg + 1, &status) : text_list_from_arg(t, arg, &status);
    if (rc != SEARCH_OK) job_fail(j, status);
}

}  // namespace

int text_scan_file(SearchJob* j, bool, const char* name) {
    TextTable* t = j->text_table;
    SourceReader* r = &j->reader;
    int opened = job_open_source(j, false, name);
    // A file that cannot be opened stops the whole walk, as Esc does; an empty one is passed over
    // without counting a line.
    if (opened < 0) return 1;
    if (opened == 0) return 0;

    highlight_clear(r);
    show_progress(j, j->file.name);
    r->line_number = 0;
    text_begin_file(t);
    j->hit_pending = false;
    j->header_needed = true;
    // The first line is already read, so each round handles a line before fetching the next.
    for (;;) {
        prepare_line(r);
        r->line_number++;
        r->total_lines++;
        if (raw_key_poll() == RAW_KEY_ESC) return 1;
        if (j->hit_pending) emit_held_hit(j);
        hold_current_line(j);
        int n = text_match_line(t, r);
        if (n > 0) {
            // Three matches on one line add 3 to the total but leave one hit pending.
            j->hit_pending = true;
            j->total_occurrences += static_cast<uint32_t>(n);
        }
        show_progress(j, "");
        int rc = reader_read_line(r);
        if (rc == LINE_END) break;
        if (rc == LINE_ERROR) job_fail(j, r->status);
    }
    // A hit on the last line has no following round to write it.
    if (j->hit_pending) emit_held_hit(j);
    source_close(&j->file);
    return 0;
}

int text_search(int argc, char** argv) {
    startup_guard(0, argc > 1 ? argv[1] : nullptr);
    // Set before the arguments are read, as the option and list callbacks go through this pointer.
    job.text_table = &table;
    job.result_tag = job_read_result_tag();
    job.rec = job_open_output(SET_HITS, false);
    job_output_init(&job, &kHitLayout);
    screen_open(job.progress_screen);

    JobArguments how;
    how.letters = "CTWctw";
    how.markers[0] = "*ZAV*";
    how.markers[1] = "*GIP*";
    how.markers[2] = "*GTS*";
    how.option = take_option;
    how.list_needed = list_needed;
    how.read_list = read_list;
    how.scan = text_scan_file;
    job_read_arguments(&job, argc, argv, how);

    write_summary(&job, false);
    job_finish(&job);
    return 0;
}
