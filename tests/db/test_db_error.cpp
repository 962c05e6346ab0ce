// Error messages, the corrupt flag and fatal_error's way out.
#include <cstring>
#include <unistd.h>

#include "db/db_state.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// Pins down how an error code becomes a message and what follows from it. Code and file name give
// one line of at most 58 characters, certain codes also set the corrupt flag in the dictionary,
// and the installed hook receives the report. fatal_error, which db_open installs, prints the line
// and exits with the code as status; tests that must survive a report rely on the recording hook
// instead.
TEST(DbErrorMessages, FormatTable) {
    struct Case {
        int code;
        const char* name;
        const char* expected;
    } cases[] = {
        {8, "ZAV03.IDX", "File read error: ZAV03.IDX"},
        {152, "ZAV03.DAT", "ERROR 152: ZAV03.DAT"},
        {1, "ZAV.EXE", "File not found: ZAV.EXE"},
        {18, "ZAV", "Database corrupt - recovery required: ZAV"},
        {21, "X", "ERROR 21: X"},
        {0, "X", ": X"},
        {-3, "X", "ERROR -3: X"},
        {170, "ZAV03.IDX", "Index file full: ZAV03.IDX"},
        {20, "", "Record has been deleted or changed.  Press any key to update display.: "},
    };
    for (const Case& c : cases) {
        std::string expected = c.expected;
        // The text for code 20 with its separator has 71 characters, so 13 are cut off even with
        // an empty name.
        if (expected.size() > 58) expected.resize(58);
        EXPECT_EQ(db_format_error(c.code, c.name), expected) << c.code;
    }
}

TEST(DbErrorMessages, LongNamesAreCutAtFiftyEight) {
    std::string name(80, 'N');
    std::string message = db_format_error(9, name.c_str());
    EXPECT_EQ(message.size(), 58u);
    EXPECT_EQ(message, "File write error: " + std::string(58 - 18, 'N'));
}

TEST(DbErrorMessages, TextsAndCorruptMarks) {
    // An empty text and no text differ: code 0 formats as ": X", while a null result such as the
    // one for 140 gives "ERROR 140: X".
    EXPECT_STREQ(db_error_text(0), "");
    EXPECT_STREQ(db_error_text(12), "Directory not found");
    EXPECT_STREQ(db_error_text(19), "Record currently in use by another user.");
    EXPECT_EQ(db_error_text(140), nullptr);
    std::vector<int> marking;
    // Scanning the whole range also catches a code that marks without being listed; 170, for one,
    // has a text but leaves the flag alone.
    for (int c = 0; c < 300; ++c)
        if (db_error_marks_corrupt(c)) marking.push_back(c);
    EXPECT_EQ(marking, (std::vector<int>{151, 152, 153, 154, 155, 156, 157, 167}));
}

TEST(DbErrorDeathTest, FatalErrorPrintsTheLineAndExitsWithTheCode) {
    // The message goes to standard output; the child sends it to standard
    // error so that the death test can match it.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            fatal_error(152, "ZAV03.DAT");
        },
        ::testing::ExitedWithCode(152), "^ERROR 152: ZAV03.DAT\n$");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            fatal_error(1, "ZAV.EXE");
        },
        ::testing::ExitedWithCode(1), "^File not found: ZAV.EXE\n$");
}

class DbErrorTest : public DbFixture {};

TEST_F(DbErrorTest, DbOpenInstallsFatalError) {
    write_dictionary(small_dictionary());
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    EXPECT_EQ(get_error_hook(), &fatal_error);
    // Set 40 is not defined, so the open reports 140, and the hook ends the child process with
    // that status.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            set_open(40);
        },
        ::testing::ExitedWithCode(140), "^ERROR 140: ZAV40.DAT\n$");
}

TEST_F(DbErrorTest, CorruptFlagIsSetByMarkingCodesOnly) {
    open_database(small_dictionary(), {1});
    ASSERT_NE(set_open(1), nullptr);
    // 145 reaches the hook but leaves the flag word at 0. 152 sets it and must change neither
    // magic nor version, or later opens would fail on those instead.
    report_set_error(145, 3);
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 0);
    report_set_error(152, 3);
    std::vector<uint8_t> dict = file_bytes("ZAV.DB");
    EXPECT_EQ(get16(dict, 10), 1);
    EXPECT_EQ(std::string(dict.begin(), dict.begin() + 6), "NSD101");  // rest kept
    EXPECT_EQ(get16(dict, 6), 1);
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[1].code, 152);
    EXPECT_EQ(reports()[1].detail, "ZAV03.DAT");
    db_close();
    EXPECT_EQ(db_open("ZAV", 1, 0, 0), 18);  // stays set for later runs
}

TEST_F(DbErrorTest, ReportNamesTheFileConcerned) {
    open_database(small_dictionary(), {2});
    ASSERT_NE(set_open(2), nullptr);
    ASSERT_NE(set_create(7), nullptr);
    // File names carry the set number as two digits, followed by an @ in two of these reports; set
    // 63 gets the letters SN in place of digits.
    report_index_error(8, db_loaded_set(2)->index);
    report_set_error(153, 7);
    report_file_error(9, 3, 1, 3);
    report_set_error(140, 63);
    ASSERT_EQ(reports().size(), 4u);
    EXPECT_EQ(reports()[0].detail, "ZAV02.IDX");
    EXPECT_EQ(reports()[1].detail, "ZAV07@.DAT");
    EXPECT_EQ(reports()[2].detail, "ZAV03@.ID1");
    EXPECT_EQ(reports()[3].detail, "ZAVSN.DAT");
}

}  // namespace
}  // namespace db_test
