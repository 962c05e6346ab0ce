#include "search/job_scan.h"

#include <cstring>

#include "screen/keyboard.h"
#include "search/job_progress.h"
#include "search/output_writer.h"

namespace {

bool is_include_keyword(const char* token, int length) {
    return length == 8 && strcmp(token, "#include") == 0;
}

enum : uint32_t {
    COLD_FILE_MAX = 1u << 20,  // larger files are read word by word (the block holds it)
    POLL_BYTES = 64u * 1024,   // Esc is looked for after this much input at the latest
};

// A file that holds none of the watched forms (nor a '#' while includes are
// followed) gives no hit and queues no include: its lines are only counted,
// as the reader counts them, with Esc looked for at every block. Returns 1
// when the file is done, 0 when it is to be read word by word (a form, a
// line too long, which the reader then refuses at its place, or a file too
// large to hold), -1 on Esc (the lines passed so far counted).
int count_cold_file(SearchJob* job) {
    SourceReader* r = &job->reader;
    if (r->watch.count == 0 || r->watch_all) return 0;
    if (line_reader_load(&r->in, COLD_FILE_MAX) != 1) return 0;
    if (!reader_rest_is_cold(r, job->follow_includes)) return 0;
    const uint32_t start = r->in.pos;
    uint32_t total = 0;
    for (;;) {
        if (raw_key_poll() == RAW_KEY_ESC) {
            r->line_number += total;
            r->total_lines += total;
            return -1;
        }
        uint32_t lines = 0;
        int rc = line_count_plain(&r->in, SOURCE_LINE_SIZE, POLL_BYTES, &lines);
        total += lines;
        if (rc < 0) {
            r->in.pos = start;
            return 0;
        }
        if (rc > 0) break;
    }
    r->line_number += total;
    r->total_lines += total;
    return 1;
}

// Reads the file word by word from the current line on, matching every
// word and writing the hits. 1 on Esc, else 0 (a failure ends the program).
int scan_words(SearchJob* job, ColumnList* columns) {
    IdentTable* t = job->ident_table;
    SourceReader* r = &job->reader;
    r->poll_bytes = POLL_BYTES;
    char token[TOKEN_SIZE];
    for (;;) {
        if (raw_key_poll() == RAW_KEY_ESC) return 1;
        int length = 0;
        bool eof = false;
        int got = next_token(r, token, &length, &eof);
        // Words the reader passed over (they could not match) count on the
        // screen as if they had been read one by one.
        if (r->passed_word_lines) {
            show_progress_at(job, "", r->passed_word_lines);
            r->passed_word_lines = 0;
        }
        if (got < 0) job_fail(job, r->status);
        // The held line is written once the scanner has left it, or once
        // the file has ended, before the last word is handled: an include
        // name refused there ends the program with the hit kept.
        if (job->hit_pending && (got == 0 || eof || r->line_number != job->held_number)) emit_held_hit(job);
        if (got == 0) break;
        if (got == 2) continue;  // no word yet: the keyboard first
        if (r->line_number != job->held_number) hold_current_line(job);

        bool include_mark = false;
        if (is_include_keyword(token, length)) {
            include_mark = true;
            SearchStatus status;
            if (include_name(r, token, sizeof token, &status) != SEARCH_OK) job_fail(job, status);
            if (job->follow_includes && queue_include(&job->includes, token, &status) != SEARCH_OK)
                job_fail(job, status);
            length = static_cast<int>(strlen(token));
        }
        int n = ident_match_token(t, r, token, length, include_mark, columns, nullptr);
        if (n > 0) {
            job->hit_pending = true;
            job->total_occurrences += static_cast<uint32_t>(n);
        }
        show_progress(job, "");
        if (eof) break;
    }
    return 0;
}

}  // namespace

int job_open_source(SearchJob* job, bool include, const char* name) {
    SearchStatus status;
    int rc = open_source(include, name, &job->reader, &job->file, &status, job->found);
    if (rc == SEARCH_CANT_FIND_INPUT || rc == SEARCH_CANT_OPEN_INPUT || rc == SEARCH_PATH_TOO_LONG) {
        job_report(job, status);
        return -1;
    }
    if (rc != SEARCH_OK) job_fail(job, status);
    return job->file.empty ? 0 : 1;
}

int job_scan_argument(SearchJob* job, const char* argument, ScanFileFn scan) {
    FileArgIter it;
    SearchStatus status;
    if (file_arg_begin(&it, argument, &status) != SEARCH_OK) job_fail(job, status);
    char name[FILE_ARG_SIZE];
    int stopped = 0;
    while (!stopped) {
        int rc = file_arg_next(&it, name, sizeof name, &status);
        if (rc < 0) {
            file_arg_end(&it);
            job_fail(job, status);
        }
        if (rc == 0) break;
        job->found = file_arg_found(&it);
        stopped = scan(job, false, name) != 0;
        job->found = nullptr;
    }
    file_arg_end(&it);
    return stopped;
}

int job_scan_includes(SearchJob* job, ScanFileFn scan) {
    // The queue grows while it is scanned; its names stay where they are.
    for (int i = 0; i < job->includes.count; ++i) {
        char name[INCLUDE_NAME_SIZE];
        memcpy(name, job->includes.names[i], sizeof name);
        if (scan(job, true, name) != 0) return 1;
    }
    return 0;
}

int ident_scan_file(SearchJob* job, bool include, const char* name) {
    IdentTable* t = job->ident_table;
    SourceReader* r = &job->reader;
    int opened = job_open_source(job, include, name);
    if (opened < 0) return 1;
    if (opened == 0) return 0;

    highlight_clear(r);
    prepare_line(r);
    show_progress(job, job->file.name);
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
    int cold = count_cold_file(job);
    if (cold < 0) return 1;
    if (cold == 0 && scan_words(job, columns) != 0) return 1;
    if (job->hit_pending) emit_held_hit(job);
    // Lines after the file's last word were counted without a redraw (the
    // watched reader passes whole runs of them): the counters end current.
    show_progress(job, "");
    source_close(&job->file);
    return 0;
}

int text_scan_file(SearchJob* job, bool, const char* name) {
    TextTable* t = job->text_table;
    SourceReader* r = &job->reader;
    int opened = job_open_source(job, false, name);
    if (opened < 0) return 1;
    if (opened == 0) return 0;

    highlight_clear(r);
    show_progress(job, job->file.name);
    r->line_number = 0;
    text_begin_file(t);
    job->hit_pending = false;
    job->header_needed = true;
    for (;;) {
        prepare_line(r);
        r->line_number++;
        r->total_lines++;
        if (raw_key_poll() == RAW_KEY_ESC) return 1;
        if (job->hit_pending) emit_held_hit(job);
        hold_current_line(job);
        int n = text_match_line(t, r);
        if (n > 0) {
            job->hit_pending = true;
            job->total_occurrences += static_cast<uint32_t>(n);
        }
        show_progress(job, "");
        int rc = reader_read_line(r);
        if (rc == LINE_END) break;
        if (rc == LINE_ERROR) job_fail(job, r->status);
    }
    if (job->hit_pending) emit_held_hit(job);
    source_close(&job->file);
    return 0;
}
