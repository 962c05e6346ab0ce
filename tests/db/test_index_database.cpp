// The index layer inside a database: a damaged index file marks the
// dictionary corrupt and names the file; a refused duplicate leaves no
// trace in any key.
#include "db/index_file.h"
#include "tests/db/db_fixture.h"

namespace {

using namespace db_test;

class IndexInDatabase : public DbFixture {};

TEST_F(IndexInDatabase, DamagedIndexMarksTheDictionaryCorrupt) {
    open_database(small_dictionary(), {2});
    ASSERT_NE(set_open(2), nullptr);
    for (uint32_t n = 1; n <= 50; ++n) ASSERT_EQ(add_record(2, n, "NAME"), 1);
    set_close(2);
    ASSERT_EQ(get16(file_bytes("ZAV.DB"), 10), 0);

    // Key 0's root leaf (page 1) claims more entries than a page holds.
    std::vector<uint8_t> index = file_bytes("ZAV02.IDX");
    ASSERT_GE(index.size(), 2048u);
    index[1024 + 2] = 0xFF;
    write_file("ZAV02.IDX", index);

    // A tree of one leaf is read as the set opens; a larger one when it is
    // walked.
    if (set_open(2)) {
        EXPECT_EQ(rec_first(2), 0);
    }
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports()[0].code, 8);
    EXPECT_EQ(reports()[0].detail, "ZAV02.IDX");
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 1);
}

TEST_F(IndexInDatabase, RefusedDuplicateLeavesEveryKeyAsItWas) {
    open_database(small_dictionary(), {2});
    ASSERT_NE(set_open(2), nullptr);
    ASSERT_EQ(add_record(2, 7, "SEVEN"), 1);
    ASSERT_EQ(add_record(2, 9, "NINE"), 1);
    std::vector<uint8_t> data_before = file_bytes("ZAV02.DAT");
    EXPECT_EQ(add_record(2, 7, "AGAIN"), 0);
    EXPECT_EQ(file_bytes("ZAV02.DAT"), data_before);

    set_select_key(2, 1);
    std::vector<std::string> names;
    for (int r = rec_first(2); r == 1; r = rec_next(2))
        names.emplace_back(reinterpret_cast<const char*>(set_buffer(2) + 6));
    EXPECT_EQ(names, (std::vector<std::string>{"NINE", "SEVEN"}));
    EXPECT_TRUE(reports().empty());
}

// A record refused by a full index ends the program through the error
// hook with the full index's code. The records added before it are all in
// both files, the dictionary is not marked, and the set opens and walks.
TEST_F(IndexInDatabase, FullIndexEndsTheProgramWithTheFilesWhole) {
    open_database(small_dictionary(), {2});
    ASSERT_NE(set_open(2), nullptr);
    for (uint32_t n = 1; n <= 62; ++n) ASSERT_EQ(add_record(2, n, ("N" + std::to_string(n)).c_str()), 1);
    set_close(2);
    // No page is left: the name key's root leaf (63 entries at most) can
    // take one record more, and the one after needs a split.
    std::vector<uint8_t> index = file_bytes("ZAV02.IDX");
    index[14] = 0x00;
    index[15] = 0x80;
    index.resize(32768 * 1024);  // as long as its pages
    write_file("ZAV02.IDX", index);

    EXPECT_EXIT(
        {
            set_error_hook(fatal_error);
            set_open(2);
            add_record(2, 63, "N63");
            add_record(2, 64, "N64");
        },
        ::testing::ExitedWithCode(DBE_INDEX_FULL), "");

    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 0);
    EXPECT_EQ(file_bytes("ZAV02.DAT").size(), 16u + 63 * 20);
    ASSERT_NE(set_open(2), nullptr);
    EXPECT_EQ(set_record_count(2), 63u);
    for (int key : {0, 1}) {
        set_select_key(2, key);
        int walked = 0;
        for (int r = rec_first(2); r == 1; r = rec_next(2)) ++walked;
        EXPECT_EQ(walked, 63) << "key " << key;
    }
    EXPECT_TRUE(reports().empty());
}

}  // namespace
