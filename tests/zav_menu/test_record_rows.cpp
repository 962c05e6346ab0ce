// The menu's rows read from a database of the suite: a search's output
// lines within its result tag, the kept searches newest first with their
// notes, and the lists of the function analysis within its run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "db/db.h"
#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "platform/dos_drives.h"
#include "programs/zav/menu/function_rows.h"
#include "programs/zav/menu/kept_searches.h"
#include "programs/zav/menu/output_lines.h"
#include "programs/zav/menu/search_notes.h"
#include "shell/suite_records.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Fills a fixed-width field of a record: the whole width is zeroed first, so nothing of an earlier
// value is left behind a shorter text. A text longer than the field is cut at the width, and one
// that fills it exactly has no NUL after it, so a reader must go by the width.
void put_text(uint8_t* r, int offset, int width, const std::string& s) {
    std::memset(r + offset, 0, static_cast<size_t>(width));
    std::memcpy(r + offset, s.data(), std::min<size_t>(s.size(), static_cast<size_t>(width)));
}

// Gives each test its own database in a scratch directory, with helpers that write records
// straight into the sets. The readers under test thus meet known records without a search or an
// analysis having run. The helpers return void because gtest's ASSERT macros need that; a failed
// one ends the helper, not the test calling it.
class RecordRows : public ::testing::Test {
protected:
    ScratchDir scratch_{"zav_menu_rows"};
    std::string old_cwd_;

    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        old_cwd_ = fs::current_path().string();
        fs::current_path(scratch_.path());
        // Maps drive C: to the scratch directory. It has to be set before drives_init, and both
        // before db_open, whose path C:\ZAV is a DOS path.
        setenv("ZAV_DRIVES", ("C:" + scratch_.path().string()).c_str(), 1);
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
        // The tests add records, so they work on a copy of the suite's ZAV.DB and leave the
        // original as it was.
        fs::copy_file(fs::path(ZAV_SUITE_DIR) / "ZAV.DB", scratch_.path() / "ZAV.DB");
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
        for (int set = 0; set <= 8; ++set) {
            ASSERT_NE(set_create(set), nullptr);
            set_close(set);
        }
        uint8_t* c = set_open(SET_CONFIG);
        rec_clear(SET_CONFIG);
        // Makes analysis 2 the current one. FunctionListsKeepToTheCurrentAnalysis relies on this
        // number when it adds records for analyses 1, 2 and 3.
        put_le32(c + CFG_ANALYSIS_NUMBER, 2);
        rec_add(SET_CONFIG);
        set_close(SET_CONFIG);
    }
    // Undoes SetUp in reverse: the database is closed and the working directory left before
    // scratch_ is destroyed, which happens only after TearDown. With ZAV_DRIVES unset, drives_init
    // runs again so that the C: mapping does not reach the next test.
    void TearDown() override {
        db_close();
        fs::current_path(old_cwd_);
        unsetenv("ZAV_DRIVES");
        std::string err;
        drives_init(&err);
    }

    // One output line of a search: `line` 0 for a header, blank or summary
    // line (which carry the file of the hit before, as srcfind leaves them).
    void add_output(int32_t tag, int32_t out_line, const std::string& file, int32_t line, const std::string& text) {
        uint8_t* r = set_open(SET_HITS);
        rec_clear(SET_HITS);
        put_le32(r + kHitLayout.result_tag, static_cast<uint32_t>(tag));
        put_le32(r + kHitLayout.output_line, static_cast<uint32_t>(out_line));
        put_text(r, kHitLayout.file_name, kHitLayout.file_name_size, file);
        // A line without a file gets no directory either, like the header before the first hit.
        put_text(r, kHitLayout.directory, kHitLayout.directory_size, file.empty() ? "" : "W:\\SRC\\");
        put_le32(r + kHitLayout.line_number, static_cast<uint32_t>(line));
        put_text(r, kHitLayout.text, OUTPUT_TEXT_SIZE, text);
        ASSERT_EQ(rec_add(SET_HITS), 1);
        set_close(SET_HITS);
    }

    // A search of one identifier over two files, its output lines from 1.
    void add_search(int32_t tag, const std::string& identifier) {
        int32_t n = 1;
        add_output(tag, n++, "", 0, "SRC/A.C");
        add_output(tag, n++, "SRC/A.C", 3, "int " + identifier + ";");
        add_output(tag, n++, "SRC/A.C", 0, "");
        add_output(tag, n++, "SRC/A.C", 0, "SRC/B.C");
        add_output(tag, n++, "SRC/B.C", 7, identifier + "++;");
        add_output(tag, n++, "SRC/B.C", 0, "");
        add_output(tag, n++, "", 0, "2 files  -  40 lines scanned");
        add_output(tag, n++, "", 0, "    2 occurrences of [" + identifier + "] in 2 files");
    }

    // Adds one defined function. The number of callers is stored as given and not counted from the
    // add_call records, so a test has to keep the two in step: list_add gets 2 and is called from
    // main and count_file.
    void add_function(int32_t analysis, const std::string& name, const std::string& module, int32_t line, int callers) {
        uint8_t* r = set_open(SET_FUNCTIONS);
        rec_clear(SET_FUNCTIONS);
        put_le32(r + REC_ANALYSIS, static_cast<uint32_t>(analysis));
        put_le16(r + FUNC_KIND, FUNC_KIND_DEFINED);
        put_text(r, FUNC_MODULE, ANALYSIS_MODULE_SIZE, module);
        put_text(r, FUNC_DIRECTORY, ANALYSIS_DIRECTORY_SIZE, "W:\\SRC\\");
        put_le32(r + FUNC_LINE, static_cast<uint32_t>(line));
        put_le16(r + FUNC_CALLERS, static_cast<uint16_t>(callers));
        put_text(r, FUNC_NAME, ANALYSIS_NAME_SIZE, name);
        ASSERT_EQ(rec_add(SET_FUNCTIONS), 1);
        set_close(SET_FUNCTIONS);
    }

    // Adds one call, where `line` is the line of the call and not of either function's definition.
    // The lists of callers and callees show this line, as in main@44.
    void add_call(int32_t analysis, const std::string& caller, const std::string& called, int32_t line) {
        uint8_t* r = set_open(SET_CALLS);
        rec_clear(SET_CALLS);
        put_le32(r + REC_ANALYSIS, static_cast<uint32_t>(analysis));
        put_text(r, CALL_MODULE, ANALYSIS_MODULE_SIZE, "MAIN.C");
        put_text(r, CALL_CALLER, ANALYSIS_NAME_SIZE, caller);
        put_text(r, CALL_CALLED, ANALYSIS_NAME_SIZE, called);
        put_le32(r + CALL_LINE, static_cast<uint32_t>(line));
        ASSERT_EQ(rec_add(SET_CALLS), 1);
        set_close(SET_CALLS);
    }

    // Adds a name that is used but has no definition in the analysis, such as printf.
    void add_elsewhere(int32_t analysis, const std::string& name, int32_t line) {
        uint8_t* r = set_open(SET_FUNCTION_DATA);
        rec_clear(SET_FUNCTION_DATA);
        put_le32(r + REC_ANALYSIS, static_cast<uint32_t>(analysis));
        put_text(r, EXT_MODULE, ANALYSIS_MODULE_SIZE, "MAIN.C");
        put_text(r, EXT_FUNCTION, ANALYSIS_NAME_SIZE, name);
        put_le32(r + EXT_LINE, static_cast<uint32_t>(line));
        ASSERT_EQ(rec_add(SET_FUNCTION_DATA), 1);
        set_close(SET_FUNCTION_DATA);
    }
};

// The texts of the rows of a source, walked forwards (or backwards).
std::vector<std::string> walk(OutputLines* o, int direction) {
    // The source works through a pointer to `o`, so `o` must stay open during the walk. Row 0
    // means there is no row: it ends the loop, and at once for an empty source.
    RowSource s = output_rows(o);
    std::vector<std::string> out;
    uint32_t row = direction > 0 ? s.first(s.context) : s.last(s.context);
    for (; row; row = s.step(s.context, row, direction)) {
        // output_text takes the text from what output_read last loaded into `o`, so the read comes
        // first for each row.
        EXPECT_TRUE(output_read(o, row));
        out.push_back(output_text(*o));
    }
    return out;
}

// Search 2 lies between two others, so a walk that overran its tag in either direction would bring
// in their lines and miss the count of 8.
TEST_F(RecordRows, ASearchsRowsStayWithinItsTag) {
    add_search(1, "alpha");
    add_search(2, "beta");
    add_search(3, "gamma");
    OutputLines o;
    ASSERT_TRUE(output_open(&o, SET_HITS, 2));
    std::vector<std::string> forward = walk(&o, +1);
    ASSERT_EQ(forward.size(), 8u);
    EXPECT_EQ(forward.front(), "SRC/A.C");
    EXPECT_EQ(forward[1], "int beta;");
    EXPECT_EQ(forward.back(), "    2 occurrences of [beta] in 2 files");
    std::vector<std::string> backward = walk(&o, -1);
    EXPECT_EQ(std::vector<std::string>(backward.rbegin(), backward.rend()), forward);

    // Seeking an output line, and the file of a hit as a DOS path.
    uint32_t row = output_seek(&o, 5);
    ASSERT_TRUE(output_read(&o, row));
    EXPECT_EQ(output_hit_line(o), 7);
    // The stored name is SRC/B.C and the directory W:\SRC\; the path takes only the last part of
    // the name, so SRC does not appear twice.
    EXPECT_EQ(output_dos_path(o), "W:\\SRC\\B.C");
    EXPECT_EQ(output_seek(&o, 9), 0u);
    output_close(&o);

    // The newest and the oldest search end at the ends of the set.
    for (int32_t tag : {1, 3}) {
        ASSERT_TRUE(output_open(&o, SET_HITS, tag));
        EXPECT_EQ(walk(&o, -1).size(), 8u) << tag;
        output_close(&o);
    }
    // No search has tag 4: opening it still succeeds, and both walks are empty.
    ASSERT_TRUE(output_open(&o, SET_HITS, 4));
    EXPECT_TRUE(walk(&o, +1).empty());
    EXPECT_TRUE(walk(&o, -1).empty());
    output_close(&o);
}

// The tags 4, 9, 12 and 14 have gaps, so the reader has to find the next kept search and cannot
// count down by one.
TEST_F(RecordRows, KeptSearchesComeNewestFirstWithTheirNotes) {
    add_search(4, "alpha");
    add_search(9, "beta");
    // An interrupted search: the notice before its totals.
    add_output(12, 1, "", 0, "SRC/A.C");
    // One hit line holds both identifiers, so the totals below name 1 occurrence of each.
    add_output(12, 2, "SRC/A.C", 3, "x = gamma + delta;");
    add_output(12, 3, "SRC/A.C", 0, "");
    add_output(12, 4, "SRC/A.C", 0, "** SCAN WAS INTERRUPTED **");
    add_output(12, 5, "SRC/A.C", 0, "");
    add_output(12, 6, "SRC/A.C", 0, "1 files  -  3 lines scanned");
    add_output(12, 7, "SRC/A.C", 0, "    1 occurrences of [gamma] in 1 files");
    add_output(12, 8, "SRC/A.C", 0, "    1 occurrences of [delta] in 1 files");
    SearchNote note;
    note.when = "2024-05-01 10:15";
    note.command = "find -c";
    // The last argument is the lowest tag whose notes stay. With 1 every note written here is
    // kept.
    search_note_write(9, note, 1);
    note.when = "2024-05-02 08:00";
    note.command = "text";
    search_note_write(12, note, 1);

    // A search stopped by an error: hits, no summary.
    add_output(14, 1, "", 0, "SRC/A.C");
    add_output(14, 2, "SRC/A.C", 3, "x = zeta;");
    note.when = "2024-05-03 09:00";
    note.command = "find -c zeta eta";
    search_note_write(14, note, 1);

    std::vector<KeptSearch> kept = kept_searches_read();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_FALSE(kept[0].summed);
    // Without summary lines there are no bracketed texts to show, so the words come from the
    // note's command: "find -c zeta eta" gives "zeta eta", without the job word and the option.
    EXPECT_EQ(kept_search_texts(kept[0]), "(stopped) zeta eta");
    // Drops search 14, so from here kept[0] is 12, kept[1] is 9 and kept[2] is 4.
    kept.erase(kept.begin());
    EXPECT_EQ(kept[0].tag, 12);
    EXPECT_EQ(kept[0].when, "2024-05-02 08:00");
    EXPECT_STREQ(kept_search_kind(kept[0]), "text");
    EXPECT_TRUE(kept[0].interrupted);
    EXPECT_EQ(kept_search_texts(kept[0]), "[gamma] [delta]");
    // The sum over the summary's texts: 1 for gamma and 1 for delta.
    EXPECT_EQ(kept_search_occurrences(kept[0]), 2);
    EXPECT_EQ(kept[1].tag, 9);
    EXPECT_STREQ(kept_search_kind(kept[1]), "identifier");
    EXPECT_FALSE(kept[1].interrupted);
    EXPECT_EQ(kept[1].files, 2);
    EXPECT_EQ(kept[1].lines, "40");
    EXPECT_EQ(kept[2].tag, 4);
    EXPECT_EQ(kept[2].when, "");      // no note: not known
    EXPECT_EQ(kept[2].last_line, 8);

    // A note of a search no longer kept goes with the next note written.
    search_note_write(13, note, 10);
    // With 10 as the lowest tag kept, writing note 13 removes note 9, while 12 and 13 remain.
    EXPECT_FALSE(search_note_read(9).found);
    EXPECT_TRUE(search_note_read(12).found);
    EXPECT_TRUE(search_note_read(13).found);
}

// Lists the rows as name@line. A backward walk is turned round before it is returned, so both
// directions can be compared with the same expected list.
std::vector<std::string> names(FunctionRows* rows, int direction = +1) {
    RowSource s = function_rows(rows);
    std::vector<std::string> out;
    for (uint32_t row = direction > 0 ? s.first(s.context) : s.last(s.context); row; row = s.step(s.context, row, direction)) {
        FunctionRow f;
        EXPECT_TRUE(function_row_read(rows, row, &f));
        out.push_back(f.name + "@" + std::to_string(f.line));
    }
    if (direction < 0) std::reverse(out.begin(), out.end());
    return out;
}

// Analyses 1 and 3 put records on both sides of those of analysis 2. Some use the same names, such
// as the call from main to list_add in 3, so only the analysis number tells them apart.
TEST_F(RecordRows, FunctionListsKeepToTheCurrentAnalysis) {
    // Analysis 1 is an earlier run; 2 is current; 3 is being written.
    add_function(1, "old", "OLD.C", 1, 0);
    add_function(2, "main", "MAIN.C", 40, 0);
    add_function(2, "count_file", "MAIN.C", 13, 1);
    add_function(2, "list_add", "LIST.C", 13, 2);
    add_function(2, "unused", "LIST.C", 50, 0);
    add_function(3, "zzz", "Z.C", 1, 0);
    add_call(1, "old", "list_add", 5);
    add_call(2, "main", "count_file", 45);
    add_call(2, "main", "printf", 47);
    add_call(2, "count_file", "list_add", 30);
    add_call(2, "main", "list_add", 44);
    add_call(3, "main", "list_add", 1);
    add_elsewhere(2, "printf", 47);
    add_elsewhere(1, "puts", 9);

    FunctionData d;
    ASSERT_TRUE(function_data_open(&d));
    EXPECT_EQ(d.analysis, 2);
    FunctionRows all{&d, FUNCTIONS_ALL, ""};
    // The rows come by name, although main was added first.
    EXPECT_EQ(names(&all), (std::vector<std::string>{"count_file@13", "list_add@13", "main@40", "unused@50"}));
    EXPECT_EQ(names(&all, -1), names(&all));
    FunctionRows not_called{&d, FUNCTIONS_NOT_CALLED, ""};
    EXPECT_EQ(names(&not_called), (std::vector<std::string>{"main@40", "unused@50"}));
    FunctionRows callers{&d, FUNCTIONS_CALLERS, "list_add"};
    // Sorted here because the test does not fix the order in which callers come; for the backward
    // walk it checks only the count.
    std::vector<std::string> by = names(&callers);
    std::sort(by.begin(), by.end());
    EXPECT_EQ(by, (std::vector<std::string>{"count_file@30", "main@44"}));
    EXPECT_EQ(names(&callers, -1).size(), 2u);
    FunctionRows callees{&d, FUNCTIONS_CALLEES, "main"};
    // Callees come by the line of the call, 44, 45, 47, which is neither the order they were added
    // in nor that of their names.
    EXPECT_EQ(names(&callees), (std::vector<std::string>{"list_add@44", "count_file@45", "printf@47"}));
    EXPECT_EQ(names(&callees, -1), names(&callees));
    FunctionRows elsewhere{&d, FUNCTIONS_ELSEWHERE, ""};
    EXPECT_EQ(names(&elsewhere), (std::vector<std::string>{"printf@47"}));

    FunctionRow f;
    ASSERT_TRUE(function_find(&d, "list_add", &f));
    EXPECT_EQ(function_dos_path(f), "W:\\SRC\\LIST.C");
    // printf is called in analysis 2 but not defined there, and old is defined only in analysis 1,
    // so neither is found.
    EXPECT_FALSE(function_find(&d, "printf", &f));
    EXPECT_FALSE(function_find(&d, "old", &f));
    // No function is called "m": function_row_of gives the first name at or after it, here main,
    // which follows list_add. Should the read fail, the empty name fails the comparison.
    EXPECT_EQ(function_row_read(&all, function_row_of(&all, "m"), &f) ? f.name : "", "main");
    function_data_close(&d);
}

}  // namespace
