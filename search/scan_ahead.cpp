#include "search/scan_ahead.h"

#include <cstring>
#include <memory>
#include <vector>

#include "db/shared_write.h"
#include "platform/read_ahead.h"
#include "screen/keyboard.h"
#include "search/file_scan.h"
#include "search/job_progress.h"
#include "search/output_writer.h"

// The job's settings as a worker takes them: everything a scan reads that
// is not the file. The watched forms point into `ident`, which nobody
// changes once the snapshot is made.
struct ScanAheadSettings {
    uint32_t version = 0;  // the job's settings_version it was taken at
    const SearchJobKind* kind = nullptr;
    IdentTable ident;
    TextTable texts;
    bool case_option = false, trim = true, normalise = true, qualified = false;
    SearchFormSet watch;
    bool watch_all = false, watch_auto = true, pass_comments = true;
    bool follow_includes = false;
};

// One record: 32-bit words, each event an operation and its operands.
struct ScanLog {
    const ScanAheadSettings* settings = nullptr;
    std::vector<uint32_t> words;
};

namespace {

enum Op : uint32_t {
    OP_LINE,         // the first line was read
    OP_EMPTY,        // the file has no line
    OP_FAIL,         // code, number, text: a job error
    OP_FILE,         // lines: the file shown
    OP_POLL,         // lines: the keyboard looked at
    OP_TURNS,        // first, step, count: (lines first + j * step: poll, redraw) for j < count
    OP_PROGRESS,     // lines: the counters redrawn
    OP_PROGRESS_AT,  // lines, at: the counters redrawn with `at` as the lines
    OP_EMIT,         // number, text, marks, columns: the held line written
    OP_COUNTED,      // n, entries (a bit each), the count of each: occurrences counted
    OP_QUEUE,        // name: an include queued
};

// The snapshots of a run, the newest last: workers may hold any of them
// until scan_ahead_end.
std::vector<std::unique_ptr<ScanAheadSettings>> g_snapshots;

// --- Writing a record ----------------------------------------------------

void put_bytes(std::vector<uint32_t>* w, const void* bytes, size_t n) {
    w->push_back(static_cast<uint32_t>(n));
    size_t at = w->size();
    w->resize(at + (n + 3) / 4, 0);
    if (n) memcpy(w->data() + at, bytes, n);
}

void put_status(std::vector<uint32_t>* w, const SearchStatus& s) {
    w->push_back(OP_FAIL);
    w->push_back(static_cast<uint32_t>(s.code));
    w->push_back(static_cast<uint32_t>(s.number));
    put_bytes(w, s.text, strnlen(s.text, sizeof s.text));
}

// The effects of a worker's scan (search/file_scan.h), recorded.
struct Recorder {
    SearchJob* job;  // the worker's
    ScanLog* log;
    uint32_t counted_before[SEARCH_MAX_ENTRIES] = {};
    size_t last = SIZE_MAX;    // where the last event starts
    size_t before = SIZE_MAX;  // and the one before it

    std::vector<uint32_t>& w() { return log->words; }
    uint32_t lines() const { return job->reader.total_lines; }
    void begin(uint32_t op) {
        before = last;
        last = w().size();
        w().push_back(op);
    }

    bool poll() {
        begin(OP_POLL);
        w().push_back(lines());
        return false;
    }
    void file_shown() {
        begin(OP_FILE);
        w().push_back(lines());
        for (int i = 0; i < SEARCH_MAX_ENTRIES; ++i) counted_before[i] = occurrences(i);
    }
    // A redraw right after a look at the keyboard at the same count is one
    // turn; turns in a row whose counts step alike are one event.
    void progress() {
        const uint32_t n = lines();
        if (last != SIZE_MAX && w()[last] == OP_POLL && w()[last + 1] == n) {
            if (before != SIZE_MAX && w()[before] == OP_TURNS && before + 4 == last) {
                uint32_t* t = w().data() + before;
                uint32_t next = t[1] + t[2] * t[3];
                bool fits = t[3] == 1 ? (n == t[1] || n == t[1] + 1) : n == next;
                if (fits) {
                    if (t[3] == 1) t[2] = n - t[1];
                    t[3]++;
                    w().resize(last);
                    last = before;
                    before = SIZE_MAX;
                    return;
                }
            }
            w().resize(last);
            w().push_back(OP_TURNS);
            w().push_back(n);
            w().push_back(0);
            w().push_back(1);
            return;
        }
        begin(OP_PROGRESS);
        w().push_back(n);
    }
    void progress_at(uint32_t at) {
        begin(OP_PROGRESS_AT);
        w().push_back(lines());
        w().push_back(at);
    }
    void emit_held() {
        begin(OP_EMIT);
        w().push_back(job->held_number);
        size_t n = strnlen(job->held, sizeof job->held);
        put_bytes(&w(), job->held, n);
        put_bytes(&w(), job->reader.highlight, n < sizeof job->reader.highlight ? n : sizeof job->reader.highlight);
        w().push_back(static_cast<uint32_t>(job->columns.count));
        for (int i = 0; i < job->columns.count; ++i) w().push_back(job->columns.columns[i]);
        // What writing the hit does to the scan's own state.
        column_list_clear(&job->columns);
        job->hit_pending = false;
        highlight_clear(&job->reader);
    }
    int queue(const char* name) {
        begin(OP_QUEUE);
        put_bytes(&w(), name, strlen(name));
        return 0;
    }
    uint32_t occurrences(int i) const {
        if (job->ident_table) return i < job->ident_table->count ? job->ident_table->entries[i].occurrences : 0;
        return i < job->text_table->count ? job->text_table->entries[i].occurrences : 0;
    }
    void counted(int n) {
        begin(OP_COUNTED);
        w().push_back(static_cast<uint32_t>(n));
        size_t mask_at = w().size();
        w().push_back(0);
        for (int i = 0; i < SEARCH_MAX_ENTRIES; ++i) {
            uint32_t now = occurrences(i);
            if (now == counted_before[i]) continue;
            w()[mask_at] |= 1u << i;
            w().push_back(now - counted_before[i]);
            counted_before[i] = now;
        }
    }
    int fail(const SearchStatus& status) {
        before = last;
        last = w().size();
        put_status(&w(), status);
        return SCAN_FAILED;
    }
};

// --- The worker ----------------------------------------------------------

struct WorkerScan {
    const ScanAheadSettings* settings = nullptr;
    SearchJob job;
    IdentTable ident;
    TextTable texts;
};

thread_local std::unique_ptr<WorkerScan> t_worker;

// The worker's job, set up for `s`.
SearchJob* worker_job(const ScanAheadSettings* s) {
    if (!t_worker) t_worker = std::make_unique<WorkerScan>();
    WorkerScan* w = t_worker.get();
    if (w->settings == s) return &w->job;
    w->settings = s;
    w->ident = s->ident;
    w->texts = s->texts;
    SearchJob* job = &w->job;
    job->kind = s->kind;
    const bool identifiers = s->kind->list == SearchList::identifiers;
    job->ident_table = identifiers ? &w->ident : nullptr;
    job->text_table = identifiers ? nullptr : &w->texts;
    job->follow_includes = s->follow_includes;
    SourceReader* r = &job->reader;
    r->case_option = s->case_option;
    r->trim = s->trim;
    r->normalise = s->normalise;
    r->qualified = s->qualified;
    r->watch = s->watch;
    r->watch_all = s->watch_all;
    r->watch_auto = s->watch_auto;
    r->pass_comments = s->pass_comments;
    r->in.form_gen = UINT32_MAX;
    r->watch_owner = identifiers ? &w->ident : nullptr;
    r->watch_version = identifiers ? w->ident.forms_version : 0;
    return job;
}

void* scan_digest(const void* context, ReadAheadSource* source) {
    const ScanAheadSettings* s = static_cast<const ScanAheadSettings*>(context);
    SearchJob* job = worker_job(s);
    ScanLog* log = new ScanLog;
    log->settings = s;
    log->words.reserve(64);
    SourceReader* r = &job->reader;
    reader_attach_source(r, source);
    r->total_lines = 0;
    job->total_occurrences = 0;
    int rc = reader_read_line(r);
    if (rc == LINE_END) {
        log->words.push_back(OP_EMPTY);
        return log;
    }
    if (rc == LINE_ERROR) {
        put_status(&log->words, r->status);
        return log;
    }
    log->words.push_back(OP_LINE);
    Recorder fx{job, log};
    if (job->ident_table) file_scan::ident_scan(job, fx);
    else file_scan::text_scan(job, fx);
    return log;
}

void release_digest(void* digest) { delete static_cast<ScanLog*>(digest); }

// --- Carrying a record out -----------------------------------------------

struct Reading {
    const std::vector<uint32_t>& w;
    size_t at = 0;
    bool done() const { return at >= w.size(); }
    uint32_t next() { return w[at++]; }
    // Bytes put by put_bytes, into out[size] (cut to fit); their count.
    size_t bytes(void* out, size_t size) {
        size_t n = next();
        size_t kept = n < size ? n : size;
        if (kept) memcpy(out, w.data() + at, kept);
        at += (n + 3) / 4;
        return kept;
    }
};

SearchStatus read_status(Reading* in, const SearchJob* job) {
    SearchStatus s;
    s.code = static_cast<int>(in->next());
    s.number = static_cast<int>(in->next());
    size_t n = in->bytes(s.text, sizeof s.text - 1);
    s.text[n] = 0;
    // A read failure names the file; the worker did not know its name.
    if (s.code == SEARCH_READ_ERROR) {
        size_t k = strnlen(job->file.name, sizeof s.text - 1);
        memcpy(s.text, job->file.name, k);
        s.text[k] = 0;
    }
    return s;
}

template <class Table>
void add_counts(Table* t, uint32_t mask, Reading* in) {
    for (int i = 0; i < SEARCH_MAX_ENTRIES; ++i) {
        if (!(mask & (1u << i))) continue;
        uint32_t n = in->next();
        if (i >= t->count) continue;
        auto& e = t->entries[i];
        e.occurrences += n;
        if (!e.in_file) {
            e.in_file = 1;
            e.file_count++;
        }
    }
}

// The job's look at the keyboard, as its own scan looks (search/job_scan's
// DirectFx): the hits of a long file found so far go out when due, then
// true on Esc.
bool poll() {
    db_commit_due();
    return raw_key_poll() == RAW_KEY_ESC;
}

}  // namespace

bool scan_ahead_on() { return read_ahead_threads() > 1; }

const void* scan_ahead_context(SearchJob* job) {
    if (!g_snapshots.empty() && g_snapshots.back()->version == job->settings_version)
        return g_snapshots.back().get();
    auto s = std::make_unique<ScanAheadSettings>();
    s->version = job->settings_version;
    s->kind = job->kind;
    if (job->ident_table) s->ident = *job->ident_table;
    if (job->text_table) s->texts = *job->text_table;
    const SourceReader& r = job->reader;
    s->case_option = r.case_option;
    s->trim = r.trim;
    s->normalise = r.normalise;
    s->qualified = r.qualified;
    s->watch = r.watch;
    // The watched forms are the table's: they point into the copy.
    const char* from = reinterpret_cast<const char*>(job->ident_table);
    for (int k = 0; k < s->watch.count; ++k) {
        const char* f = s->watch.form[k];
        if (!job->ident_table || f < from || f >= from + sizeof(IdentTable)) return nullptr;
        s->watch.form[k] = reinterpret_cast<const char*>(&s->ident) + (f - from);
    }
    s->watch_all = r.watch_all;
    s->watch_auto = r.watch_auto;
    s->pass_comments = r.pass_comments;
    s->follow_includes = job->follow_includes;
    if (g_snapshots.empty()) read_ahead_set_digest(scan_digest, release_digest);
    g_snapshots.push_back(std::move(s));
    return g_snapshots.back().get();
}

ScanLog* scan_ahead_usable(SearchJob* job, void* digest, const void* context) {
    ScanLog* log = static_cast<ScanLog*>(digest);
    const ScanAheadSettings* s = static_cast<const ScanAheadSettings*>(context);
    if (log && s && log->settings == s && s->version == job->settings_version && s->kind == job->kind) return log;
    release_digest(digest);
    return nullptr;
}

int scan_ahead_start(const SearchJob* job, const ScanLog* log, SearchStatus* status) {
    Reading in{log->words};
    switch (in.next()) {
    case OP_LINE: return SCAN_AHEAD_LINE;
    case OP_EMPTY: return SCAN_AHEAD_EMPTY;
    default: *status = read_status(&in, job); return SCAN_AHEAD_FAILED;
    }
}

int scan_ahead_replay(SearchJob* job, ScanLog* log) {
    std::unique_ptr<ScanLog> owned(log);
    const uint32_t base = job->reader.total_lines;
    SourceReader* r = &job->reader;
    Reading in{log->words};
    in.next();  // OP_LINE
    auto lines = [&](uint32_t n) { r->total_lines = base + n; };
    while (!in.done()) {
        switch (in.next()) {
        case OP_FILE:
            lines(in.next());
            show_progress(job, job->file.name);
            if (job->ident_table) ident_begin_file(job->ident_table);
            if (job->text_table) text_begin_file(job->text_table);
            job->hit_pending = false;
            job->header_needed = true;
            column_list_clear(&job->columns);
            break;
        case OP_POLL:
            lines(in.next());
            if (poll()) return SCAN_STOP;
            break;
        case OP_TURNS: {
            const uint32_t first = in.next(), step = in.next(), count = in.next();
            for (uint32_t j = 0; j < count; ++j) {
                lines(first + j * step);
                if (poll()) return SCAN_STOP;
                show_progress(job, "");
            }
            break;
        }
        case OP_PROGRESS:
            lines(in.next());
            show_progress(job, "");
            break;
        case OP_PROGRESS_AT:
            lines(in.next());
            show_progress_at(job, "", base + in.next());
            break;
        case OP_EMIT: {
            job->held_number = in.next();
            memset(job->held, 0, sizeof job->held);
            size_t n = in.bytes(job->held, sizeof job->held - 1);
            highlight_clear(r);
            in.bytes(r->highlight, n < sizeof r->highlight ? n : sizeof r->highlight);
            column_list_clear(&job->columns);
            uint32_t columns = in.next();
            for (uint32_t i = 0; i < columns; ++i) {
                uint32_t c = in.next();
                if (job->columns.count < OUTPUT_COLUMN_COUNT)
                    job->columns.columns[job->columns.count++] = static_cast<uint16_t>(c);
            }
            emit_held_hit(job);
            break;
        }
        case OP_COUNTED: {
            const uint32_t n = in.next(), mask = in.next();
            if (job->ident_table) add_counts(job->ident_table, mask, &in);
            else add_counts(job->text_table, mask, &in);
            job->hit_pending = true;
            job->total_occurrences += n;
            break;
        }
        case OP_QUEUE: {
            char name[INCLUDE_NAME_SIZE] = {};
            in.bytes(name, sizeof name - 1);
            SearchStatus status;
            if (queue_include(&job->includes, name, &status) != SEARCH_OK) job_fail(job, status);
            break;
        }
        case OP_FAIL: {
            SearchStatus status = read_status(&in, job);
            job_fail(job, status);
        }
        default:
            return SCAN_DONE;  // not written by a recorder
        }
    }
    return SCAN_DONE;
}

void scan_ahead_release(ScanLog* log) { release_digest(log); }

void scan_ahead_end() {
    read_ahead_stop();
    g_snapshots.clear();
}
