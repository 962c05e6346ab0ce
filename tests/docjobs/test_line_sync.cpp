// The line-shift table and the correction of the stored lines after a
// module was rewritten.
#include "docjobs/line_sync.h"

#include "docjobs/doc_progress.h"
#include "screen/display.h"
#include "screen/value.h"
#include "screen/window.h"

#include "platform/console.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "tests/docjobs/analysis_fixture.h"

namespace {

// A table with one entry per block: (line, lines the block adds).
LineShiftTable table_of(std::initializer_list<std::pair<int32_t, int32_t>> blocks) {
    LineShiftTable t;
    for (auto [line, added] : blocks) {
        // One entry takes three calls in this order: start, one or more adds, then record with the
        // old line. Blocks are given in rising line order, as the tests' tables have them.
        shift_entry_start(&t);
        shift_entry_add(&t, added);
        shift_entry_record(&t, line);
    }
    return t;
}

TEST(LineShiftTable, CountsTheLinesAddedBeforeAnOldLine) {
    LineShiftTable t = table_of({{20, 10}, {50, 12}, {80, 9}});
    ASSERT_EQ(t.entries.size(), 3u);
    // Counts are running totals, not the size of one block: 10, then 10 + 12 = 22, then 22 + 9 =
    // 31.
    EXPECT_EQ(t.entries[1].count, 22);
    EXPECT_EQ(t.entries[2].count, 31);
    const std::pair<int32_t, int32_t> cases[] = {{5, 0}, {19, 0}, {20, 10}, {49, 10},
                                                 {50, 22}, {60, 22}, {80, 31}, {100000, 31}};
    for (auto [line, shift] : cases) EXPECT_EQ(line_shift(&t, line), shift) << line;

    // An old block of 11 lines replaced by one of 10: the function moves up.
    LineShiftTable up;
    shift_entry_start(&up);
    // Removed lines are added as negative numbers, one call each here: 11 times -1 and then 10
    // make -1.
    for (int i = 0; i < 11; ++i) shift_entry_add(&up, -1);
    shift_entry_add(&up, 10);
    shift_entry_record(&up, 20);
    EXPECT_EQ(line_shift(&up, 25), -1);

    // Two functions on one line: the later entry counts for the line.
    LineShiftTable same = table_of({{7, 10}, {7, 10}});
    EXPECT_EQ(line_shift(&same, 7), 20);

    // An entry of line 0 ends the table.
    shift_entry_start(&t);
    shift_entry_record(&t, 0);
    shift_entry_start(&t);
    shift_entry_add(&t, 5);
    shift_entry_record(&t, 90);
    EXPECT_EQ(line_shift(&t, 95), 31);

    shift_table_clear(&t);
    EXPECT_EQ(line_shift(&t, 95), 0);
}

TEST(LineShiftTable, HoldsMoreThanThreeThousandFunctions) {
    LineShiftTable t;
    for (int32_t i = 1; i <= 5000; ++i) {
        shift_entry_start(&t);
        shift_entry_add(&t, 11);
        shift_entry_record(&t, i * 20);
    }
    EXPECT_EQ(line_shift(&t, 100000), 55000);   // beyond a 16-bit count too
    EXPECT_EQ(line_shift(&t, 60019), 11 * 3000);
}

class LineSync : public AnalysisScratch {
protected:
    fs::path log_;

    void SetUp() override {
        AnalysisScratch::SetUp();
        fs::copy_file(fs::path(ZAV_SUITE_DIR) / "ZAV.SCN", root_ / "ZAV.SCN");
        set_analysis_number(2);
        const int sets[] = {SET_CALLS, SET_FUNCTIONS, SET_DEFINITIONS, SET_FUNCTION_DATA};
        for (int set : sets) {
            for (int32_t line : {5, 50, 60, 80}) add(set, 2, "A.C", "f" + std::to_string(100 + line), line);
            add(set, 2, "B.C", "other", 60);
            add(set, 1, "A.C", "earlier", 60);
            add(set, 3, "A.C", "later", 60);
        }
        // The records are closed here because each test opens the database again, by start_screens
        // in its own process or in the child of the exit test.
        db_close();
        log_ = root_ / "screen.log";
    }

    void start_screens(const char* keys) {
        console_use_script(keys);
        console_set_screen_log(log_.c_str(), false);
        toolkit_init();
        ASSERT_EQ(screen_file_open("ZAV.SCN"), 0);
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
    }
    void stop_screens() {
        db_close();
        screen_file_close();
        console_set_screen_log(nullptr, false);
    }
};

TEST_F(LineSync, MovesTheRecordsOfTheModuleAndRunOnly) {
    LineShiftTable t = table_of({{20, 10}, {50, 12}, {80, 9}});
    start_screens("");
    // The job names run 2. With the totals 10, 22 and 31 the lines become 5, 50 + 22 = 72, 60 + 22
    // = 82 and 80 + 31 = 111.
    synchronise_module("A.C", SyncJob{&t, 2, 1});
    const std::vector<std::string> expected = {"1 A.C earlier@60", "2 A.C f105@5",   "2 A.C f150@72", "2 A.C f160@82",
                                               "2 A.C f180@111",   "2 B.C other@60", "3 A.C later@60"};
    // The same records went into all four sets, so one expected list serves for each of them and a
    // set left out of the correction shows up by its number.
    for (int set : {SET_CALLS, SET_FUNCTIONS, SET_DEFINITIONS, SET_FUNCTION_DATA})
        EXPECT_EQ(lines(set), expected) << "set " << set;
    stop_screens();
}

// The row of the screen as text.
std::string screen_row(int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(cell_char(get_cell_at(row, c)));
    return s;
}

TEST_F(LineSync, ProgressLineShowsTheModuleCentredAndTheName) {
    start_screens("");
    int32_t lines_read = 1234;
    // The area takes the address and size of the count. The screen shows it with a thousands
    // separator, which is looked for below as 1,234.
    value_area_set(AREA_PROGRESS_LINES, &lines_read, 4);
    ASSERT_NE(screen_open(SCREEN_SYNC_PROGRESS), nullptr);
    char name[30];
    memset(name, 'n', sizeof name);   // a full field: no terminating zero
    doc_progress(SCREEN_SYNC_PROGRESS, true, "Synchronizing %s (#%d)", "LONGNAME.C\0", 7, name, 30);
    std::string all;
    for (int r = 0; r < 25; ++r) all += screen_row(r) + "\n";
    const std::string text = "Synchronizing LONGNAME.C (#7)";
    // The text is 29 characters long, so a field of 67 leaves (67 - 29) / 2 = 19 blanks before it.
    // The search asks for at least that many.
    EXPECT_NE(all.find(std::string((67 - text.size()) / 2, ' ') + text), std::string::npos) << all;
    // The blank after the 30 letters shows that the output stops at the length passed in and
    // doesn't run on past the unterminated name.
    EXPECT_NE(all.find("Function: " + std::string(30, 'n') + " "), std::string::npos) << all;
    EXPECT_NE(all.find("1,234"), std::string::npos);
    screen_close(SCREEN_SYNC_PROGRESS);
    stop_screens();
}

TEST_F(LineSync, EscEndsTheJobOnceEveryRecordOfTheModuleHasMoved) {
    LineShiftTable t = table_of({{1, 10}});
    // The job ends its process, so the block runs in a child of the test. The parent sees only the
    // exit status and what the child left in the database files.
    EXPECT_EXIT(
        {
            start_screens("<Esc>");
            synchronise_module("A.C", SyncJob{&t, 2, 1});
        },
        ::testing::ExitedWithCode(1), "");
    ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
    // Stopping after the first record would leave the others behind the
    // source, and the next run would put its boxes at the wrong lines.
    const std::vector<std::string> expected = {"1 A.C earlier@60", "2 A.C f105@15",  "2 A.C f150@60", "2 A.C f160@70",
                                               "2 A.C f180@90",    "2 B.C other@60", "3 A.C later@60"};
    for (int set : {SET_CALLS, SET_FUNCTIONS, SET_DEFINITIONS, SET_FUNCTION_DATA})
        EXPECT_EQ(lines(set), expected) << "set " << set;
}

}  // namespace
