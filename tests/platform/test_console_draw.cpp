// Terminal frames: only changed rows are sent; colours and cursor.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_draw.h"

namespace {

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches would count too.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// frame lives through all renders of one test, so each render is compared with what the one before
// it sent.
struct Frame : ::testing::Test {
    uint8_t video[VIDEO_BYTES];
    TermFrame frame;
    TermCursor cursor;
    void SetUp() override {
        // A cell is two bytes, the character and then its attribute; the screen starts as blanks
        // in light grey on black.
        for (int i = 0; i < VIDEO_BYTES; i += 2) {
            video[i] = ' ';
            video[i + 1] = 0x07;
        }
    }
    std::string render() {
        std::string out;
        term_render(&frame, video, cursor, &out);
        return out;
    }
};

TEST_F(Frame, SendsOnlyChangedRows) {
    std::string first = render();
    // Each cursor-positioning sequence ends in H, and a blank screen adds no H of its own.
    EXPECT_EQ(count(first, "H"), 26u);                 // 25 rows and the cursor
    EXPECT_EQ(render(), "");                           // nothing changed
    video[(3 * 80 + 5) * 2] = 0xC9;
    // Only the attribute byte changes here, which must be enough to send the row. Rows count from
    // 0 in memory and from 1 in the sequences, so 17 becomes 18.
    video[(17 * 80) * 2 + 1] = 0x1E;
    std::string next = render();
    EXPECT_NE(next.find("\x1b[4;1H"), std::string::npos);
    EXPECT_NE(next.find("\x1b[18;1H"), std::string::npos);
    // The closing cursor move also matches when the cursor stands in column 0, hence the extra
    // one.
    EXPECT_EQ(count(next, ";1H"), 2u + (cursor.col == 0 ? 1u : 0u));
    EXPECT_NE(next.find("\u2554"), std::string::npos);
}

TEST_F(Frame, ColoursAreAnsiWithBrightBackgroundForBlink) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    };
    // PC colours have blue in bit 0 and red in bit 2, the reverse of ANSI: background 1 gives 44.
    // In 0xCE, bit 7 turns red 41 into 101.
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"},  {0x1F, "\x1b[0;97;44m"}, {0x4E, "\x1b[0;93;41m"},
        {0x70, "\x1b[0;30;47m"},  {0x08, "\x1b[0;90;40m"}, {0xCE, "\x1b[0;93;101m"},
        {0x13, "\x1b[0;36;44m"},  {0x5F, "\x1b[0;97;45m"},
    };
    for (const Case& c : cases) EXPECT_EQ(term_sgr(c.attr, false), c.sgr) << int(c.attr);
}

TEST_F(Frame, MonochromeAttributes) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    };
    // A foreground of 1 means underline and bit 3 means bright, so 0x09 gives both. 0x1F has no
    // blue to show and stays on black.
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"}, {0x0F, "\x1b[0;97;40m"},   {0x01, "\x1b[0;4;37;40m"},
        {0x09, "\x1b[0;4;97;40m"}, {0x70, "\x1b[0;30;47m"}, {0x00, "\x1b[0;30;40m"},
        {0x08, "\x1b[0;30;40m"}, {0x1F, "\x1b[0;97;40m"},
    };
    for (const Case& c : cases) EXPECT_EQ(term_sgr(c.attr, true), c.sgr) << int(c.attr);
}

TEST_F(Frame, CursorShapeAndVisibility) {
    // The full first drawing is taken out of the way, so that the exact strings below hold cursor
    // output alone.
    render();
    cursor.row = 10;
    cursor.col = 20;
    EXPECT_EQ(render(), "\x1b[11;21H\x1b[?25h");       // moved only
    cursor.start = 3;                                  // insert shape: block
    EXPECT_EQ(render(), "\x1b[11;21H\x1b[2 q\x1b[?25h");
    // 0x26 is 0x20 plus 6; a hidden cursor gets neither a position nor a shape.
    cursor.start = 0x26;                               // bit 5: hidden
    EXPECT_EQ(render(), "\x1b[?25l");
    EXPECT_EQ(render(), "");
}

}  // namespace
