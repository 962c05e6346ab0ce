// The suite files: the reset to defaults byte by byte, the value slots,
// the remembered places, the runner settings and the suite directory.
#include <cstring>
#include <vector>

#include "db/db_bytes.h"
#include "runner/runner.h"
#include "shell/suite_files.h"
#include "shell_fixture.h"

namespace {

// The bytes of one default: a text (without its terminating zero, which
// the zero record provides), or raw bytes.
struct Default {
    int offset;
    std::string bytes;
};

// Gives a copy of the first record, or an empty vector when the set does not open or holds no
// record. The bytes are copied before the close, so callers can compare snapshots taken before and
// after a change without holding the set open.
std::vector<uint8_t> first_record(int set) {
    uint8_t* buf = set_open(set);
    std::vector<uint8_t> out;
    if (buf && rec_first(set)) out.assign(buf, buf + set_record_length(set));
    set_close(set);
    return out;
}

}  // namespace

using SuiteFiles = ShellScratch;

TEST_F(SuiteFiles, ResetWritesOneRecordOfDefaultsAndEmptiesEverySet) {
    open_database();
    // Something to remove in a result set first.
    empty_set(3);
    // The record count is checked for sets 0 to 8 at the end, so set 3 must hold a record
    // beforehand; otherwise its zero would not show that the reset removed anything.
    set_open(3);
    rec_clear(3);
    ASSERT_EQ(rec_add(3), 1);
    set_close(3);

    reset_suite_data();
    EXPECT_STREQ(suite_dir, "D:\\TESTS\\SHELL\\");

    // Two-byte values are stored low byte first, so 3C 00 is 60. They pass an explicit length to
    // std::string because a plain literal would stop at its first zero byte.
    const Default defaults[] = {
        {CFG_VIEWER_NAME, "List"},
        {CFG_EDITOR_NAME, "Brief"},
        {CFG_VIEWER_TEMPLATE, "list.com %s /#%ld"},
        {CFG_EDITOR_TEMPLATE, "b.exe -m\"goto_line %ld\" %s"},
        {CFG_SWAP_PATHS, "C:\\TMP;."},
        {CFG_OPTION_BITS, "\x01"},
        {CFG_SHELL_PROMPT, "@D:\\TESTS\\SHELL\\PROMPT.ANS"},
        {CFG_DRIVE_SCENARIOS, "C"},
        {CFG_DRIVE_OPTION, "\x01"},
        {CFG_SEARCH_OPTIONS, "\x01"},
        {CFG_SEARCH_TITLE, "TEXT / C IDENTIFIER SEARCH REPORT"},
        {CFG_SEARCH_DEVICE, "LPT1"},
        {CFG_SEARCH_LINES, std::string("\x3C\x00", 2)},
        {CFG_SEARCH_MARGIN, std::string("\x05\x00", 2)},
        {CFG_FUNCTION_DEPTH, std::string("\x04\x00", 2)},
        {CFG_FUNCTION_LINES, std::string("\x3C\x00", 2)},
        {CFG_ROOT_FUNCTION, "main"},
        {CFG_FUNCTION_TITLE, "C FUNCTION ANALYZER REPORT"},
        {CFG_FUNCTION_DEVICE, "LPT1"},
        {CFG_FUNCTION_OPTIONS, "\xE4"},
        {CFG_FUNCTION_OPTION, "\x01"},
        {CFG_FUNCTION_MARGIN, std::string("\x05\x00", 2)},
        {CFG_DOC_BACKUP_EXT, "BAK"},
        {CFG_REPLACE_TITLE, "C IDENTIFIER SEARCH & REPLACE REPORT"},
        {CFG_REPLACE_DEVICE, "LPT1"},
        {CFG_REPLACE_LINES, std::string("\x3C\x00", 2)},
        {CFG_REPLACE_MARGIN, std::string("\x05\x00", 2)},
        {CFG_REPLACE_BACKUP_EXT, "BAK"},
    };
    std::vector<uint8_t> record = first_record(SET_CONFIG);
    ASSERT_EQ(record.size(), static_cast<size_t>(CFG_RECORD_SIZE));
    // Starts from all zeros and lays the defaults over them, so the comparison also proves that
    // each byte outside the table is zero, including the terminator after each text.
    std::vector<uint8_t> want(record.size(), 0);
    for (const Default& d : defaults) memcpy(&want[d.offset], d.bytes.data(), d.bytes.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(record[i], want[i]) << "offset " << i;
    for (int set = 0; set <= 8; ++set) {
        set_open(set);
        EXPECT_EQ(set_record_count(set), set == SET_CONFIG ? 1u : 0u) << "set " << set;
        set_close(set);
    }
}

TEST_F(SuiteFiles, ValueSlotsStoreTheirWidthOnly) {
    open_database();
    reset_suite_data();
    // Slots 1 to 3 are four bytes wide, slots 4 to 6 two. A two-byte slot keeps the low 16 bits:
    // 70000 - 65536 = 4464, 65537 gives 1, and -1 gives 0xFFFF.
    struct Case {
        int slot;
        int32_t value;
        int offset;
        int width;
        uint32_t stored;
    } cases[] = {
        {1, 0x01020304, CFG_FUNCTION_PLACE, 4, 0x01020304},
        {2, -2, CFG_SEARCH_PLACE, 4, 0xFFFFFFFEu},
        {3, 70000, CFG_REPLACE_PLACE, 4, 70000},
        {4, 70000, CFG_FUNCTION_AREA, 2, 4464},
        {5, -1, CFG_SEARCH_AREA, 2, 0xFFFF},
        {6, 65537, CFG_REPLACE_AREA, 2, 1},
    };
    for (const Case& c : cases) {
        // Taken afresh on each pass, because the values stored by earlier cases stay in the
        // record.
        std::vector<uint8_t> before = first_record(SET_CONFIG);
        store_config_slot(c.slot, c.value);
        std::vector<uint8_t> after = first_record(SET_CONFIG);
        EXPECT_EQ(c.width == 4 ? le32(&after[c.offset]) : le16(&after[c.offset]), c.stored) << c.slot;
        // Nothing else changed.
        memcpy(&after[c.offset], &before[c.offset], c.width);
        EXPECT_EQ(after, before) << c.slot;
    }
    // Numbers just outside 1 to 6 must leave the record as it was.
    std::vector<uint8_t> before = first_record(SET_CONFIG);
    store_config_slot(0, 1);
    store_config_slot(7, 1);
    EXPECT_EQ(first_record(SET_CONFIG), before);
}

TEST_F(SuiteFiles, ASlotStoredWhileTheConfigurationIsOpenUsesThatLevel) {
    open_database();
    reset_suite_data();
    uint8_t* outer = set_open(SET_CONFIG);
    ASSERT_EQ(rec_first(SET_CONFIG), 1);
    // There is no rec_update here, so the letter reaches the file only if the slot store writes
    // out this same buffer. A store that read the record again first would lose it.
    outer[CFG_VIEWER_NAME] = 'M';              // the level's buffer, rewritten as it stands
    store_config_slot(SLOT_FUNCTION_AREA, 70000);
    // The store must leave the caller's level open; the close below belongs to the set_open above.
    EXPECT_EQ(set_is_open(SET_CONFIG), 1);
    set_close(SET_CONFIG);
    std::vector<uint8_t> r = first_record(SET_CONFIG);
    EXPECT_EQ(le16(&r[CFG_FUNCTION_AREA]), 4464u);
    EXPECT_EQ(r[CFG_VIEWER_NAME], 'M');
}

TEST_F(SuiteFiles, BrowsePlacesOfTheOpenResultSets) {
    open_database();
    reset_suite_data();
    save_browse_places();                      // no result set open: nothing stored
    // save_browse_places leaves the configuration set open, even with nothing to store, so each
    // call in this test is paired with a set_close.
    EXPECT_EQ(set_is_open(SET_CONFIG), 1);
    set_close(SET_CONFIG);
    EXPECT_EQ(le32(&first_record(SET_CONFIG)[CFG_SEARCH_PLACE]), 0u);

    set_open(SET_HITS);
    for (int i = 0; i < 3; ++i) {
        rec_clear(SET_HITS);
        put_le32(set_buffer(SET_HITS) + 6, i + 1);
        ASSERT_EQ(rec_add(SET_HITS), 1);
    }
    ASSERT_EQ(rec_last(SET_HITS), 1);
    uint32_t place = rec_position(SET_HITS);
    // Zero is what an unset place holds, so a position of zero would make the check below
    // meaningless.
    ASSERT_NE(place, 0u);
    save_browse_places();
    set_close(SET_CONFIG);
    set_close(SET_HITS);
    std::vector<uint8_t> r = first_record(SET_CONFIG);
    EXPECT_EQ(le32(&r[CFG_SEARCH_PLACE]), place);
    // Only the hits set was open, so the other two places keep their default zero.
    EXPECT_EQ(le32(&r[CFG_FUNCTION_PLACE]), 0u);
    EXPECT_EQ(le32(&r[CFG_REPLACE_PLACE]), 0u);

    // An empty configuration set: nothing at all.
    empty_set(SET_CONFIG);
    save_browse_places();
    set_close(SET_CONFIG);
    EXPECT_TRUE(first_record(SET_CONFIG).empty());
}

TEST_F(SuiteFiles, RunnerSettingsCarryThePathListAndTheEmsBit) {
    open_database();
    reset_suite_data();
    // Clears the flag first, so that the 1 below must come from the default option bits, 0x01.
    runner_use_ems(0);
    EXPECT_STREQ(runner_settings(), "C:\\TMP;.");
    EXPECT_EQ(runner_ems_flag(), 1);
    // Unlike save_browse_places, runner_settings leaves the configuration closed.
    EXPECT_EQ(set_is_open(SET_CONFIG), 0);

    uint8_t* r = set_open(SET_CONFIG);
    ASSERT_EQ(rec_first(SET_CONFIG), 1);
    memset(r + CFG_SWAP_PATHS, 'P', CFG_SWAP_PATHS_SIZE);    // fills its width
    // Every bit but the lowest is set, so a flag of 0 shows that the lowest bit alone decides.
    r[CFG_OPTION_BITS] = 0xFE;
    ASSERT_EQ(rec_update(SET_CONFIG), 1);
    set_close(SET_CONFIG);
    // The field has no terminating zero of its own, so the result must be cut at the field's
    // width.
    EXPECT_EQ(std::string(runner_settings()), std::string(80, 'P'));
    EXPECT_EQ(runner_ems_flag(), 0);
}

TEST_F(SuiteFiles, SuiteDirectoryFromTheProgramElsePathElseDbpath) {
    char dir[SUITE_DIR_SIZE];
    locate_suite_dir(dir);
    EXPECT_STREQ(dir, "D:\\TESTS\\SHELL\\");

    // The program on no drive: ZAV.EXE along PATH, then along DBPATH.
    map_drives("C:" + root_.string());
    write("BIN/ZAV.EXE", "");
    write("DB/ZAV.EXE", "");
    // Copied into a string because the setenv calls below may invalidate the pointer getenv
    // returned.
    std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    // The first entry has no ZAV.EXE, so the search must go on to the second. DBPATH would match
    // too, which shows that PATH is asked first.
    setenv("PATH", "C:\\NONE;C:\\BIN", 1);
    setenv("DBPATH", "C:\\DB", 1);
    locate_suite_dir(dir);
    EXPECT_STREQ(dir, "C:\\BIN\\");
    setenv("PATH", "C:\\NONE", 1);
    locate_suite_dir(dir);
    EXPECT_STREQ(dir, "C:\\DB\\");
    // Found as given, in the current directory: an empty directory part is
    // a result, not a failure.
    write("ZAV.EXE", "");
    // DBPATH still leads to a ZAV.EXE in C:\DB, yet the one in the current directory wins.
    locate_suite_dir(dir);
    EXPECT_STREQ(dir, "");
    fs::remove(root_ / "ZAV.EXE");
    unsetenv("DBPATH");
    // With no place left to find the program, the call ends the process with code 1. EXPECT_EXIT
    // runs it in a child process, so the test itself continues and can put PATH back.
    EXPECT_EXIT(locate_suite_dir(dir), ::testing::ExitedWithCode(1), "");
    setenv("PATH", old_path.c_str(), 1);
}
