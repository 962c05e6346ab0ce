// The per-file scans of the search jobs, written once for the two ways a
// file is scanned: by the job itself, every effect on the job taking place
// at once, and by a read-ahead worker, which records the effects in order
// for the job to carry out afterwards (search/scan_ahead.h).
//
// A scan works on a SearchJob: its reader, its table, its held line and
// the per-file state of both. Everything that reaches beyond the file goes
// through the effects `Fx`:
//   bool poll()                 the look at the keyboard: true on Esc
//   void file_shown()           show_progress with the file's name
//   void progress()             show_progress with no name
//   void progress_at(lines)     show_progress_at with no name
//   void emit_held()            the held line written as a hit
//   int  queue(name)            queue_include; 0, or a stop (below)
//   void counted(n)             n occurrences counted on the line (the
//                               entries' counts are in the job's table)
//   int  fail(status)           a job error; never returns in the job
//                               itself, a stop in the worker
// A scan returns 0 when the file is done, 1 when the job must stop (Esc),
// SCAN_FAILED after fail() or a failed queue() (the worker only).
#pragma once
#include <cstring>

#include "search/ident_match.h"
#include "search/output_writer.h"
#include "search/search_job.h"

enum {
    SCAN_DONE = 0,
    SCAN_STOP = 1,
    SCAN_FAILED = 2,
    SCAN_COLD_FILE_MAX = 1u << 20,  // larger files are read word by word (the block holds it)
    SCAN_POLL_BYTES = 64u * 1024,   // Esc is looked for after this much input at the latest
};

namespace file_scan {

inline bool is_include_keyword(const char* token, int length) {
    return length == 8 && strcmp(token, "#include") == 0;
}

// A file that holds none of the watched forms (nor a '#' while includes are
// followed) gives no hit and queues no include: its lines are only counted,
// as the reader counts them, with Esc looked for at every block. Returns 1
// when the file is done, 0 when it is to be read word by word (a form, a
// line too long, which the reader then refuses at its place, or a file too
// large to hold), -1 on Esc (the lines passed so far counted).
template <class Fx>
int count_cold_file(SearchJob* job, Fx& fx) {
    SourceReader* r = &job->reader;
    if (r->watch.count == 0 || r->watch_all) return 0;
    if (line_reader_load(&r->in, SCAN_COLD_FILE_MAX) != 1) return 0;
    if (!reader_rest_is_cold(r, job->follow_includes)) return 0;
    const uint32_t start = r->in.pos;
    const uint32_t lines_before = r->line_number, total_before = r->total_lines;
    uint32_t total = 0;
    for (;;) {
        if (fx.poll()) return -1;
        uint32_t lines = 0;
        int rc = line_count_plain(&r->in, SOURCE_LINE_SIZE, SCAN_POLL_BYTES, &lines);
        total += lines;
        if (rc < 0) {
            r->in.pos = start;
            r->line_number = lines_before;
            r->total_lines = total_before;
            return 0;
        }
        // The counters move with the count, so that a look at the
        // keyboard finds them as far as the lines passed.
        r->line_number = lines_before + total;
        r->total_lines = total_before + total;
        if (rc > 0) break;
    }
    return 1;
}

// Reads the file word by word from the current line on, matching every
// word and writing the hits. SCAN_STOP on Esc, SCAN_FAILED after a failure
// the worker recorded, else SCAN_DONE.
template <class Fx>
int scan_words(SearchJob* job, ColumnList* columns, Fx& fx) {
    IdentTable* t = job->ident_table;
    SourceReader* r = &job->reader;
    r->poll_bytes = SCAN_POLL_BYTES;
    char token[TOKEN_SIZE];
    for (;;) {
        if (fx.poll()) return SCAN_STOP;
        int length = 0;
        bool eof = false;
        int got = next_token(r, token, &length, &eof);
        // Words the reader passed over (they could not match) count on the
        // screen as if they had been read one by one.
        if (r->passed_word_lines) {
            fx.progress_at(r->passed_word_lines);
            r->passed_word_lines = 0;
        }
        if (got < 0) return fx.fail(r->status);
        // The held line is written once the scanner has left it, or once
        // the file has ended, before the last word is handled: an include
        // name refused there ends the program with the hit kept.
        if (job->hit_pending && (got == 0 || eof || r->line_number != job->held_number)) fx.emit_held();
        if (got == 0) break;
        if (got == 2) continue;  // no word yet: the keyboard first
        if (r->line_number != job->held_number) hold_current_line(job);

        bool include_mark = false;
        if (is_include_keyword(token, length)) {
            include_mark = true;
            SearchStatus status;
            if (include_name(r, token, sizeof token, &status) != SEARCH_OK) return fx.fail(status);
            if (job->follow_includes) {
                int rc = fx.queue(token);
                if (rc) return rc;
            }
            length = static_cast<int>(strlen(token));
        }
        int n = ident_match_token(t, r, token, length, include_mark, columns, nullptr);
        if (n > 0) {
            job->hit_pending = true;
            fx.counted(n);
        }
        fx.progress();
        if (eof) break;
    }
    return SCAN_DONE;
}

// The identifier scan of an opened file whose first line has been read:
// SCAN_DONE, SCAN_STOP (Esc) or SCAN_FAILED (the worker only). The file is
// left open.
template <class Fx>
int ident_scan(SearchJob* job, Fx& fx) {
    IdentTable* t = job->ident_table;
    SourceReader* r = &job->reader;
    highlight_clear(r);
    prepare_line(r);
    fx.file_shown();
    t->last_cleared_line = 0;
    r->line_number = 1;
    r->total_lines++;
    hold_current_line(job);
    ident_begin_file(t);
    job->hit_pending = false;
    job->header_needed = true;
    ColumnList* columns = job->kind->replace ? &job->columns : nullptr;
    column_list_clear(&job->columns);

    // A file without a watched form is only counted; the others, and any
    // file the count cannot take, are read word by word.
    int cold = count_cold_file(job, fx);
    if (cold < 0) return SCAN_STOP;
    if (cold == 0) {
        int rc = scan_words(job, columns, fx);
        if (rc != SCAN_DONE) return rc;
    }
    if (job->hit_pending) fx.emit_held();
    // Lines after the file's last word were counted without a redraw (the
    // watched reader passes whole runs of them): the counters end current.
    fx.progress();
    return SCAN_DONE;
}

// The text scan of an opened file whose first line has been read, as
// ident_scan.
template <class Fx>
int text_scan(SearchJob* job, Fx& fx) {
    TextTable* t = job->text_table;
    SourceReader* r = &job->reader;
    highlight_clear(r);
    fx.file_shown();
    r->line_number = 0;
    text_begin_file(t);
    job->hit_pending = false;
    job->header_needed = true;
    for (;;) {
        prepare_line(r);
        r->line_number++;
        r->total_lines++;
        if (fx.poll()) return SCAN_STOP;
        if (job->hit_pending) fx.emit_held();
        hold_current_line(job);
        int n = text_match_line(t, r);
        if (n > 0) {
            job->hit_pending = true;
            fx.counted(n);
        }
        fx.progress();
        int rc = reader_read_line(r);
        if (rc == LINE_END) break;
        if (rc == LINE_ERROR) return fx.fail(r->status);
    }
    if (job->hit_pending) fx.emit_held();
    return SCAN_DONE;
}

}  // namespace file_scan
