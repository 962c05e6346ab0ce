// Record database against SQLite, in one process and one run: add N records
// of 910 bytes with two keys, find each by its first key in random order,
// then walk every record in the order of the second key. Prints each
// phase's time and the ratio ours / SQLite.
//
// Usage: db_bench [records [searches [scratch directory [disk buffer blocks]]]]
//        (defaults: 200000 records, 16 searches, $TMPDIR, 64 blocks; 0 blocks
//        runs without the disk buffer)
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/db.h"
#include "db/dict_build.h"
#include "db/page_cache.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"

namespace {

// Record layout (910 bytes): status word, 32-bit tag at 2, 32-bit line
// number at 6, 64-byte file name at 10, the rest a body of text.
constexpr int kRecordLength = 910;
// These offsets repeat the ones in kDictionary, so the two change together; the body takes what is
// left, 910 - 74 = 836 bytes.
constexpr int kTag = 2, kLine = 6, kFile = 10, kBody = 74;
constexpr int kBodyLength = kRecordLength - kBody;
constexpr int kLinesPerFile = 250;

const char* kDictionary =
    "database BENCH version 1\n"
    "set 1 length 910\n"
    "field 0 tag 2 4 int32\n"
    "field 1 line 6 4 int32\n"
    "field 2 file 10 64 text\n"
    "field 3 body 74 836 text\n"
    "key 0 unique tag line\n"
    "key 1 duplicates file line\n";

// Record i of n: the hits of g_searches searches, written search after
// search (one tag each), each search going through the files in order; the
// line number counts the hits of a search, 250 to a file. With one search
// both keys grow at their right end; with several, every search after the
// first goes through the whole of the second key again.
int g_searches = 16;
struct Hit {
    int32_t tag;
    int32_t line;
    char file[64];
};
int g_records = 0;
// Computes record i from its number alone, so both databases get the same data and a find can
// rebuild the key it needs. g_records must be set first: at 0, per_search becomes 0 and the
// division fails.
Hit hit(int i) {
    // Rounds up, so the last search may be shorter: 10 records in 3 searches give 4, 4 and 2 hits
    // under tags 1000, 1001 and 1002.
    int per_search = (g_records + g_searches - 1) / g_searches;
    int j = i % per_search;
    // Zeroes the whole name field, because run_ours copies all 64 bytes, including those after the
    // text, into the record.
    Hit h{};
    h.tag = 1000 + i / per_search;
    h.line = j + 1;
    // The zero-padded number makes text order equal file order, up to 99999; j = 250 starts
    // MODULE00001.C.
    std::snprintf(h.file, sizeof h.file, "C:\\PROJECT\\SOURCE\\MODULE%05d.C", j / kLinesPerFile);
    return h;
}
void body_text(int i, char* out) {
    std::memset(out, ' ', kBodyLength);
    int n = std::snprintf(out, kBodyLength,
                          "    result = compute_value(table[%d], limit, &state); /* line */", i);
    // snprintf ended the text with a zero byte at n; a space there keeps the body all text, with
    // no terminator.
    out[n] = ' ';
}

// Deterministic shuffle for the find order.
std::vector<int> shuffled(int n) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i) v[i] = i;
    uint32_t seed = 2463534242u;
    // Walks down from the end, swapping each place with one in 0..i, so v stays a permutation and
    // each record is looked up exactly once. The fixed, nonzero seed repeats the same order in
    // every run; a zero seed would stay zero through the shifts.
    for (int i = n - 1; i > 0; --i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        std::swap(v[i], v[seed % uint32_t(i + 1)]);
    }
    return v;
}

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Goes through memcpy since the fields at 2 and 6 need not be aligned for a 32-bit access; the
// bytes stay in host order.
void put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
int32_t get32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::string g_scratch;
// Returning the result of remove makes nftw stop at the first entry that cannot be deleted.
int remove_entry(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }
// Removes the scratch directory at exit, also after die().
void remove_scratch() {
    // An empty name means no directory was made. The process works inside the directory, so it
    // moves out before deleting it.
    if (g_scratch.empty() || chdir("/") != 0) return;
    // FTW_DEPTH visits a directory after its contents, when it is empty enough to remove; FTW_PHYS
    // keeps the walk from following symbolic links.
    nftw(g_scratch.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
}

// Leaves through exit, which runs the atexit handlers, so the scratch directory goes once main has
// registered its removal.
void die(const char* what) {
    std::fprintf(stderr, "db_bench: %s\n", what);
    std::exit(1);
}

void bench_error(int code, const char* detail) {
    std::fprintf(stderr, "db_bench: database error %d: %s\n", code, detail);
    std::exit(1);
}

// Seconds per phase, and a sum over the values read back. Addition ignores order, so both
// databases must reach the same sum even if equal keys come out in a different order.
struct Times {
    double add = 0, find = 0, walk = 0;
    long checksum = 0;
};

// ---- Our database -----------------------------------------------------------

Times run_ours(int n, const std::vector<int>& order) {
    // The dictionary is compiled in memory and written to the working directory, by then the
    // scratch directory, before db_open looks for it. This setup is not timed.
    std::vector<uint8_t> image;
    std::string error;
    if (!dict_build(kDictionary, &image, &error)) die(error.c_str());
    FILE* f = std::fopen("BENCH.DB", "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    if (db_open("BENCH", 1, 0, 0) != 0) die("db_open failed");
    set_error_hook(bench_error);
    // The one record buffer of set 1: the loops fill it before rec_add and rec_find, and read
    // found records from it.
    uint8_t* buf = set_create(1);
    if (!buf) die("set_create failed");

    Times t;
    char body[kBodyLength];
    auto t0 = Clock::now();
    // Making the record is part of the timed loop here and in run_sqlite, so its cost falls on
    // both sides.
    for (int i = 0; i < n; ++i) {
        Hit h = hit(i);
        rec_clear(1);
        put32(buf + kTag, h.tag);
        put32(buf + kLine, h.line);
        std::memcpy(buf + kFile, h.file, sizeof h.file);
        body_text(i, body);
        std::memcpy(buf + kBody, body, kBodyLength);
        if (rec_add(1) != 1) die("rec_add refused a record");
    }
    t.add = seconds_since(t0);

    t0 = Clock::now();
    set_select_key(1, 0);
    for (int i : order) {
        // Only tag and line are filled in, as key 0 consists of these two fields.
        Hit h = hit(i);
        rec_clear(1);
        put32(buf + kTag, h.tag);
        put32(buf + kLine, h.line);
        rec_set_position(1, 0);
        if (rec_find(1) != 2) die("rec_find missed a record");
        // Reads a field and a body byte, the same ones as the SQLite loop, so the sums can be
        // compared.
        t.checksum += get32(buf + kLine) + buf[kBody + 40];
    }
    t.find = seconds_since(t0);

    t0 = Clock::now();
    set_select_key(1, 1);
    int walked = 0;
    for (int r = rec_first(1); r == 1; r = rec_next(1)) {
        ++walked;
        t.checksum += get32(buf + kLine) + buf[kFile + 25] + buf[kBody + 40];
    }
    t.walk = seconds_since(t0);
    // The loop above ends on any result other than 1, so only this count tells a full walk from
    // one that broke off.
    if (walked != n) die("the walk missed records");
    set_close(1);
    db_close();
    return t;
}

// ---- SQLite -----------------------------------------------------------------

void exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) die(msg ? msg : sql);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
    return st;
}

Times run_sqlite(int n, const std::vector<int>& order) {
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) die("sqlite3_open failed");
    // Turns off the rollback journal and the waits for the disk, so the times leave out SQLite's
    // crash protection.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // Both indexes exist before the first insert, so the add phase includes maintaining them row
    // by row.
    exec(db,
         "CREATE TABLE hits(tag INTEGER, line INTEGER, file TEXT, body BLOB);"
         "CREATE UNIQUE INDEX hits_tag ON hits(tag, line);"
         "CREATE INDEX hits_file ON hits(file, line);");

    Times t;
    char body[kBodyLength];
    auto t0 = Clock::now();
    // One transaction spans all inserts; otherwise each would commit by itself. The COMMIT falls
    // inside the timed phase.
    exec(db, "BEGIN");
    sqlite3_stmt* ins = prepare(db, "INSERT INTO hits VALUES(?, ?, ?, ?)");
    for (int i = 0; i < n; ++i) {
        Hit h = hit(i);
        body_text(i, body);
        sqlite3_bind_int(ins, 1, h.tag);
        sqlite3_bind_int(ins, 2, h.line);
        // SQLITE_STATIC makes no copy: h and body must stay unchanged until the step has run,
        // which they do within one pass.
        sqlite3_bind_text(ins, 3, h.file, int(std::strlen(h.file)), SQLITE_STATIC);
        sqlite3_bind_blob(ins, 4, body, kBodyLength, SQLITE_STATIC);
        if (sqlite3_step(ins) != SQLITE_DONE) die(sqlite3_errmsg(db));
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "COMMIT");
    t.add = seconds_since(t0);

    t0 = Clock::now();
    sqlite3_stmt* sel = prepare(db, "SELECT tag, line, file, body FROM hits WHERE tag = ? AND line = ?");
    for (int i : order) {
        Hit h = hit(i);
        sqlite3_bind_int(sel, 1, h.tag);
        sqlite3_bind_int(sel, 2, h.line);
        if (sqlite3_step(sel) != SQLITE_ROW) die("sqlite find missed a record");
        // Columns count from 0, while bound parameters count from 1. The blob pointer is valid
        // only until the reset, so the byte is read first.
        const uint8_t* b = static_cast<const uint8_t*>(sqlite3_column_blob(sel, 3));
        t.checksum += sqlite3_column_int(sel, 1) + b[40];
        sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    t.find = seconds_since(t0);

    t0 = Clock::now();
    // The same order as key 1. Several searches share a file and line, and the order among those
    // rows is left open.
    sqlite3_stmt* walk = prepare(db, "SELECT tag, line, file, body FROM hits ORDER BY file, line");
    int walked = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
        ++walked;
        const uint8_t* file = sqlite3_column_text(walk, 2);
        const uint8_t* b = static_cast<const uint8_t*>(sqlite3_column_blob(walk, 3));
        t.checksum += sqlite3_column_int(walk, 1) + file[25] + b[40];
    }
    sqlite3_finalize(walk);
    t.walk = seconds_since(t0);
    if (walked != n) die("the sqlite walk missed records");
    sqlite3_close(db);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 200000;
    g_searches = argc > 2 ? std::atoi(argv[2]) : 16;
    const char* tmp = argc > 3 ? argv[3] : std::getenv("TMPDIR");
    int buffers = argc > 4 ? std::atoi(argv[4]) : 64;
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zavbench.XXXXXX";
    // mkdtemp comes last, so bad numbers create no directory, and it writes the final name into
    // pattern. More searches than records is refused: 10 records with the default 16 searches
    // stops here.
    if (n < 1 || g_searches < 1 || g_searches > n || !mkdtemp(pattern.data()))
        die("bad arguments or no scratch directory");
    g_scratch = pattern;
    std::atexit(remove_scratch);
    if (chdir(pattern.c_str()) != 0) die("cannot enter the scratch directory");
    setenv("ZAV_DRIVES", ("C:" + pattern).c_str(), 1);
    std::string err;
    if (!drives_init(&err)) die(err.c_str());
    if (dos_set_buffers(buffers) != 0) die("bad disk buffer block count");

    // Must precede both runs, since hit divides by a value derived from it.
    g_records = n;
    std::vector<int> order = shuffled(n);
    Times ours = run_ours(n, order);
    PageCacheStats cache = page_cache_stats();
    Times lite = run_sqlite(n, order);

    std::printf("records: %d of %d bytes, two keys, %d searches, %d disk buffer blocks\n", n, kRecordLength,
                g_searches, buffers);
    std::printf("%-28s %10s %10s %8s\n", "phase", "ours (s)", "SQLite (s)", "ratio");
    auto row = [](const char* name, double a, double b) {
        // A ratio below 1 means ours was faster: 1.5 s against 3.0 s prints 0.50.
        std::printf("%-28s %10.3f %10.3f %8.2f\n", name, a, b, a / b);
    };
    row("add", ours.add, lite.add);
    row("find by key 0", ours.find, lite.find);
    row("walk in key 1 order", ours.walk, lite.walk);
    std::printf("index page cache: %llu page reads, %llu page writes\n",
                static_cast<unsigned long long>(cache.reads), static_cast<unsigned long long>(cache.writes));
    // A mismatch only prints a warning; the exit status stays 0.
    if (ours.checksum != lite.checksum)
        std::printf("warning: checksums differ (%ld vs %ld)\n", ours.checksum, lite.checksum);
    return 0;
}
