// Dropping the oldest kept search, as zav does before each search: the
// records of one search in set 3 (7000 hits by default), in the steady
// state of a set that keeps 10 searches (each round adds a search and drops
// the oldest), followed by the reclaim of the index pages the drop emptied;
// the database is opened afresh for each drop, as a zav command opens it.
// The set's first change of the command (its mark committed to the disk)
// is made and timed before the drop.
// Two ways, each on its own set built the same way: one record after the
// other (each found again and deleted, from the last slot back, as zav did
// before rec_delete_front), and rec_delete_front. Prints each way's median
// time per drop and per record over the measured rounds, and whether both
// ways left the same files.
//
// Usage: keep_bench [hits [kept [rounds [scratch directory]]]]
//        (defaults: 7000 hits, 10 searches kept, 7 rounds measured after
//        kept + 2 rounds of warm-up, $TMPDIR)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "db/change_mark.h"
#include "bench/bench_scratch.h"
#include "db/db.h"
#include "db/db_bytes.h"
#include "db/dict_build.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"
#include "shell/suite_record_check.h"
#include "shell/suite_records.h"

namespace {

// Set 3 as the suite's dictionary defines it.
const char* kDictionary =
    "database ZAV version 1\n"
    "set 3 length 910\n"
    "field 0 result_tag   2   4   int32\n"
    "field 1 output_line  6   4   int32\n"
    "field 2 file_name    10  64  text\n"
    "field 3 directory    74  70  text\n"
    "field 4 line_number  144 4   int32\n"
    "field 5 line_text    148 250 text\n"
    "field 6 cells        398 512 text\n"
    "key 0 duplicates result_tag output_line\n"
    "key 1 duplicates result_tag file_name line_number\n";

constexpr int kHitsPerFile = 40;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Output line `line` of search `tag`: a hit in one of the files, whose
// order (a directory walk's, not sorted) differs from search to search.
void fill_hit(uint8_t* r, int32_t tag, int line) {
    std::memset(r, 0, 910);
    put_le32(r + kHitLayout.result_tag, static_cast<uint32_t>(tag));
    put_le32(r + kHitLayout.output_line, static_cast<uint32_t>(line));
    int file = (line - 1) / kHitsPerFile;
    int shown = static_cast<int>((static_cast<uint32_t>(file) * 2654435761u + static_cast<uint32_t>(tag)) % 100000u);
    std::snprintf(reinterpret_cast<char*>(r + kHitLayout.file_name), 64, "MODULE%05d.C", shown);
    std::snprintf(reinterpret_cast<char*>(r + kHitLayout.directory), 70, "C:\\PROJECT\\SOURCE\\PART%02d", file % 37);
    put_le32(r + kHitLayout.line_number, static_cast<uint32_t>(10 + ((line - 1) % kHitsPerFile) * 7));
    char* text = reinterpret_cast<char*>(r + kHitLayout.text);
    int n = std::snprintf(text, OUTPUT_TEXT_SIZE, "%5d: result = compute_value(table[%d], limit, &state);",
                          10 + line, line);
    uint8_t* cells = r + kHitLayout.cells;
    for (int i = 0; i < OUTPUT_BLANK_CELLS; ++i) {
        cells[2 * i] = i < n ? static_cast<uint8_t>(text[i]) : ' ';
        cells[2 * i + 1] = ATTR_NORMAL;
    }
}

void add_search(uint8_t* r, int32_t tag, int hits) {
    for (int line = 1; line <= hits; ++line) {
        rec_clear(SET_HITS);
        fill_hit(r, tag, line);
        if (rec_add(SET_HITS) != 1) die("rec_add refused a hit");
    }
}

// Sets the buffer to the first key value of `tag`.
void bound_of(uint8_t* r, int32_t tag) {
    rec_clear(SET_HITS);
    put_le32(r + kHitLayout.result_tag, static_cast<uint32_t>(tag));
    put_le32(r + kHitLayout.output_line, static_cast<uint32_t>(INT32_MIN));
    rec_set_position(SET_HITS, 0);
}

// The drop as zav made it record by record: every record of the tags
// below `keep_from` found in key order, then each read again and deleted,
// from the last slot back.
int drop_one_by_one(uint8_t* r, int32_t keep_from) {
    std::vector<uint32_t> positions;
    set_select_key(SET_HITS, 0);
    for (int found = rec_first(SET_HITS);
         found && static_cast<int32_t>(le32(r + kHitLayout.result_tag)) < keep_from; found = rec_next(SET_HITS))
        positions.push_back(rec_position(SET_HITS));
    std::sort(positions.begin(), positions.end(), [](uint32_t a, uint32_t b) { return a > b; });
    for (uint32_t p : positions) {
        if (rec_goto(SET_HITS, p) != 1) die("rec_goto missed a record");
        rec_delete(SET_HITS);
    }
    return static_cast<int>(positions.size());
}

int drop_at_once(uint8_t* r, int32_t keep_from) {
    set_select_key(SET_HITS, 0);
    bound_of(r, keep_from);
    return rec_delete_front(SET_HITS);
}

struct Way {
    const char* name;
    int (*drop)(uint8_t*, int32_t);
    std::vector<double> seconds;
    std::vector<double> marks;  // the set's first change marked
};

// Runs the rounds of one way in directory `dir`.
void run_way(Way* way, const std::string& name, int hits, int kept, int warm, int rounds) {
    std::string dir = g_scratch + "/" + name;
    mkdir(dir.c_str(), 0755);
    if (chdir(dir.c_str()) != 0) die("cannot enter a scratch directory");
    std::vector<uint8_t> image;
    std::string error;
    if (!dict_build(kDictionary, &image, &error)) die(error.c_str());
    FILE* f = std::fopen("ZAV.DB", "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    if (db_open(("C:\\" + name + "\\ZAV").c_str(), 1, 0, 0) != 0) die("db_open failed");
    set_error_hook(bench_error);
    uint8_t* r = set_create(SET_HITS);
    if (!r) die("set_create failed");
    for (int round = 1; round <= warm + rounds; ++round) {
        add_search(r, round, hits);
        if (round <= kept) continue;
        // zav drops the oldest in a command of its own: the set opened
        // afresh, nothing of it in the program's caches yet.
        set_close(SET_HITS);
        db_close();
        if (db_open(("C:\\" + name + "\\ZAV").c_str(), 1, 0, 0) != 0) die("db_open failed");
        set_error_hook(bench_error);
        r = set_open(SET_HITS);
        if (!r) die("set_open failed");
        // The set's first change of a run puts its mark on the disk first
        // (commits of the dictionary and the data file): timed apart, as
        // any change of the command pays it, whatever it is.
        auto t0 = Clock::now();
        if (!db_begin_change(db_set_for_operation(SET_HITS), 1)) die("the set could not be marked");
        double mark = seconds_since(t0);
        t0 = Clock::now();
        int dropped = way->drop(r, round - kept + 1);
        if (set_reclaim_index_pages(SET_HITS) < 0) die("the reclaim failed");
        double s = seconds_since(t0);
        if (dropped != hits) die("a drop missed records");
        if (round > warm) {
            way->seconds.push_back(s);
            way->marks.push_back(mark);
        }
    }
    set_close(SET_HITS);
    db_close();
    if (chdir(g_scratch.c_str()) != 0) die("cannot go back to the scratch directory");
}

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    g_bench_name = "keep_bench";
    int hits = argc > 1 ? std::atoi(argv[1]) : 7000;
    int kept = argc > 2 ? std::atoi(argv[2]) : 10;
    int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    const char* tmp = argc > 4 ? argv[4] : std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zavkeep.XXXXXX";
    if (hits < 1 || kept < 1 || rounds < 1 || !mkdtemp(pattern.data())) die("bad arguments or no scratch directory");
    g_scratch = pattern;
    std::atexit(remove_scratch);
    setenv("ZAV_DRIVES", ("C:" + pattern).c_str(), 1);
    std::string err;
    if (!drives_init(&err)) die(err.c_str());
    suite_record_checks_install();

    const int warm = kept + 2;
    Way ways[] = {{"one by one", drop_one_by_one, {}, {}}, {"at once", drop_at_once, {}, {}}};
    const char* dirs[] = {"ONE", "ONCE"};
    for (int i = 0; i < 2; ++i) run_way(&ways[i], dirs[i], hits, kept, warm, rounds);

    std::printf("dropping the oldest of %d kept searches of %d hits (set 3), with the reclaim; medians of %d rounds\n",
                kept, hits, rounds);
    std::printf("%-12s %12s %16s %16s\n", "way", "drop (ms)", "per record (us)", "set marked (ms)");
    for (const Way& w : ways) {
        double s = median(w.seconds);
        std::printf("%-12s %12.2f %16.2f %16.2f\n", w.name, s * 1e3, s * 1e6 / hits, median(w.marks) * 1e3);
    }
    std::printf("ratio at once / one by one: %.3f\n", median(ways[1].seconds) / median(ways[0].seconds));
    bool same = true;
    for (const char* name : {"ZAV03.DAT", "ZAV03.IDX"})
        same = same && file_bytes(pattern + "/ONE/" + name) == file_bytes(pattern + "/ONCE/" + name);
    std::printf("files of both ways: %s\n", same ? "the same" : "DIFFERENT");
    return same ? 0 : 1;
}
