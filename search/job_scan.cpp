#include "search/job_scan.h"

#include <cstring>
#include <deque>
#include <string>

#include "db/shared_write.h"
#include "platform/read_ahead.h"
#include "screen/keyboard.h"
#include "search/file_scan.h"
#include "search/job_progress.h"
#include "search/output_writer.h"
#include "search/scan_ahead.h"

namespace {

// The effects of the job's own scan (search/file_scan.h): each at once.
struct DirectFx {
    SearchJob* job;
    // With the look at the keyboard, the hits of a long file found so far
    // go out when due (a database shared with a reader).
    bool poll() {
        db_commit_due();
        return raw_key_poll() == RAW_KEY_ESC;
    }
    void file_shown() { show_progress(job, job->file.name); }
    void progress() { show_progress(job, ""); }
    void progress_at(uint32_t lines) { show_progress_at(job, "", lines); }
    void emit_held() { emit_held_hit(job); }
    int queue(const char* name) {
        SearchStatus status;
        if (queue_include(&job->includes, name, &status) != SEARCH_OK) job_fail(job, status);
        return 0;
    }
    void counted(int n) { job->total_occurrences += static_cast<uint32_t>(n); }
    [[noreturn]] int fail(const SearchStatus& status) { job_fail(job, status); }
};

// The names a file argument yields, taken ahead of their scans so that
// read-ahead workers can scan the files meanwhile: each name as
// file_arg_next gave it (a failure or the end included, in its place).
struct NameAhead {
    int rc = 0;
    std::string name;
    std::string open_as;
    SearchStatus status;
};

// How many names the walk runs ahead of the scans.
size_t names_ahead() {
    size_t n = static_cast<size_t>(read_ahead_threads() - 1) * 32;
    return n < 256 ? n : 256;
}

}  // namespace

int job_open_source(SearchJob* job, bool include, const char* name) {
    SearchStatus status;
    SourceAhead ahead;
    ahead.open_as = job->open_as;
    int rc = open_source(include, name, &job->reader, &job->file, &status, job->found,
                         scan_ahead_on() ? &ahead : nullptr);
    if (rc == SEARCH_CANT_FIND_INPUT || rc == SEARCH_CANT_OPEN_INPUT || rc == SEARCH_PATH_TOO_LONG) {
        job_report(job, status);
        return -1;
    }
    if (rc != SEARCH_OK) job_fail(job, status);
    if (ahead.digest) {
        // A worker scanned the file: its record stands for the first line
        // open_source left unread, and for the rest.
        ScanLog* log = scan_ahead_usable(job, ahead.digest, ahead.context);
        if (!log) {
            rc = source_read_first(&job->reader, &job->file, &status);
            if (rc != SEARCH_OK) job_fail(job, status);
        } else {
            switch (scan_ahead_start(job, log, &status)) {
            case SCAN_AHEAD_EMPTY:
                scan_ahead_release(log);
                job->file.empty = true;
                source_close(&job->file);
                return 0;
            case SCAN_AHEAD_FAILED:
                scan_ahead_release(log);
                source_close(&job->file);
                job_fail(job, status);
            default:
                job->ahead = log;
                return 1;
            }
        }
    }
    return job->file.empty ? 0 : 1;
}

int job_scan_argument(SearchJob* job, const char* argument, ScanFileFn scan) {
    FileArgIter it;
    SearchStatus status;
    if (file_arg_begin(&it, argument, &status) != SEARCH_OK) job_fail(job, status);
    char name[FILE_ARG_SIZE];
    int stopped = 0;
    const void* context = scan_ahead_on() ? scan_ahead_context(job) : nullptr;
    if (!context) {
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
    // The walk runs ahead of the scans; every name it yields is hinted to
    // the read-ahead workers, and the scans take the names in order.
    std::deque<NameAhead> ahead;
    const size_t window = names_ahead();
    bool walked = false;
    while (!stopped) {
        while (!walked && ahead.size() < window) {
            NameAhead next;
            next.rc = file_arg_next(&it, name, sizeof name, &next.status);
            if (next.rc > 0) {
                next.name = name;
                // A wildcard match is hinted as the search found it (its
                // exact path, and the descriptor a search for reading
                // opened), a name given or listed as it is written.
                const DosFindData* found = file_arg_found(&it);
                if (!found || !read_ahead_hint_found(found, context, &next.open_as))
                    read_ahead_hint(name, context);
            }
            walked = next.rc <= 0;
            ahead.push_back(std::move(next));
        }
        NameAhead next = std::move(ahead.front());
        ahead.pop_front();
        if (next.rc < 0) {
            file_arg_end(&it);
            job_fail(job, next.status);
        }
        if (next.rc == 0) break;
        job->open_as = next.open_as.empty() ? nullptr : next.open_as.c_str();
        stopped = scan(job, false, next.name.c_str()) != 0;
        job->open_as = nullptr;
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

namespace {

// Opens the file and scans it: through the record a worker made of it when
// there is one, else by `direct` (file_scan's ident_scan or text_scan).
template <int (*direct)(SearchJob*, DirectFx&)>
int scan_file(SearchJob* job, bool include, const char* name) {
    int opened = job_open_source(job, include, name);
    if (opened < 0) return 1;
    if (opened == 0) return 0;
    int rc;
    if (ScanLog* log = job->ahead) {
        job->ahead = nullptr;
        rc = scan_ahead_replay(job, log);
    } else {
        DirectFx fx{job};
        rc = direct(job, fx);
    }
    if (rc != SCAN_DONE) return 1;
    source_close(&job->file);
    // A file done: its hits go out when due.
    db_commit_due();
    return 0;
}

}  // namespace

int ident_scan_file(SearchJob* job, bool include, const char* name) {
    return scan_file<file_scan::ident_scan<DirectFx>>(job, include, name);
}

int text_scan_file(SearchJob* job, bool, const char* name) {
    return scan_file<file_scan::text_scan<DirectFx>>(job, false, name);
}
