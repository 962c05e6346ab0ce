// Damage is found before it is used, and the repair brings the set back
// with every record that the damage left: damaged index files, damaged
// data files, and a set left in the middle of changes.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "db/change_mark.h"
#include "db/repair.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRecords = 300;
constexpr uint32_t kRecordLength = 20;  // set 2

uint32_t position_of(uint32_t number) { return 16 + (number - 1) * kRecordLength; }

// The leaves of key k of an index file, first to last, read straight from
// its bytes.
std::vector<uint16_t> leaves(const Bytes& index, int k) {
    size_t d = 16;
    for (int i = 0; i < k; ++i) d += index[d] + 4 * index[d + 1];
    std::vector<uint16_t> out;
    for (uint16_t p = get16(index, d + 8); p && out.size() < 1000; p = get16(index, p * 1024u + 6))
        out.push_back(p);
    return out;
}
uint16_t root(const Bytes& index, int k) {
    size_t d = 16;
    for (int i = 0; i < k; ++i) d += index[d] + 4 * index[d + 1];
    return get16(index, d + 6);
}

struct Damage {
    const char* name;
    const char* file;  // "IDX" or "DAT"
    void (*apply)(Bytes& bytes);
    std::set<uint32_t> lost;  // record numbers the damage destroys
    uint32_t doubtful = 0;    // records kept from slots with a damaged status word
};

const Damage kDamages[] = {
    // Index files (key 1, the names, has an inner root and several leaves).
    {"leaf chain in a loop",
     "IDX",
     [](Bytes& b) {
         std::vector<uint16_t> l = leaves(b, 1);
         b[l[2] * 1024u + 6] = static_cast<uint8_t>(l[0]);
         b[l[2] * 1024u + 7] = static_cast<uint8_t>(l[0] >> 8);
     },
     {}},
    {"page that is its own child",
     "IDX",
     [](Bytes& b) {
         uint16_t r = root(b, 1);
         b[r * 1024u + 8] = static_cast<uint8_t>(r);
         b[r * 1024u + 9] = static_cast<uint8_t>(r >> 8);
     },
     {}},
    {"zeroed page", "IDX", [](Bytes& b) { std::fill_n(b.begin() + leaves(b, 1)[1] * 1024, 1024, 0); }, {}},
    {"random overwrite",
     "IDX",
     [](Bytes& b) {
         uint32_t seed = 7;
         size_t at = leaves(b, 0)[1] * 1024u + 100;
         for (int i = 0; i < 200; ++i)
             b[at + i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
     },
     {}},
    {"index cut short", "IDX", [](Bytes& b) { b.resize(3 * 1024); }, {}},
    {"index emptied", "IDX", [](Bytes& b) { b.clear(); }, {}},
    {"index header zeroed", "IDX", [](Bytes& b) { std::fill_n(b.begin(), 1024, 0); }, {}},
    {"index missing", "IDX", nullptr, {}},
    // Data files.
    {"header zeroed", "DAT", [](Bytes& b) { std::fill_n(b.begin(), 16, 0); }, {}},
    {"live count 7FFFFFFFh", "DAT", [](Bytes& b) { put32(&b[6], 0x7FFFFFFF); }, {}},
    {"bad status word", "DAT", [](Bytes& b) { b[position_of(10)] = 0x34; }, {}, 1},
    {"cut short", "DAT", [](Bytes& b) { b.resize(b.size() - kRecordLength - 7); }, {299}},
};

class RepairTest : public DbFixture, public ::testing::WithParamInterface<Damage> {
protected:
    std::set<uint32_t> live;

    // Set 2 with the records 1..300, and every 50th deleted again.
    void SetUp() override {
        DbFixture::SetUp();
        open_database(small_dictionary(), {1, 2});
        ASSERT_NE(set_open(2), nullptr);
        for (uint32_t n = 1; n <= kRecords; ++n)
            ASSERT_EQ(add_record(2, n, ("N" + std::to_string(n)).c_str()), 1);
        for (uint32_t n = 50; n <= kRecords; n += 50) {
            ASSERT_EQ(rec_goto(2, position_of(n)), 1);
            rec_delete(2);
        }
        for (uint32_t n = 1; n <= kRecords; ++n)
            if (n % 50) live.insert(n);
        db_close();
    }

    // Every use of set 2 a program makes: open, both keys walked, a record
    // added. Returns the codes reported.
    std::vector<int> use_set() {
        reports().clear();
        if (db_open("ZAV", 1, 0, 0) != 0) return {DBE_CORRUPT};
        set_error_hook(record_report);
        if (set_open(2)) {
            for (int k : {0, 1}) {
                set_select_key(2, k);
                for (int r = rec_first(2), i = 0; r == 1 && i < 1000; r = rec_next(2), ++i) {
                }
            }
            add_record(2, 1000, "NEW");
        }
        db_close();
        return codes();
    }

    // The numbers of set 2 in the order of key k.
    std::vector<uint32_t> walk(int k) {
        std::vector<uint32_t> out;
        set_select_key(2, k);
        for (int r = rec_first(2); r == 1; r = rec_next(2)) out.push_back(number_of(2));
        return out;
    }
};

TEST_P(RepairTest, DamageIsFoundAndTheRepairKeepsTheRecords) {
    const Damage& d = GetParam();
    std::string name = std::string("ZAV02.") + d.file;
    Bytes bytes = file_bytes(name);
    if (d.apply) {
        d.apply(bytes);
        write_file(name, bytes);
    } else {
        std::remove(host(name).c_str());
    }
    Bytes data_before = file_bytes("ZAV02.DAT");

    std::vector<int> seen = use_set();
    EXPECT_FALSE(seen.empty()) << "damage used in silence";
    EXPECT_NE(get16(file_bytes("ZAV.DB"), 10), 0) << "database not marked";
    // Nothing is written but, perhaps, the set's own mark of a change begun.
    Bytes data_after = file_bytes("ZAV02.DAT");
    if (data_after.size() >= 16 && data_before.size() >= 16) data_after[10] = data_before[10];
    EXPECT_EQ(data_after, data_before) << "written into a damaged set";
    reports().clear();

    ASSERT_EQ(db_open("ZAV", 1, 0, 0), DBE_CORRUPT);
    set_error_hook(record_report);
    RepairReport report;
    EXPECT_EQ(db_repair(&report), 0);
    EXPECT_TRUE(report.clean);
    ASSERT_EQ(report.sets.size(), 3u);  // sets 1, 2 and 52 (7 is private)
    EXPECT_EQ(report.sets[1].set_number, 2);
    EXPECT_EQ(report.sets[1].outcome, REPAIR_MENDED);
    EXPECT_EQ(report.sets[1].doubtful, d.doubtful);
    EXPECT_EQ(report.sets[2].outcome, REPAIR_EMPTIED);  // set 52 never had files
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 0);

    std::vector<uint32_t> expected;
    for (uint32_t n : live)
        if (!d.lost.count(n)) expected.push_back(n);
    ASSERT_NE(set_open(2), nullptr);
    EXPECT_EQ(walk(0), expected);
    std::vector<uint32_t> by_name = walk(1);
    std::sort(by_name.begin(), by_name.end());
    EXPECT_EQ(by_name, expected);
    EXPECT_EQ(set_record_count(2), expected.size());
    EXPECT_EQ(add_record(2, 1000, "NEW"), 1);
    EXPECT_TRUE(reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, RepairTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& p) {
                             std::string n;
                             for (const char* c = p.param.name; *c; ++c)
                                 n += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return n;
                         });

// A program killed while it added records leaves the set marked, its index
// out of step (here: as it was before the last 50 adds) and the dictionary
// "changing". The set is refused, and the repair rebuilds it from its data
// file with every record the data file holds.
TEST_F(RepairTest, ASetLeftChangingIsRefusedAndRebuilt) {
    Bytes index_before = file_bytes("ZAV02.IDX");
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    set_error_hook(record_report);
    ASSERT_NE(set_open(2), nullptr);
    for (uint32_t n = 301; n <= 350; ++n) ASSERT_EQ(add_record(2, n, "LATE"), 1);
    db_close();
    for (uint32_t n = 301; n <= 350; ++n) live.insert(n);
    write_file("ZAV02.IDX", index_before);
    Bytes data = file_bytes("ZAV02.DAT");
    data[10] = 1;
    write_file("ZAV02.DAT", data);
    Bytes dictionary = file_bytes("ZAV.DB");
    dictionary[10] = DB_FLAG_CHANGING;
    write_file("ZAV.DB", dictionary);

    ASSERT_EQ(db_open("ZAV", 1, 0, 0), DBE_CORRUPT);
    set_error_hook(record_report);
    EXPECT_EQ(set_open(2), nullptr);
    EXPECT_EQ(codes(), (std::vector<int>{DBE_CORRUPT}));
    EXPECT_EQ(reports()[0].detail, "ZAV02.DAT");

    RepairReport report;
    EXPECT_EQ(db_repair(&report), 0);
    EXPECT_TRUE(report.sets[1].was_changing);
    EXPECT_TRUE(report.sets[1].index_rebuilt);
    EXPECT_FALSE(report.sets[1].data_mended);
    ASSERT_NE(set_open(2), nullptr);
    EXPECT_EQ(walk(0), std::vector<uint32_t>(live.begin(), live.end()));
    EXPECT_EQ(get16(file_bytes("ZAV02.DAT"), 10), 0);
}

// The marks as another program (or the next run after a kill) finds them
// on the host, read beside this process's disk buffers: set from a run's
// first change, clear again as soon as the changed set is closed, while the
// database itself stays open.
TEST_F(RepairTest, MarksOnTheHostFollowTheChangeAndItsClose) {
    auto flag_on_host = [&](const std::string& name) {
        std::ifstream in(host(name), std::ios::binary);
        uint8_t header[12] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        return header[10] | header[11] << 8;
    };
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    set_error_hook(record_report);
    ASSERT_NE(set_open(2), nullptr);
    EXPECT_EQ(flag_on_host("ZAV.DB"), 0) << "marked before any change";
    ASSERT_EQ(add_record(2, 400, "ONE"), 1);
    EXPECT_EQ(flag_on_host("ZAV.DB"), DB_FLAG_CHANGING);
    EXPECT_EQ(flag_on_host("ZAV02.DAT"), 1);
    set_close(2);
    EXPECT_EQ(flag_on_host("ZAV.DB"), DB_FLAG_CLEAN);
    EXPECT_EQ(flag_on_host("ZAV02.DAT"), 0);
    EXPECT_TRUE(reports().empty());
    db_close();
}

// A sound database comes out of the repair unchanged; a data file that
// cannot be saved is made anew, empty, and said so.
TEST_F(RepairTest, SoundSetsStayAndLostDataFilesAreEmptied) {
    Bytes data = file_bytes("ZAV02.DAT");
    Bytes index = file_bytes("ZAV02.IDX");
    write_file("ZAV01.DAT", Bytes(9, 0));
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    RepairReport report;
    EXPECT_EQ(db_repair(&report), 0);
    EXPECT_EQ(report.sets[0].outcome, REPAIR_EMPTIED);
    EXPECT_EQ(report.sets[1].outcome, REPAIR_SOUND);
    EXPECT_FALSE(report.sets[1].index_rebuilt);
    EXPECT_EQ(report.sets[1].records, live.size());
    EXPECT_EQ(file_bytes("ZAV02.DAT"), data);
    EXPECT_EQ(file_bytes("ZAV02.IDX"), index);
    EXPECT_EQ(file_bytes("ZAV01.DAT"), Bytes(16, 0));
}

}  // namespace
}  // namespace db_test
