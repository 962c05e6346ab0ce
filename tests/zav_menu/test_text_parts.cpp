// The texts the menu takes apart: srcfind's summary lines, a report's
// device, and a hit line as the replace phase will write it.
#include <gtest/gtest.h>

#include <cstring>

#include "programs/zav/menu/replace_preview.h"
#include "programs/zav/menu/report_device.h"
#include "programs/zav/menu/search_summary.h"
#include "search/source_rewrite.h"

namespace {

// Each table row goes through summary_total, and the calls after the loop check the two other line
// readers on the closing lines of a search.
TEST(SearchSummary, TotalsAreReadAsSrcfindWritesThem) {
    struct Case {
        const char* line;
        bool total;
        const char* text;
        long occurrences, files;
    };
    // The wording is matched strictly: the count must be a number, and the line must end in
    // "files" even for a count of 1, so "in 1 file" is refused. Empty brackets still make a total,
    // with an empty text.
    const Case cases[] = {
        {"    3 occurrences of [list_find] in 3 files", true, "list_find", 3, 3},
        {"12345 occurrences of [count*] in 210 files", true, "count*", 12345, 210},
        // A text search's text may hold "] in " itself: the last one ends it.
        {"    1 occurrences of [a] in b] in 1 files", true, "a] in b", 1, 1},
        {"    2 occurrences of [] in 1 files", true, "", 2, 1},
        {"    x occurrences of [a] in 1 files", false, "", 0, 0},
        {"    2 occurrences of [a] in 1 file", false, "", 0, 0},
        {"5 files  -  157 lines scanned", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SearchTotal t;
        ASSERT_EQ(summary_total(c.line, &t), c.total);
        // For a refused line only the return value is checked; the empty text and zeros in those
        // rows are fillers.
        if (!c.total) continue;
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.occurrences, c.occurrences);
        EXPECT_EQ(t.files, c.files);
    }
    long files = 0;
    std::string lines;
    // The file count comes back as a number, but the line count stays text with its thousands
    // comma.
    EXPECT_TRUE(summary_totals_line("5 files  -  1,157 lines scanned", &files, &lines));
    EXPECT_EQ(files, 5);
    EXPECT_EQ(lines, "1,157");
    EXPECT_TRUE(summary_totals_line("12 files  -  40,001 lines searched", &files, &lines));
    EXPECT_EQ(lines, "40,001");
    // Single blanks around the dash are refused; the accepted lines have two on each side.
    EXPECT_FALSE(summary_totals_line("12 files - 40 lines scanned", &files, &lines));
    // Trailing blanks are allowed after the interruption notice, but its closing asterisks are
    // required.
    EXPECT_TRUE(summary_interrupted("** SCAN WAS INTERRUPTED **   "));
    EXPECT_FALSE(summary_interrupted("** SCAN WAS INTERRUPTED"));
}

TEST(ReportDevice, TheDeviceTextIsTakenApart) {
    struct Case {
        const char* text;
        ReportDeviceKind kind;
        std::vector<std::string> words;
        const char* path;
    };
    // Printer names match in either letter case, with or without a colon. LPT4 is not one of them,
    // so it falls through to a file path. Blanks around a path are dropped, and quotes join words
    // without staying in them.
    const Case cases[] = {
        {"", DEVICE_NONE, {}, ""},
        {"   ", DEVICE_NONE, {}, ""},
        {"LPT1", DEVICE_PRINTER, {}, ""},
        {"lpt2:", DEVICE_PRINTER, {}, ""},
        {"prn", DEVICE_PRINTER, {}, ""},
        {"LPT4", DEVICE_FILE, {}, "LPT4"},
        {"-", DEVICE_STDOUT, {}, ""},
        {"|lpr -P office", DEVICE_COMMAND, {"lpr", "-P", "office"}, ""},
        {"| tee \"my report.txt\"", DEVICE_COMMAND, {"tee", "my report.txt"}, ""},
        {" reports/search.txt ", DEVICE_FILE, {}, "reports/search.txt"},
        {"C:\\TMP\\REPORT.TXT", DEVICE_FILE, {}, "C:\\TMP\\REPORT.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReportDevice d;
        std::string message;
        // A failed ASSERT leaves the whole test, so the fields of a device that did not parse are
        // never compared.
        ASSERT_TRUE(report_device_parse(c.text, &d, &message)) << message;
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.words, c.words);
        EXPECT_EQ(d.path, c.path);
    }
    // No host shell sees the text: what would need one is refused.
    for (const char* bad : {"|", "|lpr \"open", "|lpr < /etc/passwd", "|cat | lpr", "|sort > out.txt"}) {
        SCOPED_TRACE(bad);
        ReportDevice d;
        std::string message;
        // In order, these texts hold no command, an unclosed quote, an input redirection, a second
        // pipe and an output redirection.
        EXPECT_FALSE(report_device_parse(bad, &d, &message));
        EXPECT_FALSE(message.empty());
    }
}

TEST(ReplacePreview, TheLineReadsAsThePhaseWritesIt) {
    struct Case {
        const char* line;
        std::vector<uint16_t> columns;
        const char* identifier;
        const char* replacement;
        const char* after;
        const char* marks;   // '^' under each character the replace put in
    };
    // Columns count from 1 in the line before any replacement, and a tab is one column. With
    // columns 5 and 9 and "foobar" for "foo", the first replacement adds 3 characters, so the
    // second lands at column 12 of the result.
    const Case cases[] = {
        {"x = foo(foo);", {5, 9}, "foo", "foobar", "x = foobar(foobar);", "    ^^^^^^ ^^^^^^  "},
        {"x = foo(foo);", {5, 9}, "foo", "f", "x = f(f);", "    ^ ^  "},
        {"x = foo(foo);", {5, 9}, "foo", "", "x = ();", "       "},
        {"foo", {1}, "foo", "bar", "bar", "^^^"},
        {"\tfoo;", {2}, "foo", "bar", "\tbar;", " ^^^ "},
        {"a foo", {3, 0, 9}, "foo", "xy", "a xy", "  ^^"},   // 0 ends the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReplacePreview p = replace_preview(c.line, c.columns, std::strlen(c.identifier), c.replacement);
        EXPECT_EQ(p.text, c.after);
        std::string marks;
        // One mark is made per entry of replaced, so the comparison also checks the length,
        // trailing blanks included.
        for (bool b : p.replaced) marks += b ? '^' : ' ';
        EXPECT_EQ(marks, c.marks);
        // The phase's own rewrite gives the same line.
        std::string phase = c.line;
        std::vector<uint16_t> cols = c.columns;
        // replace_columns gets a bare pointer, so the list is filled up with zeros to
        // REWRITE_COLUMNS entries.
        cols.resize(REWRITE_COLUMNS, 0);
        replace_columns(&phase, cols.data(), std::strlen(c.identifier), c.replacement);
        EXPECT_EQ(phase, p.text);
    }
    // As the review shows it: tabs to the next multiple of 8, the marks
    // moved with the characters.
    ReplacePreview shown = preview_tabs_expanded(replace_preview("\tx =\tfoo;", {6}, 3, "bar"), 8);
    // The first tab fills 8 places and "x =" ends at 11, so the second tab becomes 5 blanks and
    // "bar" starts at 16, counting from 0.
    EXPECT_EQ(shown.text, "        x =     bar;");
    std::string marks;
    for (bool b : shown.replaced) marks += b ? '^' : ' ';
    EXPECT_EQ(marks, "                ^^^ ");
}

}  // namespace
