// srcfind's identifier search end to end: the records of set 3 field by
// field, the summary, the configuration record, include following, list
// files, the Esc interruption and the errors.
#include "screen/date.h"
#include "srcfind_fixture.h"

namespace {

// Set 3 offsets.
// Set 3, by the names of its layout.
enum {
    TAG = HIT_RESULT_TAG,
    OUT_LINE = HIT_OUTPUT_LINE,
    NAME = HIT_FILE_NAME,
    DIR = HIT_DIRECTORY,
    LINE = HIT_LINE_NUMBER,
    TEXT = HIT_LINE_TEXT,
    CELLS = HIT_CELLS,
};

const uint16_t kClockDay = static_cast<uint16_t>(day_number(2026, 3, 4));
const uint16_t kClockTime = 10 * 2048 + 20 * 32 + 30 / 2;

// Every cell of an output line: its characters with `attr` (or the
// attribute each marked column gets), the cell of a line end with
// character 0 when the line had one, blanks with 31 after the text up to
// cell 254, zeros after that.
void expect_cells(const Rec& r, const std::string& text, uint8_t attr,
                  const std::vector<std::pair<size_t, size_t>>& marked = {}, bool line_end = false) {
    for (size_t i = 0; i < 256; ++i) {
        uint8_t ch = r.cell_char(CELLS, static_cast<int>(i));
        uint8_t at = r.cell_attr(CELLS, static_cast<int>(i));
        if (i < text.size()) {
            uint8_t want = attr;
            for (auto [from, len] : marked)
                if (i >= from && i < from + len) want = 30;
            ASSERT_EQ(ch, static_cast<uint8_t>(text[i])) << "cell " << i;
            ASSERT_EQ(at, want) << "cell " << i << " of " << text;
        } else if (i < 254) {
            ASSERT_EQ(ch, i == text.size() && line_end ? 0 : ' ') << "cell " << i;
            ASSERT_EQ(at, 31) << "cell " << i;
        } else {
            ASSERT_EQ(ch, 0);
            ASSERT_EQ(at, 0);
        }
    }
}

}  // namespace

TEST_F(SrcfindRun, IdentifierHitsHeadersAndSummaryFieldByField) {
    write("SRC/MAIN.C", "int main(void)\n{\n    int count = 0; /* count */\n    return count;\n}\n");
    write("SRC/UTIL.C", "int util(int count) { return 0; }");   // no line end at the end
    write("SRC/EMPTY.C", "");
    patch_config(CFG_RESULT_TAG, {0x04, 0x03, 0x02, 0x01});
    patch_config(CFG_SEARCH_PLACE, {9, 9, 9, 9});
    patch_config(CFG_SEARCH_AREA, {7, 7});

    RunResult r = run({"*ZAV*", "*GIP*", "count", "src\\*.c"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<Rec> recs = records(SET_HITS);
    std::vector<std::string> want = {"C:\\SRC\\MAIN.C",
                                     "int count = 0; /* count */",
                                     "return count;",
                                     std::string(80, ' '),
                                     "C:\\SRC\\UTIL.C",
                                     "int util(int count) { return 0; }",
                                     std::string(80, ' '),
                                     "2 files  -  6 lines scanned",
                                     "    4 occurrences of [count] in 2 files"};
    ASSERT_EQ(texts_of(recs, TEXT), want);

    for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i].u32(OUT_LINE), i + 1);
        EXPECT_EQ(recs[i].u32(TAG), 0x01020304u);
    }
    // Hits: line number, name as opened, its directory, marked columns.
    EXPECT_EQ(recs[1].u32(LINE), 3u);
    EXPECT_EQ(recs[1].text(NAME, HIT_FILE_NAME_SIZE), "C:\\SRC\\MAIN.C");
    EXPECT_EQ(recs[1].text(DIR, HIT_DIRECTORY_SIZE), "C:\\SRC\\");
    expect_cells(recs[1], want[1], 31, {{4, 5}, {18, 5}}, true);
    EXPECT_EQ(recs[2].u32(LINE), 4u);
    expect_cells(recs[2], want[2], 31, {{7, 5}}, true);
    EXPECT_EQ(recs[5].u32(LINE), 1u);
    EXPECT_EQ(recs[5].text(NAME, HIT_FILE_NAME_SIZE), "C:\\SRC\\UTIL.C");
    // The last line had no line end: no cell is zeroed after its text.
    expect_cells(recs[5], want[5], 31, {{13, 5}});

    // Headers, blank lines and summary lines have line number 0; a later
    // header carries the buffer's name of the last hit, the summary after
    // the buffer was cleared carries none.
    for (int i : {0, 3, 4, 6, 7, 8}) EXPECT_EQ(recs[i].u32(LINE), 0u) << i;
    expect_cells(recs[0], want[0], 27);
    expect_cells(recs[3], want[3], 31);
    expect_cells(recs[7], want[7], 27);
    EXPECT_EQ(recs[4].text(NAME, HIT_FILE_NAME_SIZE), "C:\\SRC\\MAIN.C");
    EXPECT_EQ(recs[8].text(NAME, HIT_FILE_NAME_SIZE), "");
    EXPECT_EQ(recs[8].u32(TAG), 0x01020304u);

    Rec c = config();
    EXPECT_EQ(c.u16(CFG_SEARCH_DATE), kClockDay);
    EXPECT_EQ(c.u16(CFG_SEARCH_TIME), kClockTime);
    EXPECT_EQ(c.u32(CFG_SEARCH_PLACE), 0u);
    EXPECT_EQ(c.u16(CFG_SEARCH_AREA), 0u);
    EXPECT_EQ(c.u16(CFG_REPLACE_DATE), 0u);
}

TEST_F(SrcfindRun, OptionsShapeTheStoredLineButNotWhatIsFound) {
    write("T.C", "  Count\t =  [ 1 ];\n");
    struct Case {
        std::vector<std::string> options;
        std::string text;
    } cases[] = {
        {{}, "Count = [1];"},
        {{"-T"}, " Count = [1];"},
        {{"-tw"}, "  Count\t =  [ 1 ];"},
    };
    for (const Case& k : cases) {
        clear_set(SET_HITS);
        std::vector<std::string> args = {"*ZAV*", "*GIP*", "-c"};
        args.insert(args.end(), k.options.begin(), k.options.end());
        args.insert(args.end(), {"cOUNT", "T"});     // T names T.C
        ASSERT_EQ(run(args).status, 0);
        std::vector<std::string> texts = texts_of(records(SET_HITS), TEXT);
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0], "T.C");
        EXPECT_EQ(texts[1], k.text);
        EXPECT_EQ(texts[4], "    1 occurrences of [cOUNT] in 1 files");
    }
}

TEST_F(SrcfindRun, QualifiedIdentifiersFindTheirOtherFormAndTheirPartsApart) {
    write("Q.C", "p.x = 1;\np->x = 2;\np[0].x = 3;\nx = p;\n");
    ASSERT_EQ(run({"*ZAV*", "*GIP*", "p.x", "Q.C"}).status, 0);
    std::vector<Rec> recs = records(SET_HITS);
    std::vector<std::string> want = {"Q.C", "p.x = 1;", "p->x = 2;", "p[0].x = 3;", std::string(80, ' '),
                                     "1 files  -  4 lines scanned", "    3 occurrences of [p.x] in 1 files"};
    ASSERT_EQ(texts_of(recs, TEXT), want);
    // Head and member apart are marked from the head to the member.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(recs[3].cell_attr(CELLS, i), 30) << i;
    EXPECT_EQ(recs[3].cell_attr(CELLS, 6), 31);
}

TEST_F(SrcfindRun, IncludesAreFollowedOnceAlongInclude) {
    write("A.C", "#include \"defs.h\"\n#include <defs.h>\nint count;\n");
    write("B.C", "#include <defs.h>\n");
    write("INC/DEFS.H", "extern int count, h;\n");
    setvar("INCLUDE", "C:\\INC");
    ASSERT_EQ(run({"*ZAV*", "*GIP*", "-I", "count h", "A.C", "B.C"}).status, 0);
    std::vector<std::string> texts = texts_of(records(SET_HITS), TEXT);
    std::vector<std::string> want = {"A.C", "int count;", std::string(80, ' '),
                                     "C:\\INC\\DEFS.H", "extern int count, h;", std::string(80, ' '),
                                     "3 files  -  5 lines scanned",
                                     "    2 occurrences of [count] in 2 files",
                                     "    1 occurrences of [h] in 1 files"};
    EXPECT_EQ(texts, want);
}

TEST_F(SrcfindRun, ListFilesNameFilesOfTheirDirectoryFirst) {
    write("LISTS/FILES.LST", "; the sources\n\n  B.C  \nTOP.C\nW*.C\n");
    write("LISTS/B.C", "x\n");
    write("LISTS/W1.C", "x\n");
    write("TOP.C", "x\n");
    ASSERT_EQ(run({"*ZAV*", "*GIP*", "x", "@lists\\files.lst"}).status, 0);
    std::vector<std::string> heads;
    for (const Rec& r : records(SET_HITS))
        if (r.u32(LINE) == 1) heads.push_back(r.text(NAME, HIT_FILE_NAME_SIZE));
    EXPECT_EQ(heads, (std::vector<std::string>{"LISTS\\B.C", "TOP.C", "C:\\LISTS\\W1.C"}));
}

TEST_F(SrcfindRun, EscStopsWithTheInterruptedSummary) {
    write("X.C", "x\nx\nx\n");
    setvar("ZAV_KEYS", "<idle 2><Esc>");
    RunResult r = run({"*ZAV*", "*GIP*", "x", "X.C"});
    EXPECT_EQ(r.status, 0);
    // The hit pending on line 2 is not written; the totals count it.
    std::vector<std::string> want = {"X.C", "x", std::string(80, ' '), "** SCAN WAS INTERRUPTED **",
                                     std::string(80, ' '), "1 files  -  2 lines scanned",
                                     "    2 occurrences of [x] in 1 files"};
    EXPECT_EQ(texts_of(records(SET_HITS), TEXT), want);
    EXPECT_EQ(config().u16(CFG_SEARCH_DATE), kClockDay);
}

TEST_F(SrcfindRun, ASourceThatCannotBeOpenedEndsWithTheInterruptedSummary) {
    write("A.C", "x\n");
    fs::create_directories(root_ / "FOLDER.C");
    // A name as opened must fit the 64 bytes of the hit record's field.
    std::string deep = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\LONGNAME.C";
    write("ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/LONGNAME.C", "x\n");
    const std::pair<std::string, std::string> cases[] = {
        {"NOPE", "Can't open input file: [NOPE]"},
        {"FOLDER.C", "Can't open input file: [FOLDER.C]"},
        {deep, "Can't open input file with a path of more than 64 characters: [" + deep + "]"},
    };
    for (const auto& [bad, text] : cases) {
        clear_set(SET_HITS);
        RunResult r = run({"*ZAV*", "*GIP*", "x", "A", bad, "A.C"});
        EXPECT_EQ(r.status, 0);
        // The error box shows 67 columns of the message.
        std::string message = text.substr(0, 67);
        EXPECT_NE(r.screens.find(message), std::string::npos) << bad;
        std::vector<std::string> texts = texts_of(records(SET_HITS), TEXT);
        ASSERT_EQ(texts.size(), 7u);
        EXPECT_EQ(texts[0], "A.C");
        EXPECT_EQ(texts[3], "** SCAN WAS INTERRUPTED **");
        EXPECT_EQ(texts[5], "1 files  -  1 lines scanned");
    }
}

TEST_F(SrcfindRun, JobErrorsEndWithCodeOneAndNoSummary) {
    write("LONG.C", "int x;\n" + std::string(254, 'y') + "\n");
    write("OK.C", std::string(253, 'y') + "\n");
    write("BIN.C", std::string(300, '\x01'));
    write("FL.LST", std::string(79, 'f') + "\n");
    write("MACRO.C", "#include MYHEADER\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;       // in the screen log, or on standard error
    } cases[] = {
        {{"-X", "a", "OK.C"}, "Illegal option (X)"},
        {{".a", "OK.C"}, "Invalid identifier [.a]"},
        {{"a-", "OK.C"}, "Invalid identifier [a-]"},
        {{"   ", "OK.C"}, "Invalid identifier []"},
        {{"a b c d e f g h i j k", "OK.C"}, "Can't search for more than 10 identifiers in one pass"},
        {{"@NOLIST", "OK.C"}, "Can't open @file [NOLIST]"},
        {{"a", "LONG.C"}, "Can't process line with more than 255 characters."},
        {{"a", "BIN.C"}, "Can't process line with more than 255 characters."},
        {{"a", "@FL.LST"}, "Can't process line with more than 80 characters."},
        {{"a.b c", "OK.C"}, "Plain and qualified identifiers cannot be searched"},
        {{"a", "MACRO.C"}, "Invalid delimiter (M) in include file"},
    };
    for (const Case& k : cases) {
        std::vector<std::string> args = {"*ZAV*", "*GIP*"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        RunResult r = run(args);
        EXPECT_EQ(r.status, 1) << k.message;
        EXPECT_TRUE(r.screens.find(k.message) != std::string::npos ||
                    r.err.find(k.message) != std::string::npos)
            << k.message << "\n" << r.screens << r.err;
    }
    EXPECT_TRUE(records(SET_HITS).empty());
    EXPECT_EQ(config().u16(CFG_SEARCH_DATE), 0u);

    // A line of 253 characters still fits, and ten identifiers do.
    EXPECT_EQ(run({"*ZAV*", "*GIP*", "y", "OK.C"}).status, 0);
    EXPECT_EQ(run({"*ZAV*", "*GIP*", "a b c d e f g h i j", "OK.C"}).status, 0);
}

TEST_F(SrcfindRun, TheErrorBoxShowsTheDetailLine) {
    write("LONG.C", std::string(260, 'q') + "\n");
    RunResult r = run({"*ZAV*", "*GIP*", "a", "LONG.C"});
    EXPECT_EQ(r.status, 1);
    // The detail is the start of the line, cut to the box's 67 columns.
    EXPECT_NE(r.screens.find("║" + std::string(67, 'q') + "  ║"), std::string::npos) << r.screens;
}

// The progress counters behind an error box stand where a word-by-word
// reading leaves them: at the last word read (on line 3 here, words of
// lines without the identifier included), not at the line refused.
// After many files too, the progress screen behind the box names the file
// that failed and counts every file before it.
TEST_F(SrcfindRun, CountersBehindTheErrorBoxStandAtTheLastWord) {
    write("T.C", "foo;\nint a; /* c */\nint b; // c\n" + std::string(260, 'q') + "\n");
    std::vector<std::string> args = {"*ZAV*", "*GIP*", "foo"};
    for (int i = 0; i < 40; ++i) {
        write("F" + std::to_string(i) + ".C", "foo;\n");
        args.push_back("F" + std::to_string(i) + ".C");
    }
    struct Case {
        size_t before;  // files scanned before T.C
        const char* name;
        const char* counters;
    } cases[] = {
        {0, "Scanning T.C (#1)", "Occurrences:       1        Lines:            3 "},
        {40, "Scanning T.C (#41)", "Occurrences:      41        Lines:           43 "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> run_args(args.begin(), args.begin() + 3 + static_cast<long>(c.before));
        run_args.push_back("T.C");
        clear_set(SET_HITS);
        RunResult r = run(run_args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.screens.find(c.name), std::string::npos) << r.screens;
        EXPECT_NE(r.screens.find(c.counters), std::string::npos) << r.screens;
    }
}

// Over a million lines: the totals line keeps every digit in all three
// jobs, and the progress screen left behind shows the whole count, lines
// after the last word included.
TEST_F(SrcfindRun, TotalsAboveAMillionLines) {
    std::string text = "foo;\n";
    text.reserve(3'400'000);
    for (int i = 0; i < 1'100'000; ++i) text += "x;\n";
    text += "}\n";
    write("BIG.C", text);
    struct Case {
        const char* job;
        const char* ident;
        int set;
        int text_offset;
        const char* totals;
    } cases[] = {
        {"*GIP*", "foo", SET_HITS, TEXT, "1 files  -  1,100,002 lines scanned"},
        {"*GIP*", "bar", SET_HITS, TEXT, "1 files  -  1,100,002 lines scanned"},  // no hit: only counted
        {"*GTS*", "foo", SET_HITS, TEXT, "1 files  -  1,100,002 lines scanned"},
        {"*SAR*", "foo", SET_REPLACE_HITS, 150, "1 files  -  1,100,002 lines searched"},
    };
    for (const Case& c : cases) {
        clear_set(c.set);
        RunResult r = run({"*ZAV*", c.job, c.ident, "BIG.C"});
        ASSERT_LE(r.status, 2) << c.job << r.err;
        std::vector<std::string> texts = texts_of(records(c.set), c.text_offset);
        ASSERT_GE(texts.size(), 2u) << c.job;
        EXPECT_EQ(texts[texts.size() - 2], c.totals) << c.job;
        size_t last = r.screens.rfind("Occurrences:");
        ASSERT_NE(last, std::string::npos) << c.job;
        EXPECT_NE(r.screens.find("1,100,002", last), std::string::npos)
            << c.job << r.screens.substr(last, 200);
    }
}

// Esc is still seen inside a long file: one that is only counted, and runs
// of lines without the identifier that the reader passes over (plain lines,
// and lines with comments, whose words are passed over one by one). The
// hit before such a run is written.
TEST_F(SrcfindRun, EscStopsALongFile) {
    struct Case {
        const char* first;
        const char* filler;
        const char* keys;
    } cases[] = {
        {"x;\n", "x;\n", "<idle 1><Esc>"},  // no hit: only counted
        {"foo;\n", "x;\n", "<idle 2><Esc>"},
        {"foo;\n", "y = 1; /* c */\n", "<idle 2><Esc>"},
    };
    for (const Case& c : cases) {
        std::string text = c.first;
        for (int i = 0; i < 400'000; ++i) text += c.filler;
        text += "foo;\n";
        write("BIG.C", text);
        setvar("ZAV_KEYS", c.keys);
        clear_set(SET_HITS);
        RunResult r = run({"*ZAV*", "*GIP*", c.first[0] == 'x' ? "bar" : "foo", "BIG.C"});
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> texts = texts_of(records(SET_HITS), TEXT);
        size_t notice = std::find(texts.begin(), texts.end(), "** SCAN WAS INTERRUPTED **") - texts.begin();
        ASSERT_LT(notice + 2, texts.size()) << c.filler;
        EXPECT_EQ(texts[notice + 2].rfind("1 files  -  ", 0), 0u) << texts[notice + 2];
        EXPECT_NE(texts[notice + 2], "1 files  -  400,001 lines scanned") << c.filler;
        EXPECT_NE(texts[notice + 2], "1 files  -  400,002 lines scanned") << c.filler;
        if (c.first[0] == 'f') {
            ASSERT_GE(notice, 2u) << c.filler;
            EXPECT_EQ(texts[1], "foo;") << c.filler;
        }
    }
}

// The held line is written once the file has ended, before its last word
// is handled: an include keyword cut off by the end of the file, whose
// delimiter is then refused, ends the program with the hit before it kept
// (and the message shows the missing delimiter as a blank).
TEST_F(SrcfindRun, TheEndOfTheFileWritesTheHeldLineFirst) {
    write("INC.C", "int foo; #include\\\n");
    RunResult r = run({"*ZAV*", "*GIP*", "foo", "INC.C"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screens.find("Invalid delimiter ( ) in include file"), std::string::npos) << r.screens;
    std::vector<Rec> recs = records(SET_HITS);
    ASSERT_EQ(texts_of(recs, TEXT), (std::vector<std::string>{"INC.C", "int foo; #include\\"}));
    EXPECT_EQ(recs[1].u32(LINE), 1u);
}
