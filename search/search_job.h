// A search job of srcfind: its state, the row of the job table that tells
// the three jobs apart, and the one run they all share: the start-up, the
// arguments, the include queue, the summary, the record of the search in
// the configuration record, and the ways a job ends.
#pragma once
#include <cstdint>

#include "search/file_list.h"
#include "search/ident_match.h"
#include "search/ident_table.h"
#include "search/search_result.h"
#include "search/source_reader.h"
#include "search/text_match.h"
#include "shell/suite_records.h"

enum {
    PROGRESS_TEXT_WIDTH = 67,
    SCREEN_PROGRESS_SEARCH = 16,
    SCREEN_PROGRESS_REPLACE = 54,
    SCREEN_MIXED_IDENTIFIERS = 111,
    EXIT_SAR_FOUND = 2,
};

struct SearchJob;
struct ScanLog;

// A per-file scan: 0 when the file was scanned (or was empty), 1 when the
// job must stop (Esc, or the file could not be found or opened: the
// message has been shown).
using ScanFileFn = int (*)(SearchJob* job, bool include, const char* name);

// What a job searches for: identifiers (word by word, includes followed on
// request) or texts (line by line).
enum class SearchList { identifiers, texts };

// One row of the job table (search/job_table.h).
struct SearchJobKind {
    const char* letters;               // option letters of the parser
    const char* markers[3];            // arguments skipped (prefix test)
    SearchList list;
    bool mixing_check;                 // plain and qualified identifiers refused together
    const OutputLayout* layout;        // the output set and its records
    bool create_output;                // the output set is created afresh
    // The search phase of search and replace: lines kept exactly as read,
    // the columns of the occurrences recorded with each hit, the buffer
    // cleared after the totals line, its own date and time in the
    // configuration record, and exit code 2 when the first identifier was
    // found.
    bool replace;
    int progress_screen;
    const char* progress_format;       // "... %s (#%d)": name, file ordinal
    const char* lines_word;            // of the totals line
};

struct SearchJob {
    const SearchJobKind* kind = nullptr;
    uint8_t* rec = nullptr;           // record buffer of the output set

    uint32_t output_line = 1;
    uint32_t result_tag = 0;
    bool first_header = true;
    // Counts of a whole run: 32 bits, so that no run wraps them.
    uint32_t total_occurrences = 0;
    uint32_t files = 0;
    uint8_t blank_cells[OUTPUT_CELLS_SIZE] = {};
    char progress_text[PROGRESS_TEXT_WIDTH + 1] = {};
    // The two counters as the progress screen last showed them.
    uint32_t shown_occurrences = 0;
    uint32_t shown_lines = 0;
    uint32_t progress_lines = 0;  // the lines counter's value area
    // Changes of the progress screen not drawn yet (see show_progress).
    char progress_name[SOURCE_NAME_MAX + 1] = {};
    bool progress_name_due = false;
    bool progress_drawn = false;  // the counters have been drawn once
    bool progress_flushing = false;
    uint32_t progress_due = 0;

    // The line written as a hit once the scanner has moved past it.
    char held[SOURCE_LINE_SIZE + 1] = {};
    uint32_t held_number = 0;
    bool hit_pending = false;
    bool header_needed = true;

    SourceReader reader;
    SourceFile file;
    // While a file argument's wildcard match is scanned: the search record
    // that found it, which opens it (file_arg_found).
    const DosFindData* found = nullptr;
    // While files are scanned ahead (search/scan_ahead.h), in place of
    // `found`: the wildcard match under its exact path, taken when it was
    // hinted to the workers.
    const char* open_as = nullptr;
    ColumnList columns;
    IncludeQueue includes;
    bool follow_includes = false;

    // The table of the job (one of the two, as its kind's list says); the
    // summary shows its totals.
    IdentTable* ident_table = nullptr;
    TextTable* text_table = nullptr;

    // Counts the changes of what a scan depends on besides the file (an
    // option, the list): a file scanned ahead with other settings is
    // scanned again (search/scan_ahead.h).
    uint32_t settings_version = 0;
    // The record of the file just opened, scanned ahead, until the scan
    // carries it out.
    ScanLog* ahead = nullptr;
};

// The job of `kind`, after startup_guard: reads the result tag (set 3
// only), opens the output set (created afresh when the kind says so) and
// the progress screen, reads the options, the list and the file arguments
// in order, scanning each file argument at once, then the include queue
// (identifier jobs); writes the final summary, or the interrupted summary
// when a scan stopped (Esc, or a source that could not be found or
// opened); records the search in the configuration record and closes the
// database. Returns the exit code: 0, or 2 for search and replace when the
// first identifier occurred. A job error (an unknown option, a refused
// list, an include or line error) shows its message and ends the program
// with exit code 1 (job_fail); records written before stay.
int search_job_run(const SearchJobKind* kind, int argc, char** argv);

// Shows the status's message in the error box, removing the progress
// screen first for the messages that need the whole screen, and ends the
// program with exit code 1.
[[noreturn]] void job_fail(SearchJob* job, const SearchStatus& status);

// Shows the status's message (after removing the progress screen) and
// returns: for a source that could not be found or opened.
void job_report(SearchJob* job, const SearchStatus& status);
