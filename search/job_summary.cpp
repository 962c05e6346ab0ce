#include "search/job_summary.h"

#include <cstdio>

#include "db/db.h"
#include "screen/value.h"
#include "search/output_writer.h"

namespace {

// Width of the thousands-separated total before its blanks are trimmed:
// 13 holds 2,147,483,647, so no count overflows into asterisks.
enum { LINES_WIDTH = 13 };

void write_totals(SearchJob* job) {
    int32_t lines = static_cast<int32_t>(job->reader.total_lines);
    char number[32] = {};
    value_format(number, &lines, make_type_word(VT_INT32, NUM_THOUSANDS), LINES_WIDTH, nullptr);
    const char* digits = number;
    while (*digits == ' ') ++digits;
    char text[96];
    snprintf(text, sizeof text, SUMMARY_TOTALS_FORMAT, job->files, digits, job->kind->lines_word);
    emit_summary_line(job, text);
}

void write_entry_total(SearchJob* job, uint32_t occurrences, const char* given, uint32_t files) {
    char text[160];
    snprintf(text, sizeof text, SUMMARY_ENTRY_FORMAT, occurrences, given, files);
    emit_summary_line(job, text);
}

// One total per entry in use, in table order.
void write_entry_totals(SearchJob* job) {
    if (const IdentTable* t = job->ident_table) {
        for (int i = 0; i < t->count; ++i)
            write_entry_total(job, t->entries[i].occurrences, t->entries[i].given_text,
                              t->entries[i].file_count);
    }
    if (const TextTable* t = job->text_table) {
        for (int i = 0; i < t->count; ++i)
            write_entry_total(job, t->entries[i].occurrences, t->entries[i].given_text,
                              t->entries[i].file_count);
    }
}

}  // namespace

void write_summary(SearchJob* job, bool interrupted) {
    const int set = job->kind->layout->set;
    emit_blank_line(job);
    if (interrupted) {
        emit_summary_line(job, SUMMARY_INTERRUPTED);
        emit_blank_line(job);
        write_totals(job);
    } else if (job->kind->replace) {
        // Search and replace clears the buffer after its totals line,
        // the searches before it.
        write_totals(job);
        rec_clear(set);
    } else {
        rec_clear(set);
        write_totals(job);
    }
    write_entry_totals(job);
}
