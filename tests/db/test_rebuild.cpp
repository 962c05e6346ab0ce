// The index rebuild: the data file check and its routine, one pass per key
// over the live records, the progress routines and their pacing, the
// field-replacement mode, and the results that stop it.
#include <string>
#include <vector>

#include "db/rebuild.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

struct Seen {
    std::vector<uint32_t> checked;  // live, free, keys
    std::vector<int> passes;
    std::vector<uint32_t> progress;
};
Seen g_seen;

int record_check(uint32_t live, uint32_t free_count, int keys) {
    g_seen.checked = {live, free_count, static_cast<uint32_t>(keys)};
    return 0;
}
void record_pass(int key) { g_seen.passes.push_back(key); }
void record_progress(uint32_t n) { g_seen.progress.push_back(n); }

uint32_t g_tick = 0;
uint32_t one_tick_a_call() { return ++g_tick; }

class RebuildTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        g_seen = Seen{};
        open_database(small_dictionary(), {2});
    }
    void TearDown() override {
        rebuild_use_tick_source(nullptr);
        DbFixture::TearDown();
    }
    // Adds records numbered 1..count to set 2 under the given names.
    void fill(uint32_t count, const char* name = "NAME") {
        ASSERT_NE(set_open(2), nullptr);
        for (uint32_t n = 1; n <= count; ++n) ASSERT_EQ(add_record(2, n, name), 1);
        set_close(2);
    }
    // The numbers of set 2 in the order of key k, and the names read.
    std::vector<uint32_t> walk(int key, std::vector<std::string>* names = nullptr) {
        std::vector<uint32_t> out;
        if (!set_open(2)) return out;
        set_select_key(2, key);
        for (int r = rec_first(2); r == 1; r = rec_next(2)) {
            out.push_back(number_of(2));
            if (names) names->emplace_back(reinterpret_cast<const char*>(set_buffer(2) + 6));
        }
        set_close(2);
        return out;
    }
};

TEST_F(RebuildTest, ThreeLiveRecordsAndOneFreeSlotGiveThreeEntriesPerKey) {
    ASSERT_NE(set_open(2), nullptr);
    const char* names[] = {"DELTA", "ALPHA", "GONE", "CHARLIE"};
    for (uint32_t n = 1; n <= 4; ++n) ASSERT_EQ(add_record(2, 10 - n, names[n - 1]), 1);
    ASSERT_EQ(rec_goto(2, 16 + 2 * 20), 1);
    rec_delete(2);
    set_close(2);
    // The index is lost.
    write_file("ZAV02.IDX", {});

    EXPECT_EQ(set_rebuild_index(2, record_check, record_progress, record_pass), REBUILD_DONE);
    EXPECT_EQ(g_seen.checked, (std::vector<uint32_t>{3, 1, 2}));
    EXPECT_EQ(g_seen.passes, (std::vector<int>{1, 2}));
    ASSERT_FALSE(g_seen.progress.empty());
    EXPECT_EQ(g_seen.progress.back(), 3u);
    EXPECT_EQ(walk(0), (std::vector<uint32_t>{6, 8, 9}));
    std::vector<std::string> by_name;
    EXPECT_EQ(walk(1, &by_name), (std::vector<uint32_t>{8, 6, 9}));
    EXPECT_EQ(by_name, (std::vector<std::string>{"ALPHA", "CHARLIE", "DELTA"}));
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(RebuildTest, WithoutAProgressRoutineNoKeyPassIsAnnounced) {
    fill(5);
    EXPECT_EQ(set_rebuild_index(2, nullptr, nullptr, record_pass), REBUILD_DONE);
    EXPECT_TRUE(g_seen.passes.empty());
    EXPECT_EQ(walk(0).size(), 5u);
}

// Progress comes at the first record, then whenever 11 ticks have passed,
// and once more with the last pass's count. Here every look at the clock
// finds one tick more.
TEST_F(RebuildTest, ProgressIsPacedByTimerTicks) {
    fill(40);
    rebuild_use_tick_source(one_tick_a_call);
    EXPECT_EQ(set_rebuild_index(2, nullptr, record_progress, record_pass), REBUILD_DONE);
    EXPECT_EQ(g_seen.progress, (std::vector<uint32_t>{1, 12, 23, 34, 5, 16, 27, 38, 40}));
}

// Each case damages the data file of three sound records; the rebuild
// stops with its code, leaves the records and the header's counts as they
// were, and marks the dictionary and the set, whose index no longer holds
// the records: the set is refused until it is repaired.
TEST_F(RebuildTest, DamagedDataStopsTheRebuild) {
    fill(3);
    const std::vector<uint8_t> sound = file_bytes("ZAV02.DAT");
    struct Case {
        const char* what;
        void (*patch)(std::vector<uint8_t>&);
        DataCheckRoutine check;
        int expected;
    } cases[] = {
        {"length not whole records", [](std::vector<uint8_t>& d) { d.resize(d.size() - 7); }, nullptr, 1},
        {"a unique key twice", [](std::vector<uint8_t>& d) { put32(&d[16 + 20 + 2], 1); }, nullptr, 6},
        {"refused by the check routine", [](std::vector<uint8_t>&) {},
         [](uint32_t, uint32_t, int) { return 1; }, 7},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = sound;
        c.patch(bad);
        write_file("ZAV02.DAT", bad);
        std::vector<uint8_t> dictionary = file_bytes("ZAV.DB");
        EXPECT_EQ(set_rebuild_index(2, c.check, nullptr, nullptr), c.expected) << c.what;
        std::vector<uint8_t> after = file_bytes("ZAV02.DAT");
        EXPECT_EQ(get16(after, 10), 1) << c.what;
        after[10] = 0;
        EXPECT_EQ(after, bad) << c.what;
        EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 1) << c.what;
        write_file("ZAV.DB", dictionary);
    }
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(set_open(2), nullptr);
    EXPECT_EQ(codes(), (std::vector<int>{DBE_CORRUPT}));
}

TEST_F(RebuildTest, FieldReplacementRewritesMatchingRecordsBeforeTheirKeys) {
    ASSERT_NE(set_open(2), nullptr);
    ASSERT_EQ(add_record(2, 1, "OLD"), 1);
    ASSERT_EQ(add_record(2, 2, "KEEP"), 1);
    ASSERT_EQ(add_record(2, 3, "OLD"), 1);
    set_close(2);
    char match[10] = "OLD", value[10] = "ZNEW";
    FieldReplacement replace;
    replace.field_id = 0x0201;
    replace.match = match;
    replace.value = value;
    EXPECT_EQ(set_rebuild_index_replacing(2, nullptr, nullptr, nullptr, &replace), REBUILD_DONE);
    std::vector<std::string> names;
    EXPECT_EQ(walk(1, &names), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(names, (std::vector<std::string>{"KEEP", "ZNEW", "ZNEW"}));
    std::vector<uint8_t> d = file_bytes("ZAV02.DAT");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[16 + 2 * 20 + 6])), "ZNEW");

    // A field of another set is refused before the index is touched.
    replace.field_id = 0x0101;
    EXPECT_EQ(set_rebuild_index_replacing(2, nullptr, nullptr, nullptr, &replace), REBUILD_FAILED);
    EXPECT_EQ(codes(), (std::vector<int>{DBE_NUMBER_RANGE}));
    EXPECT_EQ(walk(0).size(), 3u);
}

TEST_F(RebuildTest, ALoadedSetIsRefused) {
    fill(2);
    ASSERT_NE(set_open(2), nullptr);
    EXPECT_EQ(set_rebuild_index(2, nullptr, nullptr, nullptr), REBUILD_FAILED);
    EXPECT_EQ(codes(), (std::vector<int>{DBE_SET_LOADED}));
    set_close(2);
    EXPECT_EQ(walk(0).size(), 2u);
}

TEST_F(RebuildTest, SetsWithoutKeysAndRecordsBeyondTheBuffer) {
    db_close();
    write_dictionary(std::string(small_dictionary()) +
                     "set 5 length 64600\n"
                     "field 0 number 2 4 int32\n"
                     "key 0 unique number\n");
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    set_error_hook(record_report);
    for (int s : {1, 5}) {
        ASSERT_NE(set_create(s), nullptr);
        set_close(s);
    }
    EXPECT_EQ(set_rebuild_index(1, nullptr, nullptr, nullptr), REBUILD_DONE);
    EXPECT_EQ(set_rebuild_index(5, nullptr, nullptr, nullptr), REBUILD_NO_BUFFER);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace db_test
