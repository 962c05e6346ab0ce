/*
 * Writes what a search finds into its output set, keeps the progress screen current and ends the
 * job. Every output line, whether hit, file name, blank or total, goes through emit_output_line,
 * which fills the one record buffer at the offsets of the job's layout and numbers the line. A hit
 * is first held, then written by emit_held_hit, preceded by its file's name if that is still due.
 * job_open_output and job_output_init must come before the first line; job_finish closes the set,
 * stamps the search time and closes the database.
 */
#include "search/job_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "platform/disk_buffer.h"
#include "platform/dos_files.h"
#include "screen/date.h"
#include "screen/form.h"
#include "screen/text_util.h"
#include "screen/value.h"
#include "screen/window.h"
#include "shell/error_box.h"
#include "shell/suite_files.h"

namespace {

enum { BLANK_LINE_WIDTH = 80, CELL_LINE_MAX = 256 };

// Packs the set into the high byte and the area into the low one, so the area number has to stay
// below 256.
uint16_t area_id(int area) { return static_cast<uint16_t>(VALUE_AREA_SET * 256 + area); }

// Copies `text` into a zero-padded field of `size` bytes, cut to fit.
void put_field(uint8_t* field, int size, const char* text) {
    memset(field, 0, size);
    // A text that fills the whole field leaves no closing zero.
    memcpy(field, text, strnlen(text, size));
}

void put_summary_line(SearchJob* job, const char* text) {
    emit_output_line(job, ATTR_HEADER, EMIT_WRITE | EMIT_NO_LINE_NUMBER, text, nullptr);
}

void write_totals(SearchJob* job) {
    int32_t lines = static_cast<int32_t>(job->reader.total_lines);
    char number[32] = {};
    // The number comes padded to lines_width; the blanks in front are skipped so that it fits into
    // the sentence.
    value_format(number, &lines, make_type_word(VT_INT32, NUM_THOUSANDS), job->lines_width, nullptr);
    const char* digits = number;
    while (*digits == ' ') ++digits;
    char text[96];
    snprintf(text, sizeof text, "%u files  -  %s lines %s", job->files, digits, job->lines_word);
    put_summary_line(job, text);
}

void write_entry_totals(SearchJob* job) {
    char text[160];
    // Either table may be null. An entry that was not found still gets its line, with zeros.
    if (job->ident_table) {
        for (int i = 0; i < job->ident_table->count; ++i) {
            const IdentEntry& e = job->ident_table->entries[i];
            snprintf(text, sizeof text, "%5u occurrences of [%s] in %u files", e.occurrences,
                     e.given_text, e.file_count);
            put_summary_line(job, text);
        }
    }
    if (job->text_table) {
        for (int i = 0; i < job->text_table->count; ++i) {
            const TextEntry& e = job->text_table->entries[i];
            snprintf(text, sizeof text, "%5u occurrences of [%s] in %u files", e.occurrences,
                     e.given_text, e.file_count);
            put_summary_line(job, text);
        }
    }
}

// Date and time of the search, and the place and area value that a new
// result makes stale.
void record_search_time(const SearchJob* job) {
    uint8_t* r = set_open(SET_CONFIG);
    if (!r) return;
    if (rec_first(SET_CONFIG)) {
        uint16_t day = static_cast<uint16_t>(today());
        uint16_t time = time_now();
        if (job->sar) {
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
    if (removes_progress(status.code)) screen_close(job->progress_screen);
    // error_box takes no arguments, so the message reaches it through the two shared lines filled
    // here.
    search_message(status, error_line1, sizeof error_line1, error_line2, sizeof error_line2);
    error_box();
}

}  // namespace

uint8_t* job_open_output(int set, bool create) {
    // A hit is a small record with its keys: written straight to the host,
    // each costs several small reads and writes of the set's files. Those
    // files get disk buffers (written back at the latest when the set is
    // closed or the program ends); files opened later, the sources, do not:
    // they are read in large blocks anyway. No child program runs during a
    // search that could look at the set meanwhile.
    const int before = disk_buffer_blocks();
    dos_set_buffers(DISK_BUFFER_MAX_BLOCKS);
    uint8_t* rec = create ? set_create(set) : set_open(set);
    dos_set_buffers(before);
    return rec;
}

// Prepares the template of blank cells, a character followed by its attribute, that build_cells
// copies under each line; bytes beyond the blank cells stay zero.
void job_output_init(SearchJob* job, const OutputLayout* layout) {
    job->layout = layout;
    job->output_line = 1;
    job->first_header = true;
    memset(job->blank_cells, 0, sizeof job->blank_cells);
    for (int i = 0; i < OUTPUT_BLANK_CELLS; ++i) {
        job->blank_cells[2 * i] = ' ';
        job->blank_cells[2 * i + 1] = ATTR_NORMAL;
    }
}

uint32_t job_read_result_tag() {
    uint32_t tag = 0;
    uint8_t* r = set_open(SET_CONFIG);
    if (!r) return 0;
    if (rec_first(SET_CONFIG)) tag = le32(r + CFG_RESULT_TAG);
    set_close(SET_CONFIG);
    return tag;
}

void build_cells(const SearchJob* job, uint8_t* cells, const char* text, uint8_t attr,
                 const uint8_t* highlight) {
    memcpy(cells, job->blank_cells, OUTPUT_CELLS_SIZE);
    bool end_marked = false;
    for (int i = 0; i < OUTPUT_BLANK_CELLS && text[i]; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        cells[2 * i] = c;
        cells[2 * i + 1] = highlight ? highlight[i] : attr;
        // Only the first line end becomes a zero cell, and copying goes on behind it: "ab\n" gives
        // a, b, 0 and then blanks from the template.
        if (c == '\n' && !end_marked) {
            cells[2 * i] = 0;
            end_marked = true;
        }
    }
}

void emit_output_line(SearchJob* job, uint8_t attr, int flags, const char* text,
                      const uint8_t* highlight) {
    if (!(flags & EMIT_WRITE)) return;
    const OutputLayout& l = *job->layout;
    uint8_t* r = job->rec;
    build_cells(job, r + l.cells, text, attr, highlight);

    // The text field stops before the line end: "ab\n" has n = 3, the line end is at 2, so two
    // bytes are copied and the rest stays zero.
    size_t n = strnlen(text, OUTPUT_TEXT_SIZE);
    const char* nl = static_cast<const char*>(memchr(text, '\n', n));
    if (nl) n = static_cast<size_t>(nl - text);
    memset(r + l.text, 0, OUTPUT_TEXT_SIZE);
    memcpy(r + l.text, text, n);

    put_le32(r + l.output_line, job->output_line++);
    if (l.result_tag >= 0) put_le32(r + l.result_tag, job->result_tag);
    uint8_t saved[4];
    // Header, blank and total lines carry line number 0, yet the buffer may still hold the number
    // of a hit; it is put back after the record is added.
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

void emit_file_header(SearchJob* job, const char* name) {
    if (!job->first_header) emit_blank_line(job);
    job->first_header = false;
    put_summary_line(job, name);
}

void emit_held_hit(SearchJob* job) {
    const OutputLayout& l = *job->layout;
    uint8_t* r = job->rec;
    // The name line has to go out before the hit, as output numbers are given in the order of
    // writing.
    if (job->header_needed) {
        emit_file_header(job, job->file.name);
        job->header_needed = false;
    }
    put_le32(r + l.line_number, job->held_number);
    put_field(r + l.file_name, l.file_name_size, job->file.name);
    put_field(r + l.directory, l.directory_size, job->file.directory);
    if (l.columns >= 0) {
        // The whole field is rewritten: two columns 5 and 9 are followed by zeros up to
        // OUTPUT_COLUMN_COUNT.
        for (int i = 0; i < OUTPUT_COLUMN_COUNT; ++i)
            put_le16(r + l.columns + 2 * i, i < job->columns.count ? job->columns.columns[i] : 0);
    }
    // Combines the held text with the reader's present highlight map, so the hit must be written
    // before marks of another line get into it.
    emit_output_line(job, ATTR_NORMAL, EMIT_WRITE, job->held, job->reader.highlight);
    // The list belongs to this hit only: later output lines carry none.
    if (l.columns >= 0) {
        memset(r + l.columns, 0, 2 * OUTPUT_COLUMN_COUNT);
        column_list_clear(&job->columns);
    }
    job->hit_pending = false;
    highlight_clear(&job->reader);
}

void show_progress(SearchJob* job, const char* name) {
    value_area_set(AREA_PROGRESS_TEXT, job->progress_text, sizeof job->progress_text);
    value_area_set(AREA_PROGRESS_HITS, &job->total_occurrences, sizeof job->total_occurrences);
    value_area_set(AREA_PROGRESS_LINES, &job->reader.total_lines, sizeof job->reader.total_lines);
    // A name stands for a new file and raises the count, so it should be passed once per file; an
    // empty one only refreshes the counters.
    if (name[0]) {
        job->files++;
        // progress_format has to take the name first and the file number second.
        snprintf(job->progress_text, sizeof job->progress_text, job->progress_format, name, job->files);
        text_centre(job->progress_text, PROGRESS_TEXT_WIDTH);
        field_show(job->progress_screen, area_id(AREA_PROGRESS_TEXT), 0);
    }
    // Drawing is the costly part of a word's turn: a counter is drawn
    // again only when its value moved on (and with every new file).
    bool new_file = name[0] != 0;
    if (new_file || job->shown_occurrences != job->total_occurrences) {
        field_show(job->progress_screen, area_id(AREA_PROGRESS_HITS), 0);
        job->shown_occurrences = job->total_occurrences;
    }
    if (new_file || job->shown_lines != job->reader.total_lines) {
        field_show(job->progress_screen, area_id(AREA_PROGRESS_LINES), 0);
        job->shown_lines = job->reader.total_lines;
    }
}

void hold_current_line(SearchJob* job) {
    // Settled before copying, so that the held text is the line as that call leaves it. The number
    // is saved with it, since the hit may be written after the reader has moved on.
    reader_settle_line(&job->reader);
    memcpy(job->held, job->reader.line, sizeof job->held);
    job->held_number = job->reader.line_number;
}

void write_summary(SearchJob* job, bool interrupted) {
    emit_blank_line(job);
    if (interrupted) {
        put_summary_line(job, "** SCAN WAS INTERRUPTED **");
        emit_blank_line(job);
        write_totals(job);
    } else if (job->sar) {
        // Search and replace clears the buffer after its totals line,
        // the searches before it.
        write_totals(job);
        rec_clear(job->layout->set);
    } else {
        // Clearing the record does not disturb the numbering, which is kept in job->output_line.
        rec_clear(job->layout->set);
        write_totals(job);
    }
    write_entry_totals(job);
}

int job_exit_code(const SearchJob* job) {
    // Only the first identifier decides, and only in search and replace; a plain search gives 0
    // whatever it found.
    if (!job->sar) return 0;
    return job->ident_table && job->ident_table->count > 0 && job->ident_table->entries[0].occurrences >= 1
               ? EXIT_SAR_FOUND
               : 0;
}

void job_finish(SearchJob* job) {
    set_close(job->layout->set);
    record_search_time(job);
    db_close();
}

void job_interrupted(SearchJob* job) {
    source_close(&job->file);
    write_summary(job, true);
    job_finish(job);
    std::exit(job_exit_code(job));
}

void job_fail(SearchJob* job, const SearchStatus& status) {
    // Unlike an interruption, a failure writes no summary and notes no search time.
    source_close(&job->file);
    show_status(job, status);
    job_exit_error();
}

// Returns to the caller with the source file left as it is, so the job can go on after the
// message.
void job_report(SearchJob* job, const SearchStatus& status) { show_status(job, status); }

void job_exit_error() {
    // std::exit does not unwind the callers, so the database is closed explicitly first.
    db_close();
    std::exit(EXIT_JOB_ERROR);
}
