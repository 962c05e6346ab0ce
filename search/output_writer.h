// The output line writer of the search jobs: every line of a result
// (hits, file headers, blank and summary lines) as one record of the
// job's output set, in the layout of shell/suite_records.h.
#pragma once
#include <cstdint>

#include "search/search_job.h"

enum {
    EMIT_WRITE = 1,            // emit_output_line: write the record
    EMIT_NO_LINE_NUMBER = 4,   // store 0 as its line number
};

// Prepares the job's output: the blank cells, output line 1, the first
// header still to come.
void output_init(SearchJob* job);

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
// A header, notice or summary line: attribute 27, line number 0.
void emit_summary_line(SearchJob* job, const char* text);
// A blank line unless this is the run's first header, then the name.
void emit_file_header(SearchJob* job, const char* name);
// The held line as a hit of the current file: header first when needed,
// file name, directory, line number and (set 8) the column list, which is
// cleared afterwards; the highlight map is reset to 31.
void emit_held_hit(SearchJob* job);

// Takes the current line as the held line.
void hold_current_line(SearchJob* job);
