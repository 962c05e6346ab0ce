// Data file layout on disk, the free-slot chain, add/delete/update and the
// data file check.
#include "db/data_file.h"
#include "db/db_state.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// Checks the record file of a set by calling the record functions and reading the bytes back from
// disk. A 16-byte header holds the head of the free chain at offset 2 and the live count at offset
// 6; slots of one record length follow. A slot begins with a status word, 0 for live and 0xFFFF
// for free, and a free slot keeps the link to the next one at its offset 2. Each set has one
// buffer and one current position, so the order of calls decides which slot is touched.
class DataFileTest : public DbFixture {
protected:
    // Set 1: record length 16, no keys. Opened with an empty data file.
    void SetUp() override {
        DbFixture::SetUp();
        open_database(small_dictionary(), {1, 2});
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a set
        // that did not open.
        ASSERT_NE(set_open(1), nullptr);
    }
    std::vector<uint8_t> data() const { return file_bytes("ZAV01.DAT"); }
    static uint32_t head(const std::vector<uint8_t>& d) { return get32(d, 2); }
    static uint32_t live(const std::vector<uint8_t>& d) { return get32(d, 6); }
};

TEST_F(DataFileTest, FirstAddLandsAtSixteen) {
    ASSERT_EQ(add_record(1, 0x01020304, "first"), 1);
    EXPECT_EQ(rec_position(1), 16u);
    std::vector<uint8_t> d = data();
    ASSERT_EQ(d.size(), 32u);
    EXPECT_EQ(head(d), 0u);
    EXPECT_EQ(live(d), 1u);
    EXPECT_EQ(get16(d, 16), 0);  // status word: live
    EXPECT_EQ(get32(d, 18), 0x01020304u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[22])), "first");
    // Record numbers count slots from zero: (16 - 16) / 16 = 0.
    EXPECT_EQ(rec_number(1), 0u);
    EXPECT_EQ(set_record_count(1), 1u);
}

TEST_F(DataFileTest, FreeChainAfterAddAddDeleteAdd) {
    ASSERT_EQ(add_record(1, 1), 1);
    ASSERT_EQ(add_record(1, 2), 1);
    ASSERT_EQ(rec_first(1), 1);
    rec_delete(1);
    std::vector<uint8_t> d = data();
    EXPECT_EQ(head(d), 16u);
    EXPECT_EQ(live(d), 1u);
    EXPECT_EQ(get16(d, 16), 0xFFFF);
    EXPECT_EQ(get32(d, 18), 0u);      // end of the chain
    EXPECT_EQ(rec_position(1), 16u);  // still names the freed slot

    // The chain supplies the slot: head 16 is taken, its link 0 becomes the new head, and the live
    // count rises from 1 to 2.
    ASSERT_EQ(add_record(1, 3), 1);
    EXPECT_EQ(rec_position(1), 16u);
    d = data();
    EXPECT_EQ(d.size(), 48u);  // the file did not grow
    EXPECT_EQ(head(d), 0u);
    EXPECT_EQ(live(d), 2u);
    EXPECT_EQ(get16(d, 16), 0);
    EXPECT_EQ(get32(d, 18), 3u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(DataFileTest, TwoDeletesChainNewestFirst) {
    // Three records fill slots 16, 32 and 48. A delete stores the old head in the freed slot and
    // makes that slot the head, so the chain ends up as 48, 16, 0.
    for (uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(add_record(1, n), 1);
    ASSERT_EQ(rec_goto(1, 16), 1);
    rec_delete(1);
    ASSERT_EQ(rec_goto(1, 48), 1);
    rec_delete(1);
    std::vector<uint8_t> d = data();
    EXPECT_EQ(head(d), 48u);
    EXPECT_EQ(get32(d, 48 + 2), 16u);
    EXPECT_EQ(get32(d, 16 + 2), 0u);
    EXPECT_EQ(live(d), 1u);
    // Adds take the chain from the front.
    ASSERT_EQ(add_record(1, 4), 1);
    EXPECT_EQ(rec_position(1), 48u);
    ASSERT_EQ(add_record(1, 5), 1);
    EXPECT_EQ(rec_position(1), 16u);
    EXPECT_EQ(head(data()), 0u);
}

TEST_F(DataFileTest, DeletingAFreeSlotAgainIsRefused) {
    ASSERT_EQ(add_record(1, 1), 1);
    ASSERT_EQ(add_record(1, 2), 1);
    ASSERT_EQ(rec_first(1), 1);
    rec_delete(1);
    // The first delete left the position on slot 16, so this one meets the free marker. Without
    // the refusal the link would become 16 and a walk of the chain would not end.
    rec_delete(1);  // would link the slot to itself
    EXPECT_EQ(codes(), std::vector<int>{157});
    std::vector<uint8_t> d = data();
    EXPECT_EQ(head(d), 16u);
    EXPECT_EQ(get32(d, 18), 0u);
    EXPECT_EQ(live(d), 1u);
}

TEST_F(DataFileTest, UpdateOfAFreedSlotIsRefused) {
    ASSERT_EQ(add_record(1, 1), 1);
    ASSERT_EQ(rec_first(1), 1);
    rec_delete(1);
    EXPECT_EQ(rec_update(1), 0);
    EXPECT_EQ(codes(), std::vector<int>{157});
    EXPECT_EQ(get16(data(), 16), 0xFFFF);
}

TEST_F(DataFileTest, NoCurrentRecordReports159) {
    // Position 0 stands for no current record; it lies inside the header, where no slot can start.
    rec_set_position(1, 0);
    rec_delete(1);
    EXPECT_EQ(rec_update(1), 0);
    EXPECT_EQ(codes(), (std::vector<int>{159, 159}));
}

// A damaged chain head is found when the set opens: the open reports 156,
// marks the database, and nothing is written.
TEST_F(DataFileTest, DamagedChainHeadReports156AndMarksCorrupt) {
    ASSERT_EQ(add_record(1, 1), 1);
    ASSERT_EQ(add_record(1, 2), 1);
    set_close(1);
    std::vector<uint8_t> d = data();
    // With two records the slots are 16 and 32 and the file ends at 48. Head 32 names a live slot,
    // 20 is 4 bytes off a slot start, and 160 is past the end.
    struct Case {
        const char* what;
        uint32_t head;
    } cases[] = {
        {"slot without the free marker", 32},
        {"head between slots", 20},
        {"head past the end", 16 + 16 * 9},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = d;
        put32(&bad[2], c.head);
        write_file("ZAV01.DAT", bad);
        reports().clear();
        EXPECT_EQ(set_open(1), nullptr) << c.what;
        EXPECT_EQ(codes(), std::vector<int>{156}) << c.what;
        EXPECT_EQ(data(), bad) << c.what;  // nothing written
    }
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 1);
}

TEST_F(DataFileTest, UpdateRewritesWithoutKeysAndSkipsUnchangedWithKeys) {
    ASSERT_EQ(add_record(1, 1, "old"), 1);
    std::snprintf(reinterpret_cast<char*>(set_buffer(1) + 6), 10, "new");
    ASSERT_EQ(rec_update(1), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data()[22])), "new");

    ASSERT_NE(set_open(2), nullptr);
    ASSERT_EQ(add_record(2, 1, "same"), 1);
    ASSERT_EQ(rec_first(2), 1);
    std::vector<uint8_t> before = file_bytes("ZAV02.DAT");
    dos_fail_after('w', 0, 29);  // any write now would fail and report
    // Success with writes blocked proves that an unchanged keyed record is not written at all;
    // comparing the file alone could not tell a rewrite of equal bytes from no write.
    EXPECT_EQ(rec_update(2), 1);
    dos_fail_after('w', -1, 0);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(file_bytes("ZAV02.DAT"), before);
}

TEST_F(DataFileTest, UpdateRefusesADuplicateKeyAndWritesNothing) {
    ASSERT_NE(set_open(2), nullptr);
    ASSERT_EQ(add_record(2, 1, "a"), 1);
    ASSERT_EQ(add_record(2, 2, "b"), 1);
    std::vector<uint8_t> before = file_bytes("ZAV02.DAT");
    // The last add left record 2 current, and only its buffer changes here. The update has to test
    // the key before it touches the data file, and a duplicate is an ordinary 0 result without a
    // report.
    put32(set_buffer(2) + 2, 1);  // the unique number of the other record
    EXPECT_EQ(rec_update(2), 0);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(file_bytes("ZAV02.DAT"), before);
    // Both records are still found by their own numbers.
    for (uint32_t n : {1u, 2u}) {
        rec_clear(2);
        put32(set_buffer(2) + 2, n);
        // A lost or misdirected index entry would show here, where comparing the data file cannot
        // see it.
        EXPECT_EQ(rec_find(2), 2);
        EXPECT_EQ(number_of(2), n);
    }
}

TEST_F(DataFileTest, FailedRecordWriteKeepsTheHeader) {
    ASSERT_EQ(add_record(1, 1), 1);
    // The very next write fails. The live count on disk must stay at 1, since a count raised for a
    // record that never arrived would disagree with the slots.
    dos_fail_after('w', 0, 29);
    EXPECT_EQ(add_record(1, 2), 0);
    dos_fail_after('w', -1, 0);
    EXPECT_EQ(codes(), std::vector<int>{153});
    EXPECT_EQ(live(data()), 1u);
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 1);  // 153 marks corrupt
}

TEST_F(DataFileTest, ReadingADeletedSlotInPlaceReports157) {
    ASSERT_EQ(add_record(1, 1), 1);
    rec_delete(1);
    EXPECT_EQ(rec_reread(1), 0);
    EXPECT_EQ(codes(), std::vector<int>{157});
}

TEST_F(DataFileTest, DataFileCheck) {
    for (uint32_t n = 1; n <= 4; ++n) ASSERT_EQ(add_record(1, n), 1);
    ASSERT_EQ(rec_goto(1, 32), 1);
    rec_delete(1);
    SetControl* sc = db_loaded_set(1);
    // A lambda without captures converts to a plain function pointer, and statics let it hand
    // values out. They outlive the test, hence the reset before use.
    static uint32_t seen_live, seen_free;
    seen_live = seen_free = 0;
    auto check = [](uint32_t l, uint32_t f, int) {
        seen_live = l;
        seen_free = f;
        return 0;
    };
    EXPECT_EQ(data_file_check(sc, check), 0);
    EXPECT_EQ(seen_live, 3u);
    EXPECT_EQ(seen_free, 1u);
    EXPECT_EQ(data_file_check(sc, [](uint32_t, uint32_t, int) { return 1; }), 7);
    set_close(1);

    std::vector<uint8_t> sound = data();  // 4 slots, head 32
    // Slots lie at 16, 32, 48 and 64. A length of 56 leaves half a slot, head 24 is 8 bytes off,
    // head 48 is live, and slot 32 linked to itself never ends. Nine live plus one free cannot fit
    // four slots, which gives 5 like the loop.
    struct Case {
        const char* what;
        void (*patch)(std::vector<uint8_t>&);
        int expected;
    } cases[] = {
        {"length 16 + 2.5 records", [](std::vector<uint8_t>& d) { d.resize(16 + 40); }, 1},
        {"link outside the slots", [](std::vector<uint8_t>& d) { put32(&d[2], 24); }, 2},
        {"chained slot is live", [](std::vector<uint8_t>& d) { put32(&d[2], 48); }, 4},
        {"chain loops", [](std::vector<uint8_t>& d) { put32(&d[32 + 2], 32); }, 5},
        {"live count too high", [](std::vector<uint8_t>& d) { put32(&d[6], 9); }, 5},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = sound;
        c.patch(bad);
        write_file("ZAV01.DAT", bad);
        // Opened as the rebuild opens it, without the checks of an open.
        db_current()->rebuild_mode = 1;
        // A normal open refuses a damaged chain head with 156, and the check would never get to
        // see it.
        ASSERT_NE(set_open(1), nullptr);
        db_current()->rebuild_mode = 0;
        EXPECT_EQ(data_file_check(db_loaded_set(1), nullptr), c.expected) << c.what;
        set_close(1);
    }
    EXPECT_TRUE(reports().empty());
}

class SharedModeTest : public DbFixture {};

// Access mode 1 without a user number: writes are committed, and every
// header lock first checks whether another run has marked the database
// corrupt.
TEST_F(SharedModeTest, HeaderLockChecksTheCorruptFlag) {
    write_dictionary(small_dictionary());
    ASSERT_EQ(db_open("ZAV", 1, 0, 1), 0);
    // Set after db_open, because db_open installs fatal_error, which would end the process on a
    // report.
    set_error_hook(record_report);
    ASSERT_NE(set_create(1), nullptr);
    ASSERT_EQ(add_record(1, 1), 1);
    ASSERT_EQ(rec_first(1), 1);
    EXPECT_TRUE(reports().empty());
    std::vector<uint8_t> dict = file_bytes("ZAV.DB");
    // Offset 10 is the corrupt flag. Writing it straight to the file leaves the open database
    // unaware, so only a fresh look at the dictionary can find it.
    dict[10] = 1;
    write_file("ZAV.DB", dict);
    EXPECT_EQ(rec_first(1), 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].code, 18);
    EXPECT_EQ(reports()[0].detail, "ZAV");
}

}  // namespace
}  // namespace db_test
