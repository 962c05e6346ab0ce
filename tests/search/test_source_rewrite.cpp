// The source rewrite's pieces: replacement at the columns with the shift
// of the ones before, and lines copied with their ends.
#include "search/source_rewrite.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "tests/platform/test_dos_scratch.h"

namespace {

TEST(SourceRewrite, ColumnsAreReplacedInListOrderWithTheShiftOfThoseBefore) {
    struct Case {
        const char* line;
        std::vector<uint16_t> columns;
        const char* old_text;
        const char* new_text;
        const char* expected;
    } cases[] = {
        {"int foo = 1 + 2 * foo;", {5, 19}, "foo", "foobar", "int foobar = 1 + 2 * foobar;"},
        {"    foo(x, foo);", {5, 12}, "foo", "", "    (x, );"},
        {"foo foo foo", {1, 5, 9}, "foo", "b", "b b b"},
        {"a foo", {3, 0, 7}, "foo", "bar", "a bar"},                 // the list ends at its first 0
        {"abc", {3}, "foo", "XYZW", "abXYZW"},                       // fewer characters left than the old text
        {"abc", {9}, "foo", "Z", "abcZ"},                            // beyond the line: at its end
        {"x.y->foo", {1}, "x.y", "q", "q->foo"},                     // not compared with the old text
    };
    for (const Case& c : cases) {
        uint16_t cols[REWRITE_COLUMNS] = {};
        for (size_t i = 0; i < c.columns.size(); ++i) cols[i] = c.columns[i];
        std::string line = c.line;
        replace_columns(&line, cols, std::strlen(c.old_text), c.new_text);
        EXPECT_EQ(line, c.expected) << c.line;
    }
    // Ten columns at most, and a line may grow past 255 characters.
    std::string line;
    uint16_t cols[REWRITE_COLUMNS + 1];
    for (int i = 0; i <= REWRITE_COLUMNS; ++i) {
        line += "ab ";
        cols[i] = static_cast<uint16_t>(3 * i + 1);
    }
    replace_columns(&line, cols, 2, std::string(30, 'L'));
    EXPECT_EQ(line.size(), 10 * 31 + 3u);
    EXPECT_EQ(line.substr(line.size() - 3), "ab ");
}

TEST(SourceRewrite, LinesKeepTheirEndsAndLongLinesAreRefused) {
    DosScratch s;
    s.file("in.txt", "one\r\ntwo\n\nlast");
    s.file("long.txt", std::string(253, 'x') + "\r\n" + std::string(254, 'y') + "\n");
    s.map("C:" + s.root);
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    SourceCopy c;
    c.source = dos_open("in.txt", DOS_READ);
    std::string text, end;
    std::vector<std::string> got;
    while (copy_read_line(&c, &text, &end) == 1) got.push_back(text + "|" + end);
    EXPECT_EQ(got, (std::vector<std::string>{"one|\r\n", "two|\n", "|\n", "last|"}));
    EXPECT_EQ(c.next_line, 5);
    dos_close(c.source);

    SourceCopy l;
    l.source = dos_open("long.txt", DOS_READ);
    EXPECT_EQ(copy_read_line(&l, &text, &end), 1);
    EXPECT_EQ(text.size(), 253u);
    EXPECT_EQ(copy_read_line(&l, &text, &end), -2);
    EXPECT_EQ(text, std::string(254, 'y')) << "the long line's start, for its message";
    dos_close(l.source);
}

}  // namespace
