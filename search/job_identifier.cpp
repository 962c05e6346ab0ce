/*
 * Runs the identifier search as one job, from its arguments to the closing summary. The steps that
 * belong to this search are handed to the shared argument reader as callbacks, and they work on
 * the one job and table held here. The order matters: the output set and its layout come first,
 * then the arguments and the includes are worked through, and the summary and the finish follow.
 */
#include "search/job_identifier.h"

#include "db/db.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/window.h"
#include "search/job_scan.h"
#include "shell/suite_files.h"

namespace {

SearchJob job;
IdentTable table;

void take_option(SearchJob* j, int letter) {
    switch (letter) {
    case 'C': case 'c':
        // The table and the reader each keep their own flag, and the two have to agree.
        j->ident_table->case_option = true;
        j->reader.case_option = true;
        break;
    case 'I': case 'i': j->follow_includes = true; break;
    case 'T': case 't': j->reader.trim = false; break;
    case 'W': case 'w': j->reader.normalise = false; break;
    default: break;
    }
}

// The first entry's form stays empty until ident_add has stored something.
bool list_needed(const SearchJob* j) { return j->ident_table->entries[0].search_form[0] == 0; }

// Plain and qualified identifiers cannot be searched together: screen 111
// says so.
[[noreturn]] void refuse_mixed(SearchJob* j) {
    screen_close(j->progress_screen);
    screen_open(SCREEN_MIXED_IDENTIFIERS);
    alert_beep();
    key_wait(0, 0);
    job_exit_error();
}

void read_list(SearchJob* j, const char* arg) {
    SearchStatus status;
    IdentTable* t = j->ident_table;
    int rc = arg[0] == '@' ? ident_list_from_file(t, arg + 1, &status) : ident_list_from_arg(t, arg, &status);
    if (rc != SEARCH_OK) job_fail(j, status);
    // Known only now, since qualified_mode rises while the list is validated.
    j->reader.qualified = t->qualified_mode > 0;
    // Lines that hold none of the forms are passed over word-free.
    reader_watch_clear(&j->reader);
    ident_watch(t, &j->reader);
    if (ident_mixed(t)) refuse_mixed(j);
}

}  // namespace

int identifier_search(int argc, char** argv) {
    job.ident_table = &table;
    job.result_tag = job_read_result_tag();
    job.rec = job_open_output(SET_HITS, false);
    job_output_init(&job, &kHitLayout);
    screen_open(job.progress_screen);

    JobArguments how;
    how.letters = "CITWcitw";
    how.markers[0] = "*ZAV*";
    how.markers[1] = "*GIP*";
    how.markers[2] = "*GTS*";
    how.option = take_option;
    how.list_needed = list_needed;
    how.read_list = read_list;
    how.scan = ident_scan_file;
    job_read_arguments(&job, argc, argv, how);
    job_scan_includes(&job, ident_scan_file);

    write_summary(&job, false);
    job_finish(&job);
    return 0;
}
