// What the three search jobs share: the job state, the output line writer
// and its records in set 3 (hits) or set 8 (search-and-replace hits), the
// progress screen, the summaries, the record of the search in the
// configuration record, and the ways a job ends.
//
// The layouts of the two sets are in shell/suite_records.h.
#pragma once
#include <cstdint>

#include "search/file_list.h"
#include "search/ident_match.h"
#include "search/ident_table.h"
#include "search/source_reader.h"
#include "search/text_match.h"
#include "shell/suite_records.h"

enum {
    PROGRESS_TEXT_WIDTH = 67,
    SCREEN_PROGRESS_SEARCH = 16,
    SCREEN_PROGRESS_REPLACE = 54,
    SCREEN_MIXED_IDENTIFIERS = 111,
    AREA_PROGRESS_TEXT = 0,
    AREA_PROGRESS_HITS = 1,
    AREA_PROGRESS_LINES = 2,
    EMIT_WRITE = 1,            // emit_output_line: write the record
    EMIT_NO_LINE_NUMBER = 4,   // store 0 as its line number
    EXIT_SAR_FOUND = 2,
};

struct SearchJob {
    const OutputLayout* layout = nullptr;
    uint8_t* rec = nullptr;           // record buffer of the output set
    bool sar = false;                 // the search phase of search and replace
    int progress_screen = SCREEN_PROGRESS_SEARCH;
    const char* progress_format = "Scanning %s (#%d)";
    const char* lines_word = "scanned";
    // Width of the thousands-separated total before its blanks are trimmed:
    // 13 holds 2,147,483,647, so no count overflows into asterisks.
    int lines_width = 13;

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

    // The line written as a hit once the scanner has moved past it.
    char held[SOURCE_LINE_SIZE + 1] = {};
    uint32_t held_number = 0;
    bool hit_pending = false;
    bool header_needed = true;

    SourceReader reader;
    SourceFile file;
    ColumnList columns;
    IncludeQueue includes;
    bool follow_includes = false;

    // The table of the job (one of the two); the summary shows its totals.
    IdentTable* ident_table = nullptr;
    TextTable* text_table = nullptr;
};

// Opens the output set (`create`: creates it empty) with its files written
// through disk buffers; the record buffer, or nullptr as set_open gives it.
uint8_t* job_open_output(int set, bool create);

// Prepares the job's output: layout, the blank cells, output line 1.
void job_output_init(SearchJob* job, const OutputLayout* layout);

// Reads the result tag from the configuration record.
uint32_t job_read_result_tag();

// Builds the cells of an output line from the blank cells: the characters
// of `text` with `attr`, or with the attribute of each column from
// `highlight` when it is not null. `text` holds at most 256 characters.
void build_cells(const SearchJob* job, uint8_t* cells, const char* text, uint8_t attr,
                 const uint8_t* highlight);

// Writes one output line as a record (only with EMIT_WRITE): text field,
// cells, output line number (then counted), result tag; EMIT_NO_LINE_NUMBER
// stores 0 as this record's line number and keeps the buffer's number.
void emit_output_line(SearchJob* job, uint8_t attr, int flags, const char* text,
                      const uint8_t* highlight);
// A blank line (80 blanks, attribute 31, line number 0).
void emit_blank_line(SearchJob* job);
// A blank line unless this is the run's first header, then the name.
void emit_file_header(SearchJob* job, const char* name);
// The held line as a hit of the current file: header first when needed,
// file name, directory, line number and (set 8) the column list, which is
// cleared afterwards; the highlight map is reset to 31.
void emit_held_hit(SearchJob* job);

// Counts the file and shows "<format> name (#n)" and the two counters when
// `name` is not empty; else redraws each counter whose value changed since
// it was last shown (the screen is the same as with a redraw of both).
void show_progress(SearchJob* job, const char* name);

// Takes the current line as the held line.
void hold_current_line(SearchJob* job);

// Writes the summary: interrupted (blank, notice, blank, totals, entry
// totals) or final (blank, buffer cleared, totals, entry totals; search
// and replace clears the buffer after the totals line instead).
void write_summary(SearchJob* job, bool interrupted);

// The exit code the job ends with: for search and replace 2 when the first
// identifier occurred, else 0.
int job_exit_code(const SearchJob* job);

// Closes the output set, stores the date and time of the search (and
// clears the remembered place and area value) in the configuration record,
// closes the database.
void job_finish(SearchJob* job);

// The interrupted summary, job_finish, and the end of the program with
// job_exit_code.
[[noreturn]] void job_interrupted(SearchJob* job);

// Shows the status's message in the error box, removing the progress
// screen first for the messages that need the whole screen, and ends the
// program with exit code 1.
[[noreturn]] void job_fail(SearchJob* job, const SearchStatus& status);

// Shows the status's message (after removing the progress screen) and
// returns: for a source that could not be found or opened.
void job_report(SearchJob* job, const SearchStatus& status);

// Ends the program with exit code 1 after closing the database (the
// option parser's message has been written).
[[noreturn]] void job_exit_error();
