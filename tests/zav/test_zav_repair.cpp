// Damaged and torn databases through zav: every damage is reported, never
// used in silence; the next command (or zav repair) repairs it and keeps the
// results of completed searches; and srcfind killed at any moment of a
// large search leaves a database that the next command brings back.
#include <chrono>
#include <map>
#include <signal.h>
#include <thread>

#include "shell/suite_records.h"
#include "tests/db/db_files_reader.h"
#include "tests/zav/zav_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kHitLength = HIT_RECORD_SIZE;
constexpr uint32_t kConfigLength = CFG_RECORD_SIZE;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The lines of `zav show 3`, by result tag.
std::map<int, std::vector<std::string>> by_tag(const std::string& shown) {
    std::map<int, std::vector<std::string>> out;
    std::istringstream in(shown);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("tag=", 0) == 0) out[std::atoi(line.c_str() + 4)].push_back(line);
    return out;
}

Bytes read(const fs::path& p) { return db_files::read_file(p.string()); }
void put(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
void set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void set32(Bytes& b, size_t at, uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

// The leaves of key k, first to last, and its root.
std::vector<uint16_t> leaves(const Bytes& ix, int k) {
    std::vector<uint16_t> out;
    for (uint16_t p = db_files::keys_of(ix)[k].first_leaf; p && out.size() < 1000;
         p = db_files::u16(ix, p * 1024u + 6))
        out.push_back(p);
    return out;
}
uint16_t root(const Bytes& ix, int k) {
    size_t d = 16;
    for (int i = 0; i < k; ++i) d += ix[d] + 4 * ix[d + 1];
    return static_cast<uint16_t>(db_files::u16(ix, d + 6));
}

struct Damage {
    const char* name;
    const char* file;
    void (*apply)(const fs::path& file);
    int lost;  // records of the first search the damage destroys
};

const Damage kDamages[] = {
    {"leaf chain in a loop", "ZAV03.IDX",
     [](const fs::path& f) {
         Bytes b = read(f);
         std::vector<uint16_t> l = leaves(b, 0);
         set16(b, l[1] * 1024u + 6, l[0]);
         put(f, b);
     },
     0},
    {"page that is its own child", "ZAV03.IDX",
     [](const fs::path& f) {
         Bytes b = read(f);
         uint16_t r = root(b, 0);
         set16(b, r * 1024u + 8, r);
         put(f, b);
     },
     0},
    {"zeroed page", "ZAV03.IDX",
     [](const fs::path& f) {
         Bytes b = read(f);
         std::fill_n(b.begin() + leaves(b, 0)[1] * 1024, 1024, 0);
         put(f, b);
     },
     0},
    // A zeroed leaf reads as an empty leaf that ends its chain: the key's
    // first and last leaves tell it apart.
    {"first leaf zeroed", "ZAV03.IDX",
     [](const fs::path& f) {
         Bytes b = read(f);
         std::fill_n(b.begin() + leaves(b, 0)[0] * 1024, 1024, 0);
         put(f, b);
     },
     0},
    // A record's key field overwritten: the record no longer carries the
    // key of the entry that leads to it (its output line is 0 now).
    {"key field of a record zeroed", "ZAV03.DAT",
     [](const fs::path& f) {
         Bytes b = read(f);
         set32(b, 16 + 103 * kHitLength + HIT_OUTPUT_LINE, 0);
         put(f, b);
     },
     1},
    {"random overwrite", "ZAV03.IDX",
     [](const fs::path& f) {
         Bytes b = read(f);
         uint32_t seed = 11;
         size_t at = leaves(b, 0)[0] * 1024u + 40;
         for (int i = 0; i < 300; ++i)
             b[at + i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
         put(f, b);
     },
     0},
    {"header zeroed", "ZAV03.DAT",
     [](const fs::path& f) {
         Bytes b = read(f);
         std::fill_n(b.begin(), 16, 0);
         put(f, b);
     },
     0},
    {"live count 7FFFFFFFh", "ZAV03.DAT",
     [](const fs::path& f) {
         Bytes b = read(f);
         set32(b, 6, 0x7FFFFFFF);
         put(f, b);
     },
     0},
    {"bad status word", "ZAV03.DAT",
     [](const fs::path& f) {
         Bytes b = read(f);
         set16(b, 16 + 10 * kHitLength, 0x1234);
         put(f, b);
     },
     0},
    {"data file cut short", "ZAV03.DAT", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 7); },
     1},
    {"configuration cut to 0 bytes", "ZAV00.DAT", [](const fs::path& f) { fs::resize_file(f, 0); }, 0},
    {"configuration cut to 16 bytes", "ZAV00.DAT", [](const fs::path& f) { fs::resize_file(f, 16); }, 0},
    {"configuration record deleted", "ZAV00.DAT",
     [](const fs::path& f) {
         Bytes b = read(f);
         set32(b, 2, 16);  // the free chain: the record's slot
         set32(b, 6, 0);   // no live record
         set16(b, 16, 0xFFFF);
         set32(b, 18, 0);
         put(f, b);
     },
     0},
    {"configuration missing", "ZAV00.DAT", [](const fs::path& f) { fs::remove(f); }, 0},
    // The dictionary is the suite's: one lost or overwritten is put back,
    // and the sets keep their records.
    {"dictionary missing", "ZAV.DB", [](const fs::path& f) { fs::remove(f); }, 0},
    // A transaction journal that cannot be undone is removed by the repair.
    {"damaged journal left", "ZAV99@.DAT", [](const fs::path& f) { put(f, Bytes(100, 0x5A)); }, 0},
    {"dictionary overwritten", "ZAV.DB",
     [](const fs::path& f) {
         Bytes b = read(f);
         std::fill(b.begin() + 16, b.end(), 0x5A);
         put(f, b);
     },
     0},
};

class ZavRepair : public ZavRun, public ::testing::WithParamInterface<Damage> {
protected:
    // Both files of set 3 agree, by a reader that knows only their format.
    void expect_set3_sound(const std::string& when) {
        EXPECT_EQ(
            db_files::check_set((data_ / "ZAV03.DAT").string(), (data_ / "ZAV03.IDX").string(), kHitLength),
            "")
            << when;
    }
};

// Damage is reported by the first command that reads the damaged part
// (`zav show 3` reads the whole set in key 0 order and set 0; a search
// also descends the trees): the command either repairs it first, saying
// so, and goes on, or it stops with status 1, and then zav repairs it at
// once when srcfind found it, else the next command does, as the message
// says. A command that meets no damage prints what it should. Afterwards
// the records of the search made before the damage are all kept (but what
// the damage itself destroyed), and zav repair finds the database sound.
TEST_P(ZavRepair, DamageIsReportedAndTheNextCommandRepairsIt) {
    const Damage& d = GetParam();
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "int alpha;\n";
    write("a.c", lines);
    write("b.c", "int alpha;\n");
    ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0);
    std::vector<std::string> first = by_tag(zav({"show", "3"}).out)[1];
    ASSERT_EQ(first.size(), 104u);
    std::vector<std::string> expected(first.begin(), first.end() - d.lost);

    d.apply(data_ / d.file);
    bool reported = false;
    for (const char* command : {"show", "find"}) {
        bool show = std::string(command) == "show";
        ZavResult r = show ? zav({"show", "3"}) : zav({"find", "alpha", "b.c"});
        bool repairing = contains(r.err, "repairing it") || contains(r.err, "defaults again");
        if (r.status != 0) {
            EXPECT_EQ(r.status, 2) << command << r.err;
            EXPECT_TRUE(repairing || contains(r.err, "the next zav command repairs it")) << command << r.err;
            reported = true;
            break;
        }
        if (repairing) {
            reported = true;
            break;
        }
        EXPECT_EQ(r.err, "") << command;
        if (show) {
            EXPECT_EQ(by_tag(r.out)[1], expected) << "a damaged set shown in silence";
        } else {
            EXPECT_EQ(r.out.substr(0, 17), "b.c:1:int alpha;\n") << r.out;
        }
    }
    EXPECT_TRUE(reported) << "the damage was never reported";
    ZavResult next = zav({"find", "alpha", "b.c"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out.substr(0, 17), "b.c:1:int alpha;\n") << next.out << next.err;
    expect_set3_sound(d.name);

    EXPECT_EQ(by_tag(zav({"show", "3"}).out)[1], expected);
    ZavResult config = zav({"show", "0"});
    EXPECT_TRUE(contains(config.out, "result_tag = ")) << config.out;
    ZavResult repair = zav({"repair"});
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_TRUE(contains(repair.out, "is sound")) << repair.out;
    EXPECT_EQ(repair.err, "");
}

INSTANTIATE_TEST_SUITE_P(Files, ZavRepair, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& p) {
                             std::string n;
                             for (const char* c = p.param.name; *c; ++c)
                                 n += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return n;
                         });

// srcfind's pid once zav has started it, or 0.
pid_t child_of(pid_t zav) {
    for (int i = 0; i < 4000; ++i) {
        std::ifstream in("/proc/" + std::to_string(zav) + "/task/" + std::to_string(zav) + "/children");
        pid_t child = 0;
        if (in >> child) return child;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return 0;
}

// Whether a process runs still (not ended, not a zombie).
bool running(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string skip, state;
    return in >> skip >> skip >> state && state != "Z";
}

// The live-record count in the header of a data file (offset 6) as the
// host has it: it follows the search's writes also when the records take
// slots that older searches left free.
std::uintmax_t live_records(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    uint8_t b[4] = {};
    if (!in.seekg(6) || !in.read(reinterpret_cast<char*>(b), 4)) return 0;
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uintmax_t>(b[3]) << 24;
}

// srcfind killed by SIGKILL at moments spread over a large search, from its
// start to its end: moment i comes when the data file of set 3 counts i / 32
// of the records the whole search writes more (the disk buffers hand them
// to the host 128 KiB at a time), so that the moments follow the search
// however fast the machine runs. After each kill the next command works, the files
// of set 3 agree with each other by a reader of their format, and the
// search completed before the killed one is there line for line.
TEST_F(ZavRepair, ASearchKilledAtAnyMomentCostsNoCompletedResults) {
    std::string big;
    for (int i = 0; i < 8000; ++i) big += "int alpha; /* line " + std::to_string(i) + " */\n";
    write("big.c", big);
    write("small.c", "int alpha;\nalpha();\n");
    const std::vector<std::string> env = {"ZAV_KEEP=3"};
    const fs::path hits = data_ / "ZAV03.DAT";
    ASSERT_EQ(zav({"find", "alpha", "big.c"}, env).status, 0);
    ZavResult small = zav({"find", "alpha", "small.c"}, env);
    ASSERT_EQ(small.status, 0) << small.err;
    std::map<int, std::vector<std::string>> shown = by_tag(zav({"show", "3"}, env).out);
    const std::uintmax_t growth = shown.begin()->second.size();  // records of the large search

    const int kKills = 32;
    int in_flight = 0;
    for (int i = 0; i < kKills; ++i) {
        const auto [done_tag, done_lines] = *shown.rbegin();  // the search completed last
        pid_t pid = start({"find", "alpha", "big.c"}, env, "", "k");
        pid_t child = child_of(pid);
        std::uintmax_t from = live_records(hits), target = from + growth * i / kKills;
        while (child > 0 && running(child) && live_records(hits) < target)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (child > 0 && running(child) && kill(child, SIGKILL) == 0) ++in_flight;
        finish(pid, "k");

        std::string when =
            "kill " + std::to_string(i) + " at " + std::to_string(live_records(hits) - from) + " records";
        ZavResult next = zav({"find", "alpha", "small.c"}, env);
        ASSERT_EQ(next.status, 0) << when << ": " << next.err;
        EXPECT_EQ(next.out.substr(0, 19), "small.c:1:int alpha") << when << next.out;
        expect_set3_sound(when);
        shown = by_tag(zav({"show", "3"}, env).out);
        EXPECT_EQ(shown[done_tag], done_lines) << when;
    }
    EXPECT_GE(in_flight, kKills - 2);
}


// A write that fails anywhere in a search (zav's dropping of older results,
// srcfind's records and index pages, the change marks) is told or harmless:
// the next command works, set 3's files agree, and the search completed
// before it is there line for line.
TEST_F(ZavRepair, AWriteFaultAnywhereInASearchCostsNoCompletedResults) {
    std::string big;
    for (int i = 0; i < 300; ++i) big += "int alpha; /* line " + std::to_string(i) + " */\n";
    write("big.c", big);
    write("small.c", "int alpha;\nalpha();\n");
    const std::vector<std::string> env = {"ZAV_KEEP=2"};
    ASSERT_EQ(zav({"find", "alpha", "big.c"}, env).status, 0);
    ASSERT_EQ(zav({"find", "alpha", "small.c"}, env).status, 0);
    const fs::path fault = root_ / "fault";
    std::vector<std::string> faulty = env;
    faulty.push_back("ZAV_FAULT_FILE=" + fault.string());
    int fired = 0;
    for (int n = 1; n <= 400; n += n < 40 ? 1 : 7) {
        const auto [done_tag, done_lines] = *by_tag(zav({"show", "3"}, env).out).rbegin();
        write("fault", "w " + std::to_string(n) + " 29\n");
        ZavResult r = zav({"find", "alpha", "big.c"}, faulty);
        if (slurp(fault).rfind("w -1", 0) != 0) break;  // the search had fewer writes
        ++fired;
        const std::string when = "write " + std::to_string(n) + " failed: " + r.err;
        EXPECT_TRUE(r.status == 0 || !r.err.empty()) << when;
        ZavResult next = zav({"find", "alpha", "small.c"}, env);
        ASSERT_EQ(next.status, 0) << when << "; next: " << next.err;
        EXPECT_EQ(next.out.substr(0, 19), "small.c:1:int alpha") << when;
        expect_set3_sound(when);
        EXPECT_EQ(by_tag(zav({"show", "3"}, env).out)[done_tag], done_lines) << when;
    }
    EXPECT_GT(fired, 30);
}

}  // namespace

// zav init works whatever the data directory holds, a journal that cannot
// be undone included (the open of the fresh database undid it before).
TEST_F(ZavRepair, InitRemovesALeftoverJournal) {
    write("a.c", "int alpha;\n");
    ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0);
    put(data_ / "ZAV99@.DAT", Bytes(100, 0x5A));
    ZavResult init = zav({"init"});
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_FALSE(fs::exists(data_ / "ZAV99@.DAT"));
    ZavResult next = zav({"find", "alpha", "a.c"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err, "");
}

// A repaired set may hold records of any content (the repair keeps every
// whole slot it can); one whose output line lies below the search's first
// made the walk over the kept searches go round for ever, taking memory.
TEST_F(ZavRepair, ASetThatARepairKeptWithOddNumbersDoesNotStopTheNextSearch) {
    write("a.c", "int alpha;\nalpha();\n");
    ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0);
    Bytes data = read(data_ / "ZAV03.DAT");
    set32(data, 16 + HIT_OUTPUT_LINE, static_cast<uint32_t>(-5));  // of the first record
    put(data_ / "ZAV03.DAT", data);
    ZavResult repair = zav({"repair"});
    ASSERT_EQ(repair.status, 0) << repair.err;
    ASSERT_TRUE(contains(repair.err, "its index rebuilt")) << repair.err;

    pid_t pid = start({"find", "alpha", "a.c"}, {}, "", "n");
    for (int i = 0; i < 300 && running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bool ended = !running(pid);
    if (!ended) kill(pid, SIGKILL);
    ZavResult next = finish(pid, "n");
    ASSERT_TRUE(ended) << "the search did not end";
    EXPECT_EQ(next.status, 0) << next.err;
}

// zav repair calls the database sound only when it found nothing to mend:
// after it mended a set it says the database is repaired, and the next
// repair, with nothing left to mend, calls it sound.
TEST_F(ZavRun, RepairCallsTheDatabaseSoundOnlyWhenItChangedNothing) {
    write("a.c", "int alpha;\nint alpha2;\n");
    ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0);
    fs::resize_file(data_ / "ZAV03.DAT", fs::file_size(data_ / "ZAV03.DAT") - 7);
    ZavResult mended = zav({"repair"});
    EXPECT_EQ(mended.status, 0) << mended.err;
    EXPECT_TRUE(contains(mended.out, "is repaired")) << mended.out;
    EXPECT_FALSE(contains(mended.out, "is sound")) << mended.out;
    EXPECT_TRUE(contains(mended.err, "torn last record cut off")) << mended.err;
    ZavResult again = zav({"repair"});
    EXPECT_TRUE(contains(again.out, "is sound")) << again.out;
    EXPECT_EQ(again.err, "");
}

// A record whose fields hold what no record of its set can hold is damage:
// the command that reads it says so (never prints it as a result), and the
// repair leaves it out, naming the loss; every other record stays.
TEST_F(ZavRun, ARecordItsSetCannotHoldIsReportedAndTheRepairNamesTheLoss) {
    struct Case {
        const char* what;
        size_t offset;  // in the hit record of the second output line
        uint8_t byte;
    } cases[] = {
        {"a hit line without a file name", HIT_FILE_NAME, 0},
        {"a negative line number", HIT_LINE_NUMBER + 3, 0x80},
        {"a cell attribute no output line has", HIT_CELLS + 2 * 3 + 1, 0x55},
        {"a text field not NUL-padded", HIT_LINE_TEXT + HIT_LINE_TEXT_SIZE - 1, 'x'},
        {"a cell that is not the text's", HIT_CELLS + 2 * 2, '#'},
    };
    write("a.c", "int alpha;\nint alpha;\n");
    ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0);
    std::vector<std::string> first = by_tag(zav({"show", "3"}).out)[1];
    ASSERT_GE(first.size(), 3u);
    Bytes pristine = read(data_ / "ZAV03.DAT");
    for (const Case& c : cases) {
        Bytes b = pristine;
        b[16 + kHitLength + c.offset] = c.byte;
        put(data_ / "ZAV03.DAT", b);
        ZavResult shown = zav({"show", "3"});
        EXPECT_TRUE(shown.status != 0 || !shown.err.empty()) << c.what << ": shown in silence";
        ZavResult repair = zav({"repair"});
        EXPECT_EQ(repair.status, 0) << c.what << repair.err;
        std::string told = shown.err + repair.err;
        EXPECT_TRUE(contains(told, "1 record damaged beyond use")) << c.what << ": " << told;
        std::vector<std::string> kept = first;
        kept.erase(kept.begin() + 1);
        EXPECT_EQ(by_tag(zav({"show", "3"}).out)[1], kept) << c.what;
        ASSERT_TRUE(contains(zav({"repair"}).out, "is sound")) << c.what;
    }
}
