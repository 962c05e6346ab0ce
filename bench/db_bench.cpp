// Record database against SQLite and LMDB (each where it is installed), in
// one process and one run: add N records of 910 bytes with two keys, find
// each by its first key in random order, then walk every record in the
// order of the second key. Each round runs every engine on fresh files, one
// after the other; the table gives each phase's median over the rounds and
// the ratios ours / peer of those medians.
//
// Usage: db_bench [-r rounds] [-e engines] [records [searches [scratch
//        directory [disk buffer blocks]]]]
//        (defaults: 3 rounds, every engine built in (letters o ours, s
//        SQLite, l LMDB), 200000 records, 16 searches, $TMPDIR, 64 blocks;
//        0 blocks runs without the disk buffer)
#ifdef DB_BENCH_SQLITE
#include <sqlite3.h>
#endif
#ifdef DB_BENCH_LMDB
#include <lmdb.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_scratch.h"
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
// The offsets must agree with the field lines of kDictionary below: the file field ends at 10 + 64
// = 74, where the body starts, and the body's 836 bytes end at 910.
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
// Record i depends on nothing but i, g_records and g_searches, so the find phase can make any
// record's key again without a stored list. g_records must be set first: at 0 the division below
// gives 0 hits per search, and the remainder would divide by zero.
Hit hit(int i) {
    // Rounded up, so that the tags never exceed the number of searches. With 10 records and 4
    // searches it is 3: the tags 1000 to 1002 get three hits each and 1003 the last one.
    int per_search = (g_records + g_searches - 1) / g_searches;
    int j = i % per_search;
    // The zeros matter behind the name: callers copy all 64 bytes of it, and in the LMDB key all
    // of them take part in the comparison.
    Hit h{};
    h.tag = 1000 + i / per_search;
    h.line = j + 1;
    std::snprintf(h.file, sizeof h.file, "C:\\PROJECT\\SOURCE\\MODULE%05d.C", j / kLinesPerFile);
    return h;
}
// Fills exactly kBodyLength bytes, with no terminating zero. The digits of i start at byte 33, so
// what stands at byte 40, which the checksums read, shifts with the number of digits: 'i' for
// record 7, a comma for record 199999.
void body_text(int i, char* out) {
    std::memset(out, ' ', kBodyLength);
    int n = std::snprintf(out, kBodyLength,
                          "    result = compute_value(table[%d], limit, &state); /* line */", i);
    // snprintf ended the text with a zero byte; a blank takes its place, so the body is blanks up
    // to its end.
    out[n] = ' ';
}

// Deterministic shuffle for the find order.
std::vector<int> shuffled(int n) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i) v[i] = i;
    // The fixed seed gives every engine, round and run of the same n the same order. It must not
    // be zero, because the xorshift steps below would then yield zero for ever.
    uint32_t seed = 2463534242u;
    for (int i = n - 1; i > 0; --i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        // The modulus is i + 1, so an element may also stay where it is; each place from the end
        // down is settled once, which keeps v a permutation of 0 to n - 1.
        std::swap(v[i], v[seed % uint32_t(i + 1)]);
    }
    return v;
}

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Copied with memcpy because the fields are not aligned: the tag starts at offset 2. The bytes are
// in the machine's own order, which get32 reads back.
void put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
int32_t get32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The result of one engine in one round, in seconds per phase.
struct Times {
    double add = 0, find = 0, walk = 0;
    // Sums bytes and line numbers of the records found and walked. All engines add the same terms,
    // so main can compare the sums; a sum also does not depend on the order in which records with
    // equal second keys arrive.
    long checksum = 0;
    // Ours: index pages read from the file in each phase.
    uint64_t reads[3] = {};
};

// ---- Our database -----------------------------------------------------------

Times run_ours(int n, const std::vector<int>& order) {
    // The dictionary is compiled and written to the current directory, which main has made the
    // scratch directory, before db_open is given its name without the extension.
    std::vector<uint8_t> image;
    std::string error;
    if (!dict_build(kDictionary, &image, &error)) die(error.c_str());
    FILE* f = std::fopen("BENCH.DB", "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    if (db_open("BENCH", 1, 0, 0) != 0) die("db_open failed");
    set_error_hook(bench_error);
    // The one record buffer of the set: fields are stored here before an add or a find, and the
    // record found is read from here.
    uint8_t* buf = set_create(1);
    if (!buf) die("set_create failed");

    Times t;
    char body[kBodyLength];
    // The counter runs on through the whole process, so its value before the first phase is kept
    // and subtracted at the end.
    uint64_t reads = page_cache_stats().reads;
    auto t0 = Clock::now();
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
    t.reads[0] = page_cache_stats().reads;

    t0 = Clock::now();
    set_select_key(1, 0);
    for (int i : order) {
        Hit h = hit(i);
        // The buffer is cleared and given nothing but the two parts of key 0. The body byte added
        // to the checksum below must therefore come from the record that rec_find read in.
        rec_clear(1);
        put32(buf + kTag, h.tag);
        put32(buf + kLine, h.line);
        rec_set_position(1, 0);
        if (rec_find(1) != 2) die("rec_find missed a record");
        t.checksum += get32(buf + kLine) + buf[kBody + 40];
    }
    t.find = seconds_since(t0);
    t.reads[1] = page_cache_stats().reads;

    t0 = Clock::now();
    set_select_key(1, 1);
    int walked = 0;
    for (int r = rec_first(1); r == 1; r = rec_next(1)) {
        ++walked;
        t.checksum += get32(buf + kLine) + buf[kFile + 25] + buf[kBody + 40];
    }
    t.walk = seconds_since(t0);
    t.reads[2] = page_cache_stats().reads;
    if (walked != n) die("the walk missed records");
    for (int p = 2; p > 0; --p) t.reads[p] -= t.reads[p - 1];
    t.reads[0] -= reads;
    set_close(1);
    db_close();
    return t;
}

#ifdef DB_BENCH_SQLITE
// ---- SQLite -----------------------------------------------------------------

void exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    // SQLite may fail without giving a message; the statement's own text is then shown.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) die(msg ? msg : sql);
}

// The caller must finalize the statement: sqlite3_close refuses to close a connection that still
// has one.
sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
    return st;
}

Times run_sqlite(int n, const std::vector<int>& order) {
    sqlite3* db = nullptr;
    if (sqlite3_open("bench.sqlite", &db) != SQLITE_OK) die("sqlite3_open failed");
    // Without a journal a transaction cannot be rolled back, which is acceptable here because any
    // failure ends the run.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // Both indexes exist before the first insert, so the add phase pays for keeping them up, as it
    // does in the other engines.
    exec(db,
         "CREATE TABLE hits(tag INTEGER, line INTEGER, file TEXT, body BLOB);"
         "CREATE UNIQUE INDEX hits_tag ON hits(tag, line);"
         "CREATE INDEX hits_file ON hits(file, line);");

    Times t;
    char body[kBodyLength];
    auto t0 = Clock::now();
    // One transaction holds all the inserts; otherwise each would be committed by itself. The
    // COMMIT falls within the measured time.
    exec(db, "BEGIN");
    sqlite3_stmt* ins = prepare(db, "INSERT INTO hits VALUES(?, ?, ?, ?)");
    for (int i = 0; i < n; ++i) {
        Hit h = hit(i);
        body_text(i, body);
        sqlite3_bind_int(ins, 1, h.tag);
        sqlite3_bind_int(ins, 2, h.line);
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so h and body must
        // stay unchanged until the step is done. The length leaves out the zeros behind the name.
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
        const uint8_t* b = static_cast<const uint8_t*>(sqlite3_column_blob(sel, 3));
        // The blob belongs to the statement and is gone after the reset, so its byte is taken
        // first. Columns count from 0, while the bound parameters above count from 1.
        t.checksum += sqlite3_column_int(sel, 1) + b[40];
        sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    t.find = seconds_since(t0);

    t0 = Clock::now();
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
#endif

#ifdef DB_BENCH_LMDB
// ---- LMDB -------------------------------------------------------------------

// The records in one table under their first key (tag and line, most
// significant byte first, so that the byte order is the numeric one), the
// second key in a table of its own whose duplicate values are the first
// keys, as an index of a record store is kept there. Nothing is synced, as
// SQLite runs without a journal or syncs.
void mdb_check(int rc, const char* what) {
    // Leaves through std::exit, so the scratch directory is still removed by the atexit handler.
    if (rc != MDB_SUCCESS) {
        std::fprintf(stderr, "db_bench: %s: %s\n", what, mdb_strerror(rc));
        std::exit(1);
    }
}

// LMDB compares keys byte by byte from the front. Here 1 is 00 00 00 01 and sorts before 256, 00
// 00 01 00; with the least significant byte first, 256 would come before 1. Negative values would
// sort last, but tags and lines are positive.
void put_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

Times run_lmdb(int n, const std::vector<int>& order) {
    MDB_env* env = nullptr;
    mdb_check(mdb_env_create(&env), "mdb_env_create");
    mdb_check(mdb_env_set_maxdbs(env, 2), "mdb_env_set_maxdbs");
    // The map size is the limit to which the file may grow; a put beyond it fails. It allows 4096
    // bytes a record plus 256 MiB, or 1,087,635,456 bytes for 200000 records. The cast comes
    // before the product, which would overflow an int from 524288 records on.
    mdb_check(mdb_env_set_mapsize(env, size_t(n) * 4096 + (size_t(256) << 20)), "mdb_env_set_mapsize");
    // With MDB_NOSUBDIR the path names the data file itself, and the lock file beside it gets the
    // suffix -lock; main removes both before a round.
    mdb_check(mdb_env_open(env, "bench.lmdb", MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOMETASYNC, 0644),
              "mdb_env_open");
    MDB_txn* txn = nullptr;
    MDB_dbi records = 0, by_file = 0;

    Times t;
    uint8_t record[kRecordLength];
    uint8_t key0[8], key1[68];
    auto t0 = Clock::now();
    // The tables are created in this write transaction. Its commit keeps their handles valid for
    // the read transactions that follow.
    mdb_check(mdb_txn_begin(env, nullptr, 0, &txn), "mdb_txn_begin");
    mdb_check(mdb_dbi_open(txn, "records", MDB_CREATE, &records), "mdb_dbi_open");
    // MDB_DUPSORT lets one file and line hold the first keys of several searches; MDB_DUPFIXED
    // requires these values to be of equal size, here 8 bytes.
    mdb_check(mdb_dbi_open(txn, "by_file", MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &by_file), "mdb_dbi_open");
    for (int i = 0; i < n; ++i) {
        Hit h = hit(i);
        std::memset(record, 0, sizeof record);
        put32(record + kTag, h.tag);
        put32(record + kLine, h.line);
        std::memcpy(record + kFile, h.file, sizeof h.file);
        body_text(i, reinterpret_cast<char*>(record + kBody));
        put_be32(key0, uint32_t(h.tag));
        put_be32(key0 + 4, uint32_t(h.line));
        std::memcpy(key1, h.file, sizeof h.file);
        put_be32(key1 + 64, uint32_t(h.line));
        MDB_val k{sizeof key0, key0}, v{sizeof record, record};
        // MDB_NOOVERWRITE makes a repeated first key an error, as the unique key does in the other
        // engines. The put copies the record, so the same buffers serve the next one.
        if (mdb_put(txn, records, &k, &v, MDB_NOOVERWRITE) != MDB_SUCCESS) die("mdb_put refused a record");
        MDB_val k1{sizeof key1, key1}, v1{sizeof key0, key0};
        mdb_check(mdb_put(txn, by_file, &k1, &v1, 0), "mdb_put");
    }
    mdb_check(mdb_txn_commit(txn), "mdb_txn_commit");
    t.add = seconds_since(t0);

    t0 = Clock::now();
    mdb_check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "mdb_txn_begin");
    for (int i : order) {
        Hit h = hit(i);
        put_be32(key0, uint32_t(h.tag));
        put_be32(key0 + 4, uint32_t(h.line));
        MDB_val k{sizeof key0, key0}, v{};
        if (mdb_get(txn, records, &k, &v) != MDB_SUCCESS) die("lmdb find missed a record");
        // Points into the memory map, with no copy made, and is valid until the transaction ends.
        const uint8_t* r = static_cast<const uint8_t*>(v.mv_data);
        t.checksum += get32(r + kLine) + r[kBody + 40];
    }
    // A read transaction has nothing to commit; aborting it is its normal end.
    mdb_txn_abort(txn);
    t.find = seconds_since(t0);

    t0 = Clock::now();
    mdb_check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "mdb_txn_begin");
    MDB_cursor* cursor = nullptr;
    mdb_check(mdb_cursor_open(txn, by_file, &cursor), "mdb_cursor_open");
    int walked = 0;
    MDB_val k1{}, v1{};
    // MDB_NEXT visits every duplicate of a key before going on to the next key, so the steps
    // number n. The loop ends on any error as well as at the end of the table; the count checked
    // afterwards tells the two apart.
    for (int rc = mdb_cursor_get(cursor, &k1, &v1, MDB_FIRST); rc == MDB_SUCCESS;
         rc = mdb_cursor_get(cursor, &k1, &v1, MDB_NEXT)) {
        MDB_val v{};
        // The value in by_file is the record's first key, ready for use, so each step of the walk
        // costs a second lookup.
        if (mdb_get(txn, records, &v1, &v) != MDB_SUCCESS) die("the lmdb walk lost a record");
        const uint8_t* r = static_cast<const uint8_t*>(v.mv_data);
        ++walked;
        t.checksum += get32(r + kLine) + r[kFile + 25] + r[kBody + 40];
    }
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    t.walk = seconds_since(t0);
    if (walked != n) die("the lmdb walk missed records");
    mdb_env_close(env);
    return t;
}
#endif

}  // namespace

// One engine of the run: its times per round.
struct Engine {
    const char* name;
    char letter;
    Times (*run)(int, const std::vector<int>&);
    const char* file;  // removed before each round
    std::vector<Times> rounds;
};

// Sorts its own copy, so the rounds keep their order. The list must not be empty, which main
// ensures by demanding at least one round. The values 3, 1, 2 give 2; an even count gives the mean
// of the middle two, so 2 and 4 give 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The member pointer picks the phase, so one function serves all three.
double phase_median(const Engine& e, double Times::*phase) {
    std::vector<double> v;
    for (const Times& t : e.rounds) v.push_back(t.*phase);
    return median(v);
}

int main(int argc, char** argv) {
    g_bench_name = "db_bench";
    int rounds = 3;
    std::string engines = "osl";
    int opt;
    while ((opt = getopt(argc, argv, "r:e:")) != -1) {
        if (opt == 'r') rounds = std::atoi(optarg);
        else if (opt == 'e') engines = optarg;
        else die("usage: db_bench [-r rounds] [-e engines] [records [searches [scratch [blocks]]]]");
    }
    // Shifts the arguments so that argv[1] is the first one after the options. For "db_bench -r 5
    // 1000" optind is 3: argc goes from 4 to 2 and argv[1] is "1000".
    argc -= optind - 1;
    argv += optind - 1;
    int n = argc > 1 ? std::atoi(argv[1]) : 200000;
    g_searches = argc > 2 ? std::atoi(argv[2]) : 16;
    const char* tmp = argc > 3 ? argv[3] : std::getenv("TMPDIR");
    int buffers = argc > 4 ? std::atoi(argv[4]) : 64;
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zavbench.XXXXXX";
    // mkdtemp comes last in the condition, so bad arguments leave no directory behind. It writes
    // the name it made into pattern, which holds the real path from here on.
    if (n < 1 || rounds < 1 || g_searches < 1 || g_searches > n || !mkdtemp(pattern.data()))
        die("bad arguments or no scratch directory");
    g_scratch = pattern;
    std::atexit(remove_scratch);
    if (chdir(pattern.c_str()) != 0) die("cannot enter the scratch directory");
    setenv("ZAV_DRIVES", ("C:" + pattern).c_str(), 1);
    std::string err;
    if (!drives_init(&err)) die(err.c_str());
    if (dos_set_buffers(buffers) != 0) die("bad disk buffer block count");

    std::vector<Engine> all;
    all.push_back({"ours", 'o', run_ours, nullptr, {}});
#ifdef DB_BENCH_SQLITE
    all.push_back({"SQLite", 's', run_sqlite, "bench.sqlite", {}});
#endif
#ifdef DB_BENCH_LMDB
    all.push_back({"LMDB", 'l', run_lmdb, "bench.lmdb", {}});
#endif
    // Keeps the order of the table above, whatever the order of the letters: "-e lo" still puts
    // ours first. The tests of run[0] below rely on this.
    std::vector<Engine> run;
    for (Engine& e : all)
        if (engines.find(e.letter) != std::string::npos) run.push_back(e);
    if (run.empty()) die("no engine of those named is built in");

    // Must come before the first engine runs, since hit divides by a value made from it.
    g_records = n;
    std::vector<int> order = shuffled(n);
    for (int r = 0; r < rounds; ++r) {
        for (Engine& e : run) {
            if (e.file) {
                std::remove(e.file);
                // This is the name of LMDB's lock file. For an engine without one the call fails,
                // and the result is ignored.
                std::remove((std::string(e.file) + "-lock").c_str());
            }
            e.rounds.push_back(e.run(n, order));
        }
    }

    std::printf("records: %d of %d bytes, two keys, %d searches, %d disk buffer blocks; medians of %d rounds\n",
                n, kRecordLength, g_searches, buffers, rounds);
    std::printf("%-22s", "phase");
    for (const Engine& e : run) std::printf(" %9s (s)", e.name);
    // The ratio columns appear when ours is among the engines, one for each peer; with "-e sl"
    // there are none.
    for (size_t i = 1; i < run.size() && run[0].letter == 'o'; ++i) std::printf(" %9s", (std::string("/ ") + run[i].name).c_str());
    std::printf("\n");
    struct Phase {
        const char* name;
        double Times::*field;
    };
    const Phase phases[] = {{"add", &Times::add}, {"find by key 0", &Times::find}, {"walk in key 1 order", &Times::walk}};
    for (const Phase& p : phases) {
        std::printf("%-22s", p.name);
        for (const Engine& e : run) std::printf(" %13.3f", phase_median(e, p.field));
        // The quotient of two medians: below 1, ours took less time than the peer.
        for (size_t i = 1; i < run.size() && run[0].letter == 'o'; ++i)
            std::printf(" %9.2f", phase_median(run[0], p.field) / phase_median(run[i], p.field));
        std::printf("\n");
    }
    if (run[0].letter == 'o') {
        // Taken from the first round alone, not as a median.
        const uint64_t* reads = run[0].rounds[0].reads;
        std::printf("index pages read from the file, one round: add %llu, find %llu, walk %llu\n",
                    static_cast<unsigned long long>(reads[0]), static_cast<unsigned long long>(reads[1]),
                    static_cast<unsigned long long>(reads[2]));
    }
    // Every round of every engine is held against the first round of the first engine. A
    // difference is reported but leaves the exit status at 0.
    for (const Engine& e : run)
        for (const Times& t : e.rounds)
            if (t.checksum != run[0].rounds[0].checksum)
                std::printf("warning: %s's checksum differs (%ld vs %ld)\n", e.name, t.checksum,
                            run[0].rounds[0].checksum);
    return 0;
}
