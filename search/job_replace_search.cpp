/*
 * Drives one search from a static job and its identifier table. Reading the arguments calls back
 * to take the option, load the list and scan the files; queued includes follow, then the summary.
 * The table is attached first because the callbacks reach it through the job.
 */
#include "search/job_replace_search.h"

#include "db/db.h"
#include "screen/window.h"
#include "search/job_scan.h"
#include "shell/startup_guard.h"
#include "shell/suite_files.h"

namespace {

SearchJob job;
IdentTable table;

void take_option(SearchJob* j, int letter) {
    if (letter == 'I' || letter == 'i') j->follow_includes = true;
}

// An empty search form in the first entry means that no list is loaded yet.
bool list_needed(const SearchJob* j) { return j->ident_table->entries[0].search_form[0] == 0; }

void read_list(SearchJob* j, const char* arg) {
    SearchStatus status;
    IdentTable* t = j->ident_table;
    // The argument "@names" reads the list from the file names; "names" is itself the list.
    int rc = arg[0] == '@' ? ident_list_from_file(t, arg + 1, &status) : ident_list_from_arg(t, arg, &status);
    if (rc != SEARCH_OK) job_fail(j, status);
    j->reader.qualified = t->qualified_mode > 0;
    // Lines that hold none of the forms are passed over word-free.
    reader_watch_clear(&j->reader);
    ident_watch(t, &j->reader);
}

}  // namespace

int sar_search(int argc, char** argv) {
    startup_guard(0, argc > 1 ? argv[1] : nullptr);
    job.ident_table = &table;
    job.sar = true;
    // The replace phase applies the recorded columns to lines it reads afresh, so altering the
    // text here could misplace the replacement.
    job.reader.trim = false;
    job.reader.normalise = false;
    job.progress_screen = SCREEN_PROGRESS_REPLACE;
    job.progress_format = "Searching %s (#%d)";
    job.lines_word = "searched";

    job.rec = job_open_output(SET_REPLACE_HITS, true);
    screen_open(job.progress_screen);
    job_output_init(&job, &kReplaceLayout);

    JobArguments how;
    how.letters = "Ii";
    how.markers[0] = "*ZAV*";
    how.markers[1] = "*GTS*";
    how.markers[2] = "*SAR*";
    how.option = take_option;
    how.list_needed = list_needed;
    how.read_list = read_list;
    how.scan = ident_scan_file;
    job_read_arguments(&job, argc, argv, how);
    job_scan_includes(&job, ident_scan_file);

    write_summary(&job, false);
    job_finish(&job);
    return job_exit_code(&job);
}
