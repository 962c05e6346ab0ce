/*
 * Turns lines of text into records of the job's output set, all built in the one buffer job->rec
 * and added by emit_output_line. A hit takes two steps: hold_current_line copies the reader's line
 * and number, and emit_held_hit later writes that copy, preceded by the file header if one is
 * still due. output_init has to run first, since the cells of each record start as a copy of
 * blank_cells.
 */
#include "search/output_writer.h"

#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"

namespace {

enum { BLANK_LINE_WIDTH = 80 };

// Copies `text` into a zero-padded field of `size` bytes, cut to fit.
void put_field(uint8_t* field, int size, const char* text) {
    // A text of `size` bytes or more fills the field completely and leaves no terminating zero.
    memset(field, 0, size);
    memcpy(field, text, strnlen(text, size));
}

}  // namespace

void output_init(SearchJob* job) {
    job->output_line = 1;
    job->first_header = true;
    memset(job->blank_cells, 0, sizeof job->blank_cells);
    for (int i = 0; i < OUTPUT_BLANK_CELLS; ++i) {
        job->blank_cells[2 * i] = ' ';
        job->blank_cells[2 * i + 1] = ATTR_NORMAL;
    }
}

// A cell is a character byte followed by its attribute byte. The first newline is stored as
// character 0 but keeps its attribute, so "ab\n" gives 'a', 'b', 0 and then the blank cells.
void build_cells(const SearchJob* job, uint8_t* cells, const char* text, uint8_t attr,
                 const uint8_t* highlight) {
    memcpy(cells, job->blank_cells, OUTPUT_CELLS_SIZE);
    bool end_marked = false;
    for (int i = 0; i < OUTPUT_BLANK_CELLS && text[i]; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        cells[2 * i] = c;
        cells[2 * i + 1] = highlight ? highlight[i] : attr;
        if (c == '\n' && !end_marked) {
            cells[2 * i] = 0;
            end_marked = true;
        }
    }
}

void emit_output_line(SearchJob* job, uint8_t attr, int flags, const char* text,
                      const uint8_t* highlight) {
    // Without EMIT_WRITE nothing changes, and no output line number is used up.
    if (!(flags & EMIT_WRITE)) return;
    const OutputLayout& l = *job->kind->layout;
    uint8_t* r = job->rec;
    build_cells(job, r + l.cells, text, attr, highlight);

    size_t n = strnlen(text, OUTPUT_TEXT_SIZE);
    const char* nl = static_cast<const char*>(memchr(text, '\n', n));
    if (nl) n = static_cast<size_t>(nl - text);
    memset(r + l.text, 0, OUTPUT_TEXT_SIZE);
    memcpy(r + l.text, text, n);

    put_le32(r + l.output_line, job->output_line++);
    if (l.result_tag >= 0) put_le32(r + l.result_tag, job->result_tag);
    // The number in the buffer is put back after the record is added, so storing 0 affects this
    // record alone.
    uint8_t saved[4];
    memcpy(saved, r + l.line_number, 4);
    if (flags & EMIT_NO_LINE_NUMBER) put_le32(r + l.line_number, 0);
    rec_add(l.set);
    memcpy(r + l.line_number, saved, 4);
}

void emit_blank_line(SearchJob* job) {
    char blanks[BLANK_LINE_WIDTH + 1];
    memset(blanks, ' ', BLANK_LINE_WIDTH);
    blanks[BLANK_LINE_WIDTH] = 0;
    emit_output_line(job, ATTR_NORMAL, EMIT_WRITE | EMIT_NO_LINE_NUMBER, blanks, nullptr);
}

void emit_summary_line(SearchJob* job, const char* text) {
    emit_output_line(job, ATTR_HEADER, EMIT_WRITE | EMIT_NO_LINE_NUMBER, text, nullptr);
}

void emit_file_header(SearchJob* job, const char* name) {
    if (!job->first_header) emit_blank_line(job);
    job->first_header = false;
    emit_summary_line(job, name);
}

void emit_held_hit(SearchJob* job) {
    const OutputLayout& l = *job->kind->layout;
    uint8_t* r = job->rec;
    // The header goes first because output line numbers are given out in the order of writing.
    if (job->header_needed) {
        emit_file_header(job, job->file.name);
        job->header_needed = false;
    }
    put_le32(r + l.line_number, job->held_number);
    put_field(r + l.file_name, l.file_name_size, job->file.name);
    put_field(r + l.directory, l.directory_size, job->file.directory);
    if (l.columns >= 0) {
        // Unused slots are written as 0, so two columns are followed by zeros up to
        // OUTPUT_COLUMN_COUNT.
        for (int i = 0; i < OUTPUT_COLUMN_COUNT; ++i)
            put_le16(r + l.columns + 2 * i, i < job->columns.count ? job->columns.columns[i] : 0);
    }
    // The highlight map is not copied with the held line; it must still describe that line here,
    // and is cleared only afterwards.
    emit_output_line(job, ATTR_NORMAL, EMIT_WRITE, job->held, job->reader.highlight);
    // The list belongs to this hit only: later output lines carry none.
    if (l.columns >= 0) {
        memset(r + l.columns, 0, 2 * OUTPUT_COLUMN_COUNT);
        column_list_clear(&job->columns);
    }
    job->hit_pending = false;
    highlight_clear(&job->reader);
}

void hold_current_line(SearchJob* job) {
    reader_settle_line(&job->reader);
    // Copies the full size of `held`, so reader.line must be at least that large.
    memcpy(job->held, job->reader.line, sizeof job->held);
    job->held_number = job->reader.line_number;
}
