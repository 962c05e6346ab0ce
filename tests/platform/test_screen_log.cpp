// The screen log format: snapshots with and without attributes, beeps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/screen_log.h"
#include "platform/video.h"

namespace {

// The newline ending the last line adds no empty entry, so the sizes checked below are true line
// counts.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The number of characters of a UTF-8 line.
size_t chars_of(const std::string& line) {
    size_t n = 0;
    // UTF-8 continuation bytes have the top bits 10 and are skipped, so U+2554, stored as E2 95
    // 94, counts once.
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

struct Screen {
    uint8_t cells[VIDEO_BYTES];
    Screen() {
        // Each cell is a character byte followed by its attribute byte, hence the step of two.
        for (int i = 0; i < VIDEO_BYTES; i += 2) {
            cells[i] = 0;
            cells[i + 1] = 0x07;
        }
    }
    void put(int row, int col, uint8_t ch, uint8_t attr) {
        // Row 24, column 79 lands on bytes 3998 and 3999. Nothing checks the range, so callers
        // must stay within 25 rows of 80.
        cells[(row * 80 + col) * 2] = ch;
        cells[(row * 80 + col) * 2 + 1] = attr;
    }
};

TEST(ScreenLog, SnapshotWithoutAttributes) {
    Screen s;
    s.put(0, 0, 0xC9, 0x1F);
    s.put(0, 79, 0xBB, 0x1F);
    s.put(24, 0, 'Z', 0x07);
    s.put(24, 79, 0x01, 0x4E);
    std::vector<std::string> lines = lines_of(screen_log_snapshot(s.cells, 3, "wait", false));
    // One heading and 25 rows.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "--- screen 3 wait");
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(chars_of(lines[r]), 80u) << "row " << r;
    EXPECT_EQ(lines[1], "\u2554" + std::string(78, ' ') + "\u2557");   // 00h drawn as blank
    EXPECT_EQ(lines[25], "Z" + std::string(78, ' ') + "\u263A");
}

TEST(ScreenLog, SnapshotWithAttributes) {
    Screen s;
    s.put(0, 0, 'A', 0x1F);
    s.put(24, 79, 'B', 0xCE);
    std::string text = screen_log_snapshot(s.cells, 1, "exit 0", true);
    std::vector<std::string> lines = lines_of(text);
    // One heading, 25 rows of text, then 25 rows of attributes, so lines[26] belongs to the top
    // row. Two hex digits for each of 80 cells make 160 characters, and column 77 starts at 154.
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[0], "--- screen 1 exit 0");
    EXPECT_EQ(lines[26].size(), 160u);
    EXPECT_EQ(lines[26].substr(0, 6), "1F0707");
    EXPECT_EQ(lines[50].substr(154), "0707CE");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(screen_log_beep(900, 170), "--- beep 900 170\n");
}

}  // namespace
