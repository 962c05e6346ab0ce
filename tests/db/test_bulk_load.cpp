// A bulk load builds the keys of records added without them: the same
// entries as adding the records one at a time, in fewer pages, with room
// kept where it is asked for.
#include <cstdio>
#include <string>
#include <vector>

#include "db/btree.h"
#include "db/bulk_load.h"
#include "tests/db/db_files_reader.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// Sets 3 and 4 alike: a module, a caller and a line, as the calls of an
// analysis; set 5 with a unique key.
const char kDictionary[] =
    "database ZAV version 1\n"
    "set 3 length 40\n"
    "field 0 module 2 12 text\n"
    "field 1 caller 14 20 text\n"
    "field 2 line 34 4 int32\n"
    "key 0 duplicates caller line\n"
    "key 1 duplicates module\n"
    "set 4 length 40\n"
    "field 0 module 2 12 text\n"
    "field 1 caller 14 20 text\n"
    "field 2 line 34 4 int32\n"
    "key 0 duplicates caller line\n"
    "key 1 duplicates module\n"
    "set 5 length 16\n"
    "field 0 number 2 4 int32\n"
    "key 0 unique number\n";

constexpr int kRecords = 6000;

class BulkLoad : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        open_database(kDictionary, {3, 4, 5});
    }

    // The records of a project: 150 modules, each with callers whose
    // calls lie on ascending lines, added module by module.
    void add_calls(int set) {
        uint8_t* b = set_buffer(set);
        for (int i = 0; i < kRecords; ++i) {
            rec_clear(set);
            std::snprintf(reinterpret_cast<char*>(b + 2), 12, "M%03d.C", i / 40);
            std::snprintf(reinterpret_cast<char*>(b + 14), 20, "fn%d", (i * 7919) % 997);
            put32(b + 34, static_cast<uint32_t>(10 + i));
            ASSERT_EQ(rec_add(set), 1);
        }
    }

    // The (caller, line) or module of each record in the order key k walks
    // them, with its position.
    std::vector<std::string> walk(int set, int k) {
        set_select_key(set, k);
        std::vector<std::string> out;
        const uint8_t* b = set_buffer(set);
        for (int found = rec_first(set); found == 1; found = rec_next(set))
            out.push_back(std::string(reinterpret_cast<const char*>(b + (k == 0 ? 14 : 2))) + "@" +
                          std::to_string(get32(std::vector<uint8_t>(b + 34, b + 38), 0)) + "#" +
                          std::to_string(rec_position(set)));
        return out;
    }

    unsigned pages(int set) { return set_index_page_count(set); }

    void expect_sound(int set) {
        IndexControl* ix = db_set_for_operation(set)->index;
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(btree_check_key(ix, k)) << "set " << set << " key " << k;
    }

    // Moves every record's line on by `by`, as the documentation job does.
    void move_lines(int set, int by) {
        set_select_key(set, 1);
        uint8_t* b = set_buffer(set);
        for (int found = rec_first(set); found == 1; found = rec_next(set)) {
            put32(b + 34, get32(std::vector<uint8_t>(b + 34, b + 38), 0) + static_cast<uint32_t>(by));
            ASSERT_EQ(rec_update(set), 1);
        }
    }
};

TEST_F(BulkLoad, TheKeysHoldEveryRecordInOrderInFewerPages) {
    ASSERT_NE(set_open(3), nullptr);
    ASSERT_NE(set_open(4), nullptr);
    add_calls(3);
    ASSERT_EQ(set_bulk_begin(4), 1);
    add_calls(4);
    EXPECT_EQ(rec_first(4), 0);  // no key holds them yet
    ASSERT_EQ(set_bulk_end(4), BULK_DONE);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(walk(4, k), walk(3, k)) << "key " << k;
    expect_sound(3);
    expect_sound(4);
    // Full leaves: 33 entries of 30 bytes (key 0) and 56 of 18 (key 1) to
    // a page, and a few inner pages and the header.
    EXPECT_LT(pages(4), pages(3));
    EXPECT_LE(pages(4), static_cast<unsigned>(kRecords / 33 + kRecords / 56 + 16)) << pages(4) << " of " << pages(3);
    // After it, records take their keys as they are added.
    rec_clear(4);
    std::snprintf(reinterpret_cast<char*>(set_buffer(4) + 14), 20, "zz_last");
    ASSERT_EQ(rec_add(4), 1);
    EXPECT_EQ(walk(4, 0).back().rfind("zz_last@", 0), 0u);
    set_close(4);
    set_close(3);
    EXPECT_EQ(db_files::check_set(host("ZAV04.DAT"), host("ZAV04.IDX"), 40), "");
    EXPECT_TRUE(codes().empty());
}

// Room kept in the pages of a key whose values move takes the moves;
// without it, full pages split under them.
TEST_F(BulkLoad, RoomKeptInAKeyTakesTheMovesOfItsEntries) {
    ASSERT_NE(set_open(3), nullptr);
    ASSERT_NE(set_open(4), nullptr);
    const int spare[] = {25, 0};
    ASSERT_EQ(set_bulk_begin(3), 1);
    add_calls(3);
    ASSERT_EQ(set_bulk_end(3), BULK_DONE);
    ASSERT_EQ(set_bulk_begin(4), 1);
    add_calls(4);
    ASSERT_EQ(set_bulk_end(4, spare), BULK_DONE);
    const unsigned full = pages(3), roomy = pages(4);
    EXPECT_GT(roomy, full);
    move_lines(3, 3);
    move_lines(4, 3);
    expect_sound(3);
    expect_sound(4);
    EXPECT_EQ(walk(4, 0), walk(3, 0));
    EXPECT_LT(pages(4) - roomy, (pages(3) - full) / 4) << full << " -> " << pages(3) << ", " << roomy << " -> "
                                                       << pages(4);
}

TEST_F(BulkLoad, AUniqueKeyMetTwiceIsTold) {
    ASSERT_NE(set_open(5), nullptr);
    ASSERT_EQ(set_bulk_begin(5), 1);
    for (uint32_t n : {7u, 3u, 7u}) {
        rec_clear(5);
        put32(set_buffer(5) + 2, n);
        ASSERT_EQ(rec_add(5), 1);
    }
    EXPECT_EQ(set_bulk_end(5), BULK_DUPLICATE);
    EXPECT_TRUE(codes().empty());
    // A set that holds records takes no bulk load.
    EXPECT_EQ(set_bulk_begin(5), 0);
}

}  // namespace
}  // namespace db_test
