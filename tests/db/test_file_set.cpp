// File naming, set_open/set_close nesting, set_create and db_close.
#include <unistd.h>

#include <cstdio>

#include "db/db_state.h"
#include "db/file_names.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// Checks how set files are named and how sets are opened, nested, created and closed on real files
// in the scratch directory. The naming functions are tested alone, without a database. The other
// tests open one through the fixture, which creates files for the set numbers given in braces, and
// then compare return values, reported codes and the files left on disk. Each set_open adds a
// level with its own buffer, position and key, and set_close takes off the newest, so the two have
// to be paired unless db_close clears up.
TEST(FileNames, NamingRules) {
    struct Case {
        int set_number, private_flag;
        char letter;
        int extension;
        const char* expected;
    } cases[] = {
        {3, 0, '@', DB_EXT_DATA, "ZAV03.DAT"},
        {3, 0, '@', DB_EXT_INDEX, "ZAV03.IDX"},
        {0, 0, '@', DB_EXT_DATA, "ZAV00.DAT"},
        {49, 0, '@', DB_EXT_DATA, "ZAV49.DAT"},
        {7, 1, 'B', DB_EXT_DATA, "ZAV07B.DAT"},
        {7, 1, '@', DB_EXT_DATA, "ZAV07@.DAT"},
        {50, 0, '@', DB_EXT_DATA, "ZAVSA.DAT"},
        {52, 1, 'B', DB_EXT_DATA, "ZAVSC.DAT"},  // no user letter from 50 on
        {63, 0, '@', DB_EXT_INDEX, "ZAVSN.IDX"},
        {99, 1, '@', DB_EXT_DATA, "ZAV99@.DAT"},
        {3, 1, 'A', 2, "ZAV03A.ID0"},  // work index 1
        {3, 1, 'A', 4, "ZAV03A.ID2"},  // work index 3
    };
    // From 50 on, a letter counted from A replaces the number: 63 is 13 past 50 and gives SN.
    // Extensions from 2 on are work indexes, numbered from ID0, so extension 4 gives ID2.
    for (const Case& c : cases) {
        char name[DB_FILE_NAME_MAX + 1];
        ASSERT_TRUE(
            db_file_name(name, sizeof name, "ZAV", c.set_number, c.private_flag, c.letter, c.extension));
        EXPECT_STREQ(name, c.expected);
    }
    char name[DB_FILE_NAME_MAX + 1];
    // 64 and 98 fall between the last lettered set, 63, and 99, which is accepted again.
    EXPECT_FALSE(db_file_name(name, sizeof name, "ZAV", 64, 0, '@', 0));
    EXPECT_FALSE(db_file_name(name, sizeof name, "ZAV", 98, 0, '@', 0));
}

TEST(FileNames, DirectoryJoin) {
    struct Case {
        const char* directory;
        const char* expected;
    } cases[] = {
        {"C:\\DATA", "C:\\DATA\\ZAV03.DAT"},
        {"C:\\", "C:\\ZAV03.DAT"},
        {"C:", "C:ZAV03.DAT"},
        {"", "ZAV03.DAT"},
    };
    // A backslash is added only where the directory does not already end in a backslash or colon
    // and is not empty. "C:" must stay without one, since "C:\" would mean the root instead of the
    // drive's current directory.
    for (const Case& c : cases) {
        char path[DB_PATH_MAX + 1];
        ASSERT_TRUE(db_join_path(path, sizeof path, c.directory, "ZAV03.DAT"));
        EXPECT_STREQ(path, c.expected);
    }
}

class FileSetTest : public DbFixture {};

TEST_F(FileSetTest, NestedOpenSavesAndRestoresBufferPositionAndKey) {
    open_database(small_dictionary(), {2});
    uint8_t* outer = set_open(2);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(add_record(2, 10, "b"), 1);
    ASSERT_EQ(add_record(2, 20, "a"), 1);
    // Key 1 orders by name and key 0 by number, so the two levels see the same records in opposite
    // order. That makes a key or position leaking between them visible.
    set_select_key(2, 1);
    ASSERT_EQ(rec_first(2), 1);  // key 1 (name): "a" = 20 comes first
    uint32_t outer_position = rec_position(2);

    uint8_t* inner = set_open(2);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    // The inner level starts unpositioned and on key 0, whatever the outer level had selected.
    EXPECT_EQ(rec_position(2), 0u);
    EXPECT_EQ(set_current_key(2), 0);
    EXPECT_EQ(inner[2], 0);  // fresh, empty buffer
    ASSERT_EQ(rec_first(2), 1);
    EXPECT_EQ(number_of(2), 10u);

    set_close(2);
    // Closing the inner level brings back the outer buffer itself, so pointers the caller took
    // from the first set_open are valid again.
    EXPECT_EQ(set_buffer(2), outer);
    EXPECT_EQ(rec_position(2), outer_position);
    EXPECT_EQ(set_current_key(2), 1);
    EXPECT_EQ(number_of(2), 20u);
    // The index was re-positioned on the restored record: next is "b".
    ASSERT_EQ(rec_next(2), 1);
    EXPECT_EQ(number_of(2), 10u);

    // The second close matches the first open; only now is the set unloaded.
    set_close(2);
    EXPECT_EQ(set_is_open(2), 0);
    EXPECT_EQ(db_current()->levels, nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST_F(FileSetTest, DbCloseClosesEveryLevel) {
    open_database(small_dictionary(), {1, 2});
    // Three levels of set 1 and one of set 2 stay open on purpose, so that db_close has to release
    // them all.
    for (int i = 0; i < 3; ++i) ASSERT_NE(set_open(1), nullptr);
    ASSERT_NE(set_open(2), nullptr);
    db_close();
    EXPECT_EQ(db_current(), nullptr);
    // Everything was freed (the sanitizer build checks for leaks) and the
    // database opens again with nothing loaded.
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    set_error_hook(record_report);
    EXPECT_EQ(set_is_open(1), 0);
}

TEST_F(FileSetTest, PrivateSetCarriesTheUserLetterAndLosesItsFiles) {
    open_database(small_dictionary(), {});
    ASSERT_NE(set_create(7), nullptr);
    EXPECT_TRUE(host_exists("ZAV07@.DAT"));
    ASSERT_EQ(add_record(7, 1), 1);
    set_close(7);
    // Closing a private set deletes its files, so the record added above is gone with them.
    EXPECT_FALSE(host_exists("ZAV07@.DAT"));
    EXPECT_TRUE(reports().empty());
}

TEST_F(FileSetTest, SetsFromFiftyUseTheLetterNames) {
    open_database(small_dictionary(), {52});
    EXPECT_TRUE(host_exists("ZAVSC.DAT"));
}

TEST_F(FileSetTest, CreateWritesAnEmptyHeaderAndTruncates) {
    open_database(small_dictionary(), {1});
    ASSERT_NE(set_open(1), nullptr);
    ASSERT_EQ(add_record(1, 5), 1);
    set_close(1);
    // A 16-byte header and one 16-byte record make 32 bytes.
    EXPECT_EQ(file_bytes("ZAV01.DAT").size(), 32u);
    ASSERT_NE(set_create(1), nullptr);
    set_close(1);
    // Creating over an existing file cuts it back to the header, all zero, so the old record
    // cannot reappear.
    EXPECT_EQ(file_bytes("ZAV01.DAT"), std::vector<uint8_t>(16, 0));
}

TEST_F(FileSetTest, OpenFailuresLeaveTheSetUnloaded) {
    open_database(small_dictionary(), {2});
    remove(host("ZAV01.DAT").c_str());
    EXPECT_EQ(set_open(1), nullptr);  // data file missing
    remove(host("ZAV02.IDX").c_str());
    // Here the data file is present and only the index is missing, so the half-finished open has
    // to be undone.
    EXPECT_EQ(set_open(2), nullptr);  // index file missing
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0].code, 1);
    EXPECT_EQ(reports()[0].detail, "ZAV01.DAT");
    EXPECT_EQ(reports()[1].code, 1);
    EXPECT_EQ(reports()[1].detail, "ZAV02.IDX");
    // The sum is 0 only if neither set counts as open.
    EXPECT_EQ(set_is_open(1) + set_is_open(2), 0);
    EXPECT_EQ(db_current()->levels, nullptr);
}

TEST_F(FileSetTest, LoadedSetRefusesCreateAndUnloadedSetRefusesClose) {
    open_database(small_dictionary(), {1});
    ASSERT_NE(set_open(1), nullptr);
    EXPECT_EQ(set_create(1), nullptr);
    // Set 2 was never opened, so closing it reports 141 and must leave set 1 loaded.
    set_close(2);
    EXPECT_EQ(codes(), (std::vector<int>{142, 141}));
    EXPECT_EQ(set_is_open(1), 1);
}

TEST_F(FileSetTest, FailedDataOpenReports2) {
    open_database(small_dictionary(), {1});
    // Armed after the database is open, so that the next DOS open, that of the data file, is the
    // one that fails. Such a failure reports 2, while a missing file reports 1.
    dos_fail_after('o', 0, 5);
    EXPECT_EQ(set_open(1), nullptr);
    EXPECT_EQ(codes(), std::vector<int>{2});
}

// A device where a set's file belongs (a link to the host's /dev/zero) is
// refused as an open failure at once, never read without end.
TEST_F(FileSetTest, ADeviceInThePlaceOfASetFileIsRefused) {
    open_database(small_dictionary(), {2});
    for (const char* name : {"ZAV02.DAT", "ZAV02.IDX"}) {
        // The real file has to go first, because symlink fails if the name already exists.
        ASSERT_EQ(std::remove(host(name).c_str()), 0);
        ASSERT_EQ(symlink("/dev/zero", host(name).c_str()), 0);
        reports().clear();
        EXPECT_EQ(set_open(2), nullptr) << name;
        ASSERT_FALSE(reports().empty()) << name;
        EXPECT_EQ(reports()[0].code, 2) << name;
        std::remove(host(name).c_str());
        // Writes both files anew, so that the second pass meets a sound data file and fails on the
        // index link alone.
        set_create(2);
        set_close(2);
    }
}

}  // namespace
}  // namespace db_test
