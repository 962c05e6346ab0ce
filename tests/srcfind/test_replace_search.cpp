// srcfind's search phase of search and replace end to end: set 8 records
// with their column lists, the exit codes, the fresh set, the date.
#include "screen/date.h"
#include "srcfind_fixture.h"

namespace {

// Set 8 offsets.
// Set 8, by the names of its layout.
enum {
    OUT_LINE = REPLACE_HIT_OUTPUT_LINE,
    NAME = REPLACE_HIT_FILE_NAME,
    DIR = REPLACE_HIT_DIRECTORY,
    LINE = REPLACE_HIT_LINE_NUMBER,
    TEXT = REPLACE_HIT_LINE_TEXT,
    CELLS = REPLACE_HIT_CELLS,
    EXCLUDED = REPLACE_HIT_EXCLUDED,
    COLUMNS = REPLACE_HIT_COLUMNS,
};

std::vector<uint16_t> columns(const Rec& r) {
    std::vector<uint16_t> c;
    for (int i = 0; i < 10; ++i) c.push_back(r.u16(COLUMNS + 2 * i));
    return c;
}

}  // namespace

TEST_F(SrcfindRun, SearchAndReplaceRecordsEveryColumnOfTheLineAsRead) {
    write("SUB/A.C", "\t count = count + 1; // count\nint other;\n");
    RunResult r = run({"*ZAV*", "*SAR*", "count other", "sub\\a.c"});
    ASSERT_EQ(r.status, 2) << r.err;
    std::vector<Rec> recs = records(SET_REPLACE_HITS);
    std::vector<std::string> want = {"SUB\\A.C", "\t count = count + 1; // count", "int other;",
                                     std::string(80, ' '), "1 files  -  2 lines searched",
                                     "    3 occurrences of [count] in 1 files",
                                     "    1 occurrences of [other] in 1 files"};
    ASSERT_EQ(texts_of(recs, TEXT), want);
    for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i].u32(OUT_LINE), i + 1);
        EXPECT_EQ(recs[i].u16(EXCLUDED), 0u);
    }
    EXPECT_EQ(recs[1].u32(LINE), 1u);
    EXPECT_EQ(recs[1].text(NAME, REPLACE_HIT_FILE_NAME_SIZE), "SUB\\A.C");
    EXPECT_EQ(recs[1].text(DIR, REPLACE_HIT_DIRECTORY_SIZE), "C:\\SUB\\");
    // Blanks and tabs are kept, and the columns count them.
    EXPECT_EQ(columns(recs[1]), (std::vector<uint16_t>{3, 11, 25, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(recs[1].cell_attr(CELLS, 2), 30);
    EXPECT_EQ(recs[1].cell_attr(CELLS, 1), 31);
    // Each hit carries the columns of its own line only.
    EXPECT_EQ(columns(recs[2]), (std::vector<uint16_t>{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(recs[2].u32(LINE), 2u);
    // Later output lines carry no columns; the totals line still has the
    // last hit's name, the identifier totals after the cleared buffer none.
    for (int i : {3, 4, 5}) EXPECT_EQ(columns(recs[i]), std::vector<uint16_t>(10, 0)) << i;
    EXPECT_EQ(recs[4].text(NAME, REPLACE_HIT_FILE_NAME_SIZE), "SUB\\A.C");
    EXPECT_EQ(recs[5].text(NAME, REPLACE_HIT_FILE_NAME_SIZE), "");

    Rec c = config();
    EXPECT_EQ(c.u16(CFG_REPLACE_DATE), day_number(2026, 3, 4));
    EXPECT_EQ(c.u16(CFG_REPLACE_TIME), 10 * 2048 + 20 * 32 + 15);
    EXPECT_EQ(c.u16(CFG_SEARCH_DATE), 0u);
}

TEST_F(SrcfindRun, SearchAndReplaceExitCodeFollowsTheFirstIdentifierOnly) {
    write("A.C", "#include \"h.h\"\nint other;\n");
    write("H.H", "int first;\n");
    patch_config(CFG_REPLACE_PLACE, {1, 2, 3, 4});
    patch_config(CFG_REPLACE_AREA, {5, 6});
    // Found only in the included file.
    EXPECT_EQ(run({"*ZAV*", "*SAR*", "-i", "first", "A.C"}).status, 2);
    // The other identifier is found, the first is not: 0, and a second run
    // starts with an empty set 8.
    EXPECT_EQ(run({"*ZAV*", "*SAR*", "first other", "A.C"}).status, 0);
    std::vector<std::string> texts = texts_of(records(SET_REPLACE_HITS), TEXT);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "A.C");
    EXPECT_EQ(texts[4], "    0 occurrences of [first] in 0 files");
    Rec c = config();
    EXPECT_EQ(c.u32(CFG_REPLACE_PLACE), 0u);
    EXPECT_EQ(c.u16(CFG_REPLACE_AREA), 0u);
}

TEST_F(SrcfindRun, NoMoreThanTenColumnsAreKeptForOneLine) {
    write("A.C", "x,x,x,x,x,x,x,x,x,x,x,x;\nx;\n");
    ASSERT_EQ(run({"*ZAV*", "*SAR*", "x", "A.C"}).status, 2);
    std::vector<Rec> recs = records(SET_REPLACE_HITS);
    ASSERT_EQ(recs.size(), 6u);
    EXPECT_EQ(columns(recs[1]), (std::vector<uint16_t>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    EXPECT_EQ(columns(recs[2]), (std::vector<uint16_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(recs[5].text(TEXT, REPLACE_HIT_LINE_TEXT_SIZE), "   13 occurrences of [x] in 1 files");
}

TEST_F(SrcfindRun, SearchAndReplaceRefusesTheSearchOptions) {
    write("A.C", "x\n");
    for (const char* opt : {"-C", "-t", "-W"}) {
        RunResult r = run({"*ZAV*", "*SAR*", opt, "x", "A.C"});
        EXPECT_EQ(r.status, 1) << opt;
        EXPECT_NE(r.err.find("Illegal option"), std::string::npos) << opt;
    }
}

TEST_F(SrcfindRun, SearchAndReplaceEscKeepsTheExitCode) {
    write("A.C", "x\nx\nx\n");
    setvar("ZAV_KEYS", "<idle 2><Esc>");
    EXPECT_EQ(run({"*ZAV*", "*SAR*", "x", "A.C"}).status, 2);
    std::vector<std::string> texts = texts_of(records(SET_REPLACE_HITS), TEXT);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[3], "** SCAN WAS INTERRUPTED **");
    EXPECT_EQ(texts[5], "1 files  -  2 lines searched");
}
