// Walking sets in file and key order, find, goto, lock, field addresses
// and list_step.
#include <cstring>

#include "screen/value.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// Drives record navigation over small databases built from dictionary text and checks return
// codes, record numbers, positions and reported error codes. A set has one buffer and one current
// position: the step, find and goto calls move the position and load the record they reach, and
// the next step carries on from there. Without a key the walk follows file order, otherwise the
// order of the selected key. Return 0 means that no record was reached, which is a normal end;
// misuse is told apart by the codes that reports() collects.
class NavigationTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        open_database(small_dictionary(), {1, 2});
        ASSERT_NE(set_open(1), nullptr);
        ASSERT_NE(set_open(2), nullptr);
    }
    // Walks set s with `first` then `step` and collects the numbers.
    std::vector<uint32_t> walk(int s, int (*first)(int), int (*step)(int)) {
        std::vector<uint32_t> out;
        // Passing rec_next as `first` too makes the walk start from wherever the set stands,
        // instead of jumping to the first record.
        for (int r = first(s); r; r = step(s)) out.push_back(number_of(s));
        return out;
    }
    // Changes the buffer and not the stored record. Clearing the 10 bytes first keeps remains of a
    // longer name out of key comparisons; at most 9 characters fit before the terminating zero.
    void set_name(int s, const char* name) {
        std::memset(set_buffer(s) + 6, 0, 10);
        std::snprintf(reinterpret_cast<char*>(set_buffer(s) + 6), 10, "%s", name);
    }
};

using Numbers = std::vector<uint32_t>;

TEST_F(NavigationTest, FileOrderFromPositionZeroSkipsFreeSlots) {
    for (uint32_t n = 1; n <= 4; ++n) ASSERT_EQ(add_record(1, n), 1);
    // Records of set 1 are 16 bytes long after a 16-byte header, so record 1 lies at 16 and record
    // 4 at 16 + 3 * 16 = 64. Deleting both puts a free slot at each end of the file.
    ASSERT_EQ(rec_goto(1, 16), 1);
    rec_delete(1);
    ASSERT_EQ(rec_goto(1, 64), 1);
    rec_delete(1);
    rec_set_position(1, 0);
    ASSERT_EQ(rec_next(1), 1);
    EXPECT_EQ(number_of(1), 2u);
    // Position 0 serves both directions: rec_next goes to the first live record from it, rec_prev
    // to the last.
    rec_set_position(1, 0);
    ASSERT_EQ(rec_prev(1), 1);
    EXPECT_EQ(number_of(1), 3u);
    EXPECT_EQ(walk(1, rec_first, rec_next), (Numbers{2, 3}));
    EXPECT_EQ(rec_position(1), 0u);  // ran off the end
    EXPECT_EQ(walk(1, rec_last, rec_prev), (Numbers{3, 2}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(NavigationTest, EmptySetsReadNothing) {
    EXPECT_EQ(rec_first(1), 0);
    EXPECT_EQ(rec_last(1), 0);
    EXPECT_EQ(rec_first(2), 0);
    EXPECT_EQ(rec_next(2), 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(NavigationTest, KeyOrderFollowsTheCurrentKey) {
    ASSERT_EQ(add_record(2, 30, "alpha"), 1);
    ASSERT_EQ(add_record(2, 10, "gamma"), 1);
    ASSERT_EQ(add_record(2, 20, "beta"), 1);
    set_close(2);
    ASSERT_NE(set_open(2), nullptr);
    ASSERT_EQ(rec_next(2), 1);  // right after the open: first of key 0
    EXPECT_EQ(number_of(2), 10u);
    set_select_key(2, 1);
    EXPECT_EQ(rec_position(2), 16u + 20u);  // the position stays
    // A newly selected key starts at its first entry, whatever the position says. Number 10 is
    // "gamma", the last name, so stepping on from it would have found nothing.
    EXPECT_EQ(walk(2, rec_next, rec_next), (Numbers{30, 20, 10}));
    EXPECT_EQ(walk(2, rec_last, rec_prev), (Numbers{10, 20, 30}));
    set_select_key(2, 2);
    EXPECT_EQ(codes(), std::vector<int>{158});
}

TEST_F(NavigationTest, FindOnADuplicatesKey) {
    ASSERT_EQ(add_record(2, 1, "a"), 1);
    ASSERT_EQ(add_record(2, 2, "b"), 1);
    ASSERT_EQ(add_record(2, 3, "b"), 1);
    ASSERT_EQ(add_record(2, 4, "b"), 1);
    ASSERT_EQ(add_record(2, 5, "c"), 1);
    set_select_key(2, 1);
    // Position at the middle record of the "b" run: that exact record.
    ASSERT_EQ(rec_goto(2, 16 + 2 * 20), 1);
    EXPECT_EQ(rec_find(2), 3);
    EXPECT_EQ(number_of(2), 3u);
    // Position 0 reaches the first of the run.
    rec_clear(2);
    set_name(2, "b");
    // Real records start at 16, so position 0 sorts before each of them. The result tells how
    // close the hit is: 3 for key and position, 2 for the key alone, 1 for the next greater key, 0
    // for none.
    rec_set_position(2, 0);
    EXPECT_EQ(rec_find(2), 2);
    EXPECT_EQ(number_of(2), 2u);
    // Between keys: the next greater record.
    rec_clear(2);
    set_name(2, "bb");
    rec_set_position(2, 0);
    EXPECT_EQ(rec_find(2), 1);
    EXPECT_EQ(number_of(2), 5u);
    // Above every key: nothing, and the buffer stays as it was.
    rec_clear(2);
    set_name(2, "z");
    std::vector<uint8_t> before(set_buffer(2), set_buffer(2) + 20);
    EXPECT_EQ(rec_find(2), 0);
    EXPECT_EQ(std::vector<uint8_t>(set_buffer(2), set_buffer(2) + 20), before);
}

// Built on DbFixture directly because its test needs a dictionary with the duplicates key ahead of
// the unique one.
class UniqueRefusalTest : public DbFixture {};

// Key 0 (duplicates) takes its entry before key 1 (unique) refuses: the
// refusal must take key 0's entry out again.
TEST_F(UniqueRefusalTest, RefusalThroughRecAddUndoesTheEarlierKeys) {
    open_database(
        "database ZAV version 1\n"
        "set 5 length 20\n"
        "field 0 number 2 4 int32\n"
        "field 1 name 6 10 text\n"
        "key 0 duplicates name\n"
        "key 1 unique number\n",
        {5});
    ASSERT_NE(set_open(5), nullptr);
    ASSERT_EQ(add_record(5, 1, "one"), 1);
    std::vector<uint8_t> before = file_bytes("ZAV05.DAT");
    uint32_t position = rec_position(5);
    EXPECT_EQ(add_record(5, 1, "dup"), 0);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(rec_position(5), position);
    EXPECT_EQ(file_bytes("ZAV05.DAT"), before);
    std::vector<uint32_t> seen;
    // Walks key 0, where an entry left behind for "dup" would turn up as a second step.
    for (int r = rec_first(5); r; r = rec_next(5)) seen.push_back(number_of(5));
    EXPECT_EQ(seen, (std::vector<uint32_t>{1}));
    EXPECT_EQ(set_record_count(5), 1u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(NavigationTest, DeleteThenStepInKeyOrder) {
    for (uint32_t n = 1; n <= 5; ++n) ASSERT_EQ(add_record(2, n * 10), 1);
    rec_clear(2);
    put32(set_buffer(2) + 2, 30);
    ASSERT_EQ(rec_find(2), 2);
    rec_delete(2);
    // The deleted record's place in the key is kept, so the step goes from where 30 was to 40.
    // Below, rec_prev from the deleted 40 passes the missing 30 and lands on 20.
    ASSERT_EQ(rec_next(2), 1);
    EXPECT_EQ(number_of(2), 40u);
    rec_clear(2);
    put32(set_buffer(2) + 2, 40);
    ASSERT_EQ(rec_find(2), 2);
    rec_delete(2);
    ASSERT_EQ(rec_prev(2), 1);
    EXPECT_EQ(number_of(2), 20u);
    EXPECT_EQ(walk(2, rec_first, rec_next), (Numbers{10, 20, 50}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(NavigationTest, RereadInKeyOrderFailsQuietlyOnceDeleted) {
    ASSERT_EQ(add_record(2, 1, "x"), 1);
    ASSERT_EQ(add_record(2, 2, "y"), 1);
    ASSERT_EQ(rec_first(2), 1);
    set_name(2, "scribbled");
    ASSERT_EQ(rec_reread(2), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(set_buffer(2) + 6)), "x");
    rec_delete(2);
    EXPECT_EQ(rec_reread(2), 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(NavigationTest, GotoChecksThePosition) {
    ASSERT_EQ(add_record(2, 7), 1);
    ASSERT_EQ(add_record(2, 8), 1);
    EXPECT_EQ(rec_goto(2, 16), 1);
    EXPECT_EQ(number_of(2), 7u);
    ASSERT_EQ(rec_next(2), 1);  // the key was positioned on it
    EXPECT_EQ(number_of(2), 8u);
    // Three refusals: 10 lies inside the header, 21 is not on a record boundary, and 56 is the end
    // of a file of two records.
    EXPECT_EQ(rec_goto(2, 10), 0);
    EXPECT_EQ(rec_goto(2, 16 + 5), 0);
    EXPECT_EQ(rec_goto(2, 16 + 2 * 20), 0);
    EXPECT_EQ(codes(), (std::vector<int>{151, 151, 151}));
    // The refused gotos left the current record alone, so this deletes number 8 in the slot at 36.
    rec_delete(2);
    reports().clear();
    EXPECT_EQ(rec_goto(2, 16 + 20), 0);  // free slot: not an error
    EXPECT_TRUE(reports().empty());
}

TEST_F(NavigationTest, LockWithoutNetworkRereads) {
    ASSERT_EQ(add_record(2, 7, "x"), 1);
    set_name(2, "changed");
    // Locking reads the record again, so changes made in the buffer before the lock are lost.
    // Result 0 means locked, 2 that the record is gone.
    EXPECT_EQ(rec_lock(2, -1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(set_buffer(2) + 6)), "x");
    rec_unlock(2);
    rec_delete(2);
    EXPECT_EQ(rec_lock(2, 0), 2);
    EXPECT_TRUE(reports().empty());
}

TEST_F(NavigationTest, FieldAddresses) {
    uint8_t* b = set_buffer(2);
    // The high byte of an identifier is the set and the low byte the field: 0x0201 is field 1 of
    // set 2.
    EXPECT_EQ(field_address(0x0201, 0), b + 6);
    EXPECT_EQ(field_offset(0x0202), 16);
    EXPECT_EQ(field_length(0x0201), 10);
    EXPECT_EQ(field_type(0x0200), VT_INT32);
    EXPECT_EQ(field_address(0x0203, 0), nullptr);  // field number past the count
    EXPECT_EQ(field_address(0x0201, 1), nullptr);  // occurrence past the record
    EXPECT_EQ(field_address(0x0501, 0), nullptr);  // set not loaded
    EXPECT_EQ(codes(), (std::vector<int>{158, 158, 141}));
    // Identifiers of "set" 99 are the toolkit's value areas.
    static int16_t area[4];
    value_area_set(3, area, 2);
    EXPECT_EQ(value_address(0x6303, 2), &area[2]);
    value_area_set(3, nullptr, 0);
}

// Set 3: a 16-bit word with a duplicates key and a number; set 4: a field
// of length 10 at offset 4, repeated four times.
const char* const kListDictionary =
    "database ZAV version 1\n"
    "set 3 length 12\n"
    "field 0 word 2 2 uint16\n"
    "field 1 number 4 4 int32\n"
    "key 0 duplicates word\n"
    "set 4 length 44\n"
    "field 0 flag 2 2 bit 3\n"
    "field 1 repeated 4 10 text\n";

// Stores the words 4, 5, 6, 5, 5, 7 under the numbers 1 to 6. Equal words keep the order of
// adding, so the key order of the numbers is 1, 2, 4, 5, 3, 6.
class ListStepTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        open_database(kListDictionary, {3, 4});
        ASSERT_NE(set_open(3), nullptr);
        uint16_t words[] = {4, 5, 6, 5, 5, 7};
        for (int i = 0; i < 6; ++i) {
            rec_clear(3);
            // Writing the low byte is enough, as the values are below 256 and the buffer was just
            // cleared.
            set_buffer(3)[2] = static_cast<uint8_t>(words[i]);
            set_buffer(3)[4] = static_cast<uint8_t>(i + 1);
            ASSERT_EQ(rec_add(3), 1);
        }
    }
    std::vector<uint32_t> list(int first, int step, const ListFilter* f) {
        std::vector<uint32_t> seen;
        for (int r = list_step(first, 3, f); r; r = list_step(step, 3, f)) seen.push_back(set_buffer(3)[4]);
        return seen;
    }
    // The filters hold its address, so a test can assign a new value and reuse the same filter.
    uint16_t value = 5;
};

TEST_F(ListStepTest, MatchModeKeepsToEqualRecords) {
    ListFilter match{set_buffer(3) + 2, &value, 1, VT_UINT16, 2};
    EXPECT_EQ(list(LIST_FIRST, LIST_NEXT, &match), (Numbers{2, 4, 5}));
    // Step 3 ends on the last 5 although a 6 and a 7 follow.
    EXPECT_EQ(list(LIST_LAST, LIST_PREVIOUS, &match), (Numbers{5, 4, 2}));
    value = 7;  // the last key: the search past it finds nothing
    EXPECT_EQ(list(LIST_LAST, LIST_PREVIOUS, &match), (Numbers{6}));
    value = 9;
    EXPECT_EQ(list(LIST_FIRST, LIST_NEXT, &match), Numbers{});
    EXPECT_TRUE(reports().empty());
}

TEST_F(ListStepTest, SkipModeStepsOverEqualRecords) {
    ListFilter skip{set_buffer(3) + 2, &value, 0, VT_UINT16, 2};
    // With value 5 the numbers 2, 4 and 5 are passed over, leaving the words 4, 6 and 7.
    EXPECT_EQ(list(LIST_FIRST, LIST_NEXT, &skip), (Numbers{1, 3, 6}));
    EXPECT_EQ(list(LIST_LAST, LIST_PREVIOUS, &skip), (Numbers{6, 3, 1}));
    EXPECT_EQ(list(LIST_FIRST, LIST_NEXT, nullptr), (Numbers{1, 2, 4, 5, 3, 6}));
    // An unknown step code gives 0 and no record.
    EXPECT_EQ(list_step(9, 3, &skip), 0);
}

TEST_F(ListStepTest, RepeatedFieldOccurrences) {
    ASSERT_NE(set_open(4), nullptr);
    uint8_t* b = set_buffer(4);
    EXPECT_EQ(field_address(0x0401, 2), b + 24);
    // Occurrences count from 0: the last starts at 4 + 3 * 10 = 34 and ends exactly at the record
    // length of 44, which is still allowed.
    EXPECT_EQ(field_address(0x0401, 3), b + 34);
    EXPECT_EQ(field_address(0x0401, 4), nullptr);  // would end past 44
    EXPECT_EQ(codes(), std::vector<int>{158});
}

}  // namespace
}  // namespace db_test
