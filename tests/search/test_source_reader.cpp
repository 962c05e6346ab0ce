#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dos_error.h"
#include "search/line_reader.h"
#include "search_fixture.h"

namespace {

class SourceReaderTest : public ReaderScratch {
protected:
    // Every character the reader returns outside comments and literals; the
    // zero of a last line without line end is shown as '$'.
    std::string code_chars(const std::string& text) {
        if (!open_text(text)) return "";
        std::string out;
        bool eof = false;
        for (int guard = 0; guard < 10000; ++guard) {
            int c = next_code_char(&reader_, &eof);
            if (eof) break;
            out += c ? (char)c : '$';
        }
        return out;
    }
};

TEST_F(SourceReaderTest, CommentsLiteralsAndEscapes) {
    struct Case {
        const char* text;
        const char* chars;
    } cases[] = {
        {"x /* c */ y\n", "x  y\n"},
        {"/* a /* b */ c */d\n", "d\n"},                 // block comments nest
        {"/* a // b */ c\nd\n", "\nd\n"},                // "//" hides the rest of its line
        {"a // x\nb\n", "a \nb\n"},
        {"a\\b c\n", "a c\n"},                           // a backslash hides the next character
        {"/* \\*/ still */z\n", "z\n"},                  // ... inside comments too
        {"s = \"ab\ncd\" e\n", "s =  e\n"},              // a literal goes on over lines
        {"c = '\\'' + x;\n", "c =  + x;\n"},
        {"q = \"it's\" + 'a\"';\n", "q =  + ;\n"},
        {"a/b*c\n", "ab*c\n"},                           // a lone '/' is never returned
        {"a\\\nb\n", "a\nb\n"},                          // backslash hides one sighting of the line end
        {"a\nb\n", "a\n\nb\n"},                          // every line end is seen twice
        {"a\r\nb\r\n", "a\n\nb\n"},                      // read as text: CR LF is a line end
        {"last", "last$"},
        {"x\n\x1Ay\n", "x\n"},                           // Ctrl-Z ends a text file
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code_chars(c.text), c.chars) << c.text;
        source_close(&file_);
    }
}

TEST_F(SourceReaderTest, ZeroByteEndsTheLineText) {
    EXPECT_EQ(code_chars(std::string("ab\0cd ef\nx\n", 11)), "ab$$x\n");
}

TEST_F(SourceReaderTest, LineNumbersAndTotals) {
    ASSERT_TRUE(open_text("a\n/* x\ny */\nb\n"));
    bool eof = false;
    std::string seen;
    while (true) {
        int c = next_code_char(&reader_, &eof);
        if (eof) break;
        if (c == 'b') seen += "b@" + std::to_string(reader_.line_number);
    }
    EXPECT_EQ(seen, "b@4");
    EXPECT_EQ(reader_.total_lines, 4u);
    // Reading on after the end keeps reporting the end.
    EXPECT_EQ(next_code_char(&reader_, &eof), 0);
    EXPECT_TRUE(eof);
}

TEST_F(SourceReaderTest, PrepareLine) {
    struct Case {
        const char* line;
        bool trim, normalise;
        const char* prepared;
    } cases[] = {
        {"   int  x;\n", true, true, "int x;\n"},
        {"   int  x;\n", false, true, " int x;\n"},
        {"   int  x;\n", true, false, "int  x;\n"},
        {"\tint\t\tx;  \n", true, true, " int x; \n"},   // trimming takes blanks, not tabs
        {"a[  i ] = b[ j];\n", false, true, "a[i] = b[j];\n"},
        {"x  ]  [ \n", false, true, "x] [\n"},
        {"  tail  ", true, true, "tail"},                // last line without line end
    };
    for (const Case& c : cases) {
        write("P.C", c.line);
        SearchStatus st;
        ASSERT_EQ(open_source(false, "P.C", &reader_, &file_, &st), SEARCH_OK);
        reader_.trim = c.trim;
        reader_.normalise = c.normalise;
        prepare_line(&reader_);
        EXPECT_EQ(std::string(reader_.line), c.prepared) << c.line;
        EXPECT_EQ(reader_.length, (int)strlen(c.prepared));
        source_close(&file_);
    }
}

TEST_F(SourceReaderTest, UpperCaseCopyUnderCaseOption) {
    write("U.C", "  Foo_bar(x);\n");
    SearchStatus st;
    reader_.case_option = true;
    ASSERT_EQ(open_source(false, "U.C", &reader_, &file_, &st), SEARCH_OK);
    prepare_line(&reader_);
    EXPECT_STREQ(reader_.line, "Foo_bar(x);\n");
    EXPECT_STREQ(reader_.upper, "FOO_BAR(X);\n");
    EXPECT_STREQ(reader_search_line(&reader_), "FOO_BAR(X);\n");
}

// The line size rule: at most size - 2 characters before the line end.
TEST_F(SourceReaderTest, OverLongLinesAreRefused) {
    std::string ok(253, 'a'), bad(254, 'b');
    write("L.C", ok + "\n" + ok + "\r\n" + ok + "\n" + bad + "\n");
    int handle = dos_open("L.C", DOS_READ);
    ASSERT_GE(handle, 0);
    LineReader in;
    line_reader_attach(&in, handle);
    char line[SOURCE_LINE_SIZE];
    int length = 0;
    SearchStatus st;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(line_read(&in, line, sizeof line, &length, &st), LINE_READ) << i;
        EXPECT_EQ(length, 254);
        EXPECT_EQ(line[253], '\n');
    }
    EXPECT_EQ(line_read(&in, line, sizeof line, &length, &st), LINE_ERROR);
    EXPECT_EQ(st.code, SEARCH_LINE_TOO_LONG);
    EXPECT_EQ(st.number, 255);
    EXPECT_EQ(std::string(st.text), std::string(254, 'b'));
    char l1[336], l2[256];
    search_message(st, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l1, "Can't process line with more than 255 characters.");
    dos_close(handle);

    // A last line without line end may hold size - 2 characters too.
    write("M.C", ok);
    handle = dos_open("M.C", DOS_READ);
    line_reader_attach(&in, handle);
    EXPECT_EQ(line_read(&in, line, sizeof line, &length, &st), LINE_READ);
    EXPECT_EQ(length, 253);
    EXPECT_EQ(line_read(&in, line, sizeof line, &length, &st), LINE_END);
    dos_close(handle);
}

TEST_F(SourceReaderTest, ReadFailureNamesTheFile) {
    std::string text;
    while (text.size() < 2 * LINE_READER_BLOCK) text += "int x;\n";
    ASSERT_TRUE(open_text(text, "FAIL.C"));
    dos_fail_after('r', 0, DOS_ACCESS_DENIED);
    char token[TOKEN_SIZE];
    int length = 0, rc = 0;
    bool eof = false;
    while ((rc = next_token(&reader_, token, &length, &eof)) == 1) {}
    dos_fail_after('r', -1, 0);
    EXPECT_EQ(rc, -1);
    char l1[336], l2[256];
    search_message(reader_.status, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l1, "Can't read FAIL.C");
}

// The lines line_read gives of the file `name`, one after the other;
// `each` sees the reader and the length of each line as it is read.
std::string lines_of(const char* name, const std::function<void(const LineReader&, int)>& each = {}) {
    int handle = dos_open(name, DOS_READ);
    if (handle < 0) return "(cannot open)";
    LineReader in;
    line_reader_attach(&in, handle);
    char line[SOURCE_LINE_SIZE];
    int length = 0;
    SearchStatus st;
    std::string back;
    while (line_read(&in, line, sizeof line, &length, &st) == LINE_READ) {
        back += std::string(line, length);
        if (each) each(in, length);
    }
    dos_close(handle);
    return back;
}

// A Ctrl-Z ends the file wherever it lies in a read, and a zero byte before
// or after it changes nothing of that: the lines are the bytes before the
// Ctrl-Z.
TEST_F(SourceReaderTest, ReadingStopsAtTheFirstCtrlZ) {
    const size_t places[] = {0, 1, 31, 32, 63, 64, 65, 127, 128, 4000, LINE_READER_BLOCK - 1};
    for (size_t eof : places) {
        for (int zero : {-1, 0, 1}) {  // none, one before the Ctrl-Z, one after it
            std::string text;
            for (size_t i = 0; i < eof + 300; ++i) text += "abc def\n"[i % 8];
            text.replace(eof, 1, 1, '\x1a');
            if (zero == 0 && eof > 0) text.replace(eof / 2, 1, 1, '\0');
            if (zero == 1) text.replace(eof + 7, 1, 1, '\0');
            write("Z.C", text);
            EXPECT_EQ(lines_of("Z.C"), text.substr(0, eof)) << eof << " " << zero;
        }
    }
}

TEST_F(SourceReaderTest, LinesAcrossReadBlocks) {
    // Lines that straddle the read-ahead block come out whole, and the
    // reader's offset is that of the file after each of them.
    std::string text;
    for (int i = 0; text.size() < 3 * LINE_READER_BLOCK; ++i)
        text += "line " + std::to_string(i) + std::string(i % 97, 'x') + "\r\n";
    write("B.C", text);
    uint64_t offset = 0;
    std::string back = lines_of("B.C", [&offset](const LineReader& in, int length) {
        offset += static_cast<uint64_t>(length) + 1;  // each line ends in CR LF
        EXPECT_EQ(line_reader_offset(&in), offset);
    });
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) expected += text[i];
    EXPECT_EQ(back, expected);
}

}  // namespace
