// A set's record check: every live record read passes it or is damage
// (152, the database marked), whichever way it is read; the repair leaves
// out the records it refuses and names them; a record whose key field was
// changed to a value the set can hold is named as not matching its index.
#include <cstring>
#include <vector>

#include "db/record_check.h"
#include "db/repair.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

constexpr uint32_t kLength = 20;  // set 2
uint32_t position_of(uint32_t number) { return 16 + (number - 1) * kLength; }

// Set 2's records in this test carry the word 7 at 16.
int word_is_seven(const uint8_t* record) { return record[16] == 7 && record[17] == 0; }

class RecordCheck : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        open_database(small_dictionary(), {2});
        ASSERT_NE(set_open(2), nullptr);
        for (uint32_t n = 1; n <= 5; ++n) {
            uint8_t* b = set_buffer(2);
            rec_clear(2);
            put32(b + 2, n);
            std::snprintf(reinterpret_cast<char*>(b + 6), 10, "N%u", n);
            b[16] = 7;
            ASSERT_EQ(rec_add(2), 1);
        }
        set_close(2);
        db_set_record_check(2, word_is_seven);
    }
    void TearDown() override { db_set_record_check(2, nullptr); }

    // Overwrites byte `at` of record `number` in ZAV02.DAT.
    void damage(uint32_t number, size_t at, uint8_t value) {
        std::vector<uint8_t> data = file_bytes("ZAV02.DAT");
        data[position_of(number) + at] = value;
        write_file("ZAV02.DAT", data);
    }
};

TEST_F(RecordCheck, ARecordTheSetCannotHoldIsDamageWhicheverWayItIsRead) {
    damage(3, 16, 9);
    struct Read {
        const char* how;
        int (*read)();
    } reads[] = {
        {"walked in key order", [] {
             int n = 0;
             for (int r = rec_first(2); r == 1; r = rec_next(2)) ++n;
             return n;
         }},
        {"reached by its position", [] { return rec_goto(2, position_of(3)); }},
    };
    for (const Read& r : reads) {
        reports().clear();
        ASSERT_NE(set_open(2), nullptr) << r.how;
        int got = r.read();
        set_close(2);
        EXPECT_LT(got, 3) << r.how << ": the damaged record was read as one";
        ASSERT_FALSE(reports().empty()) << r.how;
        EXPECT_EQ(reports()[0].code, 152) << r.how;
        EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 1) << r.how << ": the database is not marked";
    }
}

TEST_F(RecordCheck, TheRepairLeavesOutWhatTheSetCannotHoldAndNamesWhatDidNotMatch) {
    damage(3, 16, 9);   // refused by the check
    damage(4, 2, 44);   // key 0 (the number) changed to a value the set can hold
    RepairReport report;
    EXPECT_EQ(db_repair(&report), 0);
    const SetRepair* found = nullptr;
    for (const SetRepair& s : report.sets)
        if (s.set_number == 2) found = &s;
    ASSERT_NE(found, nullptr);
    const SetRepair& r = *found;
    EXPECT_EQ(r.outcome, REPAIR_MENDED) << "code " << r.code;
    EXPECT_EQ(r.dropped, 1u);
    EXPECT_EQ(r.records, 4u);
    EXPECT_EQ(r.unmatched, 1u);
    EXPECT_TRUE(r.index_rebuilt);
    reports().clear();
    ASSERT_NE(set_open(2), nullptr);
    std::vector<uint32_t> numbers;
    for (int got = rec_first(2); got == 1; got = rec_next(2)) numbers.push_back(number_of(2));
    set_close(2);
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 5, 44}));
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace db_test
