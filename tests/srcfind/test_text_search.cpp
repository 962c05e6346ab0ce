// srcfind's text search end to end: plain and wildcard texts, the case
// option, quoted blanks, the marks in the cells, its options.
#include "srcfind_fixture.h"

namespace {

enum { LINE = HIT_LINE_NUMBER, TEXT = HIT_LINE_TEXT, CELLS = HIT_CELLS };

// The columns of a record's cells marked as matched.
std::string marks(const Rec& r) {
    std::string m;
    for (int i = 0; i < 254 && r.cell_char(CELLS, i) != 0; ++i) m += r.cell_attr(CELLS, i) == 30 ? '^' : '.';
    return m;
}

}  // namespace

TEST_F(SrcfindRun, TextsAreFoundAnywhereAndTheShortestWildcardMatchesCount) {
    write("T.C",
          "print(\"int\"); /* int */\n"
          "main main\n"
          "abc abbc\n"
          "x1y x2y x3y\n"
          "MAIN\n"
          "same\n"
          "same");
    RunResult r = run({"*ZAV*", "*GTS*", "-C", "int ma*n a*c x?y same", "T.C"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Rec> recs = records(SET_HITS);
    std::vector<std::string> want = {"T.C",         "print(\"int\"); /* int */",
                                     "main main",   "abc abbc",
                                     "x1y x2y x3y", "MAIN",
                                     "same",        "same",
                                     std::string(80, ' '), "1 files  -  7 lines scanned",
                                     "    3 occurrences of [int] in 1 files",
                                     "    3 occurrences of [ma*n] in 1 files",
                                     "    1 occurrences of [a*c] in 1 files",
                                     "    3 occurrences of [x?y] in 1 files",
                                     "    2 occurrences of [same] in 1 files"};
    ASSERT_EQ(texts_of(recs, TEXT), want);
    EXPECT_EQ(marks(recs[1]), "..^^^..^^^.......^^^...");
    EXPECT_EQ(marks(recs[2]), "^^^^.^^^^");
    EXPECT_EQ(marks(recs[3]), "^^^.....");
    EXPECT_EQ(marks(recs[4]), "^^^.^^^.^^^");
    // Two equal lines are two hits with their own numbers; the last line
    // without a line end is written.
    EXPECT_EQ(recs[6].u32(LINE), 6u);
    EXPECT_EQ(recs[7].u32(LINE), 7u);
}

TEST_F(SrcfindRun, TextListsTakeQuotedBlanksAndListFiles) {
    write("T.C", "say a b here\nsay ab here\n");
    write("TEXTS.LST", "; texts\n\n  b here  \n");
    ASSERT_EQ(run({"*ZAV*", "*GTS*", "\x01" "a b\x01 nothing", "T.C"}).status, 0);
    std::vector<std::string> texts = texts_of(records(SET_HITS), TEXT);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1], "say a b here");
    EXPECT_EQ(texts[4], "    1 occurrences of [a b] in 1 files");
    EXPECT_EQ(texts[5], "    0 occurrences of [nothing] in 0 files");
    clear_set(SET_HITS);

    ASSERT_EQ(run({"*ZAV*", "*GTS*", "@TEXTS.LST", "T.C"}).status, 0);
    texts = texts_of(records(SET_HITS), TEXT);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[5], "    2 occurrences of [b here] in 1 files");
}

TEST_F(SrcfindRun, TextSearchRefusals) {
    write("T.C", "x\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"-I", "x", "T.C"}, 1, "Illegal option (I)"},
        {{"a b c d e f g h i j k", "T.C"}, 1, "Can't search for more than 10 text strings in one pass"},
        {{"@NONE.LST", "T.C"}, 1, "Can't open @file [NONE.LST]"},
        {{"x", "NOPE.C"}, 0, "Can't open input file: [NOPE.C]"},
        // 81 characters would be cut to 80 and then found where only those are.
        {{std::string(81, 'x'), "T.C"}, 1, "Can't search for a text string of more than 80 characters"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> args = {"*ZAV*", "*GTS*"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        RunResult r = run(args);
        EXPECT_EQ(r.status, k.status) << k.message;
        EXPECT_TRUE(r.screens.find(k.message) != std::string::npos || r.err.find(k.message) != std::string::npos)
            << k.message;
    }
}

TEST_F(SrcfindRun, ABlankTextListIsSkippedAndTheNextArgumentIsTheList) {
    write("T.C", "x\n");
    ASSERT_EQ(run({"*ZAV*", "*GTS*", "   ", "x", "T.C"}).status, 0);
    std::vector<std::string> texts = texts_of(records(SET_HITS), TEXT);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[4], "    1 occurrences of [x] in 1 files");
}

TEST_F(SrcfindRun, TextSearchEscStopsBeforeTheLineIsSearched) {
    write("T.C", "x\nx\nx\n");
    setvar("ZAV_KEYS", "<idle 2><Esc>");
    ASSERT_EQ(run({"*ZAV*", "*GTS*", "x", "T.C"}).status, 0);
    // Line 3 was read and counted, then Esc came before it was searched;
    // the hit pending on line 2 is not written.
    std::vector<std::string> want = {"T.C", "x", std::string(80, ' '), "** SCAN WAS INTERRUPTED **",
                                     std::string(80, ' '), "1 files  -  3 lines scanned",
                                     "    2 occurrences of [x] in 1 files"};
    EXPECT_EQ(texts_of(records(SET_HITS), TEXT), want);
}

TEST_F(SrcfindRun, TotalsHoldCountsPast65536) {
    // 70 000 occurrences in one file, and a list naming a file without
    // hits 65 540 times: no counter of the totals wraps at 16 bits.
    std::string line;
    for (int i = 0; i < 100; ++i) line += "x ";
    std::string big;
    for (int i = 0; i < 700; ++i) big += line + "\n";
    write("BIG.C", big);
    write("ONE.C", "z\n");
    std::string list;
    for (int i = 0; i < 65540; ++i) list += "ONE.C\n";
    write("FILES.LST", list);
    ASSERT_EQ(run({"*ZAV*", "*GTS*", "x y", "BIG.C", "@FILES.LST"}).status, 0);
    std::vector<std::string> texts = texts_of(records(SET_HITS), TEXT);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 3], "65541 files  -  66,240 lines scanned");
    EXPECT_EQ(texts[texts.size() - 2], "70000 occurrences of [x] in 1 files");
    EXPECT_EQ(texts[texts.size() - 1], "    0 occurrences of [y] in 0 files");
}
