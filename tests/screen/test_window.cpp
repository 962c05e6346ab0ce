// Windows: the loaded list, colour sets, frames and titles, shadows, the
// save-under buffer, background text, moving and the message area.
#include <cstring>

#include "screen/display.h"
#include "screen/message_line.h"
#include "screen/screen_file.h"
#include "test_window_fixture.h"

namespace {

// TEST_F takes its suite name from the class, so this empty subclass files the tests under Window
// while keeping every fixture member.
class Window : public WindowFixture {};

std::string row_text(int row, int col, int n) { return screen_text(row, col, n); }

// Registering fills the record's colour slots from a set chosen by its flags. The number rises for
// each case, so no record hides another, and the fixture's TearDown unloads them all.
TEST_F(Window, ColourSetByFlags) {
    struct Case {
        uint8_t flags;
        const uint8_t* expect;
    } cases[] = {
        {0, colours_standard},
        {SCREEN_ALTERNATE, colours_reverse},
        {SCREEN_ALTERNATE | SCREEN_OWN_COLOURS, colours_alert},
    };
    int number = 200;
    for (const Case& c : cases) {
        TestScreen& s = make(0, 0, 2, 2);
        s.rec.flags = c.flags;
        screen_register(&s.rec, number);
        EXPECT_EQ(0, std::memcmp(s.rec.colours, c.expect, COLOUR_SLOTS)) << int(c.flags);
        number++;
    }
    // With SCREEN_OWN_COLOURS alone the slots set before registering must survive: slot 5 stays
    // 0x20 + 5 = 0x25. Together with SCREEN_ALTERNATE, as in the last table row, the same flag
    // selects the alert set instead.
    TestScreen& own = make(0, 0, 2, 2);
    own.rec.flags = SCREEN_OWN_COLOURS;
    for (int i = 0; i < COLOUR_SLOTS; i++) own.rec.colours[i] = uint8_t(0x20 + i);
    screen_register(&own.rec, number);
    EXPECT_EQ(0x25, own.rec.colours[5]);
}

// Two records may share a number. Lookup and unload both act on the one registered last, so each
// unload uncovers the record below it, and after the second nothing is found.
TEST_F(Window, LaterRecordHidesOlderUntilUnloaded) {
    TestScreen& a = make(0, 0, 2, 2);
    TestScreen& b = make(0, 0, 2, 2);
    screen_register(&a.rec, 7);
    screen_register(&b.rec, 7);
    EXPECT_EQ(&b.rec, screen_find(7));
    EXPECT_EQ(0, screen_unload(7));
    EXPECT_EQ(&a.rec, screen_find(7));
    EXPECT_EQ(0, screen_unload(7));
    EXPECT_EQ(nullptr, screen_find(7));
}

// The fixture's hook returns instead of ending the program, so each failing call comes back to the
// test and the log keeps the errors in call order. The detail text is built from the number passed
// in, which need not belong to a loaded screen.
TEST_F(Window, ErrorsCarryTheScreenNumber) {
    EXPECT_EQ(124, screen_unload(33));
    EXPECT_EQ(125, screen_close(34));
    EXPECT_EQ(nullptr, screen_get(35));  // no screen file open
    ASSERT_EQ(3u, errors().size());
    EXPECT_EQ(124, errors()[0].first);
    EXPECT_EQ("SCREEN #33", errors()[0].second);
    EXPECT_EQ(125, errors()[1].first);
    EXPECT_EQ("SCREEN #34", errors()[1].second);
    EXPECT_EQ(120, errors()[2].first);
    EXPECT_EQ("SCREEN #35", errors()[2].second);
}

// Style 0 draws single lines and style 1 double lines; the '#' row shows a style that is itself a
// character, used for all corners and sides. The window spans rows 2 to 5 and columns 10 to 15,
// which leaves an interior of rows 3 to 4 and columns 11 to 14, four cells wide.
TEST_F(Window, FramesOfEachBoxStyle) {
    struct Case {
        uint8_t style;
        uint8_t tl, tr, bl, br, h, v;
    } cases[] = {
        {0, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
        {1, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
        {'#', '#', '#', '#', '#', '#', '#'},
    };
    for (const Case& c : cases) {
        fill_screen('.', 0x07);
        TestScreen& s = make(2, 10, 5, 15);
        s.rec.box_style = c.style;
        s.rec.border_slot = 4;
        screen_register(&s.rec, 10);
        screen_draw(&s.rec);
        // The cast matters where char is signed: a byte such as 0xDA would otherwise turn negative
        // and never equal the uint8_t in the table.
        auto ch = [](int r, int col) { return uint8_t(row_text(r, col, 1)[0]); };
        EXPECT_EQ(c.tl, ch(2, 10));
        EXPECT_EQ(c.tr, ch(2, 15));
        EXPECT_EQ(c.bl, ch(5, 10));
        EXPECT_EQ(c.br, ch(5, 15));
        EXPECT_EQ(c.h, ch(2, 12));
        EXPECT_EQ(c.h, ch(5, 14));
        EXPECT_EQ(c.v, ch(3, 10));
        EXPECT_EQ(c.v, ch(4, 15));
        EXPECT_EQ(s.rec.colours[4], attr_at(2, 10));
        EXPECT_EQ(s.rec.colours[4], attr_at(4, 15));
        EXPECT_EQ("    ", row_text(3, 11, 4));       // interior cleared in slot 0
        EXPECT_EQ(s.rec.colours[0], attr_at(4, 12));
        EXPECT_EQ('.', ch(2, 16));                    // nothing outside
        screen_unload(10);
    }
}

TEST_F(Window, TitleWithAndWithoutJunctions) {
    for (int plain = 0; plain < 2; plain++) {
        TestScreen& s = make(1, 0, 4, 20);
        s.rec.box_style = 1;
        s.rec.border_slot = 2;
        // In 0x15 the low digit is still slot 5, as the colour checks below show for both rounds,
        // while the added 0x10 turns the junction characters into plain frame line.
        s.title("Files", 3, plain ? 0x15 : 0x05);
        screen_register(&s.rec, 11);
        screen_draw(&s.rec);
        // The top row has 21 cells: corner at 0, line at 1 and 2, junction at the title offset 3,
        // blank at 4, "Files" at 5 to 9, blank at 10, junction at 11, eight line cells at 12 to 19
        // and the corner at 20.
        std::string top = row_text(1, 0, 21);
        std::string want = "\xC9\xCD\xCD";
        want += plain ? "\xCD" : "\xB5";
        want += " Files ";
        want += plain ? "\xCD" : "\xC6";
        want += std::string(8, '\xCD') + "\xBB";
        EXPECT_EQ(want, top) << plain;
        EXPECT_EQ(s.rec.colours[2], attr_at(1, 3));  // junction in the border slot
        EXPECT_EQ(s.rec.colours[5], attr_at(1, 4));  // blank and title in the title slot
        EXPECT_EQ(s.rec.colours[5], attr_at(1, 9));
        EXPECT_EQ(s.rec.colours[5], attr_at(1, 10));
        EXPECT_EQ(s.rec.colours[2], attr_at(1, 11));
        screen_unload(11);
    }
}

TEST_F(Window, TextsPastTheRightEdgeAreCut) {
    fill_screen('.', 0x07);
    TestScreen& s = make(0, 0, 2, 5);
    s.title("LongTitle", 1);
    s.background("abcdefgh\nxy");
    screen_register(&s.rec, 19);
    screen_draw(&s.rec);
    // The right corner stays at column 5. The title's junction and blank take columns 1 and 2, so
    // only "Lo" fits in 3 and 4, and the closing blank and junction are dropped.
    EXPECT_EQ("\xDA\xB4 Lo\xBF.", row_text(0, 0, 7));
    // The literal is split because a hex escape takes in every hex digit that follows, so
    // "\xB3abcd" would be read as one oversized escape. The interior has just this one row, so
    // "xy" after the newline would land on the bottom frame and must not appear there.
    EXPECT_EQ("\xB3" "abcd\xB3.", row_text(1, 0, 7));
    EXPECT_EQ("\xC0\xC4\xC4\xC4\xC4\xD9.", row_text(2, 0, 7));
}

TEST_F(Window, ShadowAndSaveUnderRestoreEverything) {
    fill_pattern();
    std::vector<uint8_t> before(video_memory(), video_memory() + VIDEO_BYTES);
    TestScreen& s = make(3, 5, 6, 12);
    s.rec.flags = SCREEN_SHADOW | SCREEN_SAVE_UNDER;
    s.background("Hi");
    screen_register(&s.rec, 12);
    ASSERT_NE(nullptr, screen_open(12));
    ASSERT_NE(nullptr, s.rec.save_under);
    // Right strip rows 4..7, columns 13..14; bottom strip row 7 from column 7.
    EXPECT_EQ(SHADOW_ATTR, attr_at(4, 13));
    EXPECT_EQ(SHADOW_ATTR, attr_at(7, 14));
    EXPECT_EQ(SHADOW_ATTR, attr_at(7, 7));
    EXPECT_EQ(SHADOW_ATTR, attr_at(7, 12));
    EXPECT_NE(SHADOW_ATTR, attr_at(3, 13));  // the top row casts none
    EXPECT_NE(SHADOW_ATTR, attr_at(7, 6));
    // Video memory holds two bytes a cell, character first, in rows of 80: row 4, column 13 is
    // byte (320 + 13) * 2 = 666.
    EXPECT_EQ(char(before[(4 * 80 + 13) * 2]), row_text(4, 13, 1)[0]);  // characters stay
    EXPECT_EQ("Hi", row_text(4, 6, 2));
    // A second save would capture the window itself, and closing would then put the window back
    // instead of the pattern, which the comparison of all video memory below would catch.
    screen_open(12);  // a second open redraws without saving again
    EXPECT_EQ(0, screen_close(12));
    EXPECT_EQ(nullptr, s.rec.save_under);
    EXPECT_EQ(0, std::memcmp(before.data(), video_memory(), VIDEO_BYTES));
}

// With nothing saved, closing blanks the whole rectangle, frame included: columns 5 to 12 of the
// top row make the eight blanks, and row 6, column 12 is the bottom right corner.
TEST_F(Window, CloseWithoutSaveUnderClearsInSlotZero) {
    TestScreen& s = make(3, 5, 6, 12);
    screen_register(&s.rec, 13);
    screen_open(13);
    screen_close(13);
    EXPECT_EQ(std::string(8, ' '), row_text(3, 5, 8));
    EXPECT_EQ(s.rec.colours[0], attr_at(6, 12));
}

// Background text: each escape of the interior painter.
TEST_F(Window, BackgroundTextEscapes) {
    // An escape is 0x1B and a code byte. Here 0x83 leaves three blanks, 0x73 switches to slot 3
    // for what follows, and 0x04 takes a count and prints that many bytes as they are, so the
    // newline and the 0x1B in the run lose their meaning. The interior is two rows of eight cells,
    // and whatever the text doesn't reach must come out blank.
    struct Case {
        const char* name;
        std::string bg;
        std::string row0, row1;
        int attr_col;     // a column of row 0 whose attribute is checked
        int attr_slot;    // -1: slot 0 with the blink bit
    } cases[] = {
        {"plain and newline", "ab\ncd", "ab      ", "cd      ", 0, 0},
        {"spaces", std::string("a\x1B\x83z"), "a   z   ", "        ", 4, 0},
        {"slot", std::string("a\x1B\x73z"), "az      ", "        ", 1, 3},
        {"literal run", std::string("\x1B\x04\x03\x0A\x1B\x01q"), "\n\x1B\x01q    ", "        ", 0, 0},
        {"blink", std::string("\x1B\x05x"), "x       ", "        ", 0, -1},
        {"literal escape", std::string("\x1B\x06y"), "\x1By      ", "        ", 0, 0},
        {"nothing", std::string("\x1B\x07z"), "z       ", "        ", 0, 0},
        {"end of text", "", "        ", "        ", 7, 0},
    };
    for (const Case& c : cases) {
        fill_screen('.', 0x07);
        TestScreen& s = make(0, 0, 3, 9);
        s.background(c.bg);
        screen_register(&s.rec, 14);
        screen_draw(&s.rec);
        EXPECT_EQ(c.row0, row_text(1, 1, 8)) << c.name;
        EXPECT_EQ(c.row1, row_text(2, 1, 8)) << c.name;
        uint8_t want = c.attr_slot < 0 ? uint8_t(s.rec.colours[0] ^ 0x80) : s.rec.colours[c.attr_slot];
        EXPECT_EQ(want, attr_at(1, 1 + c.attr_col)) << c.name;
        screen_unload(14);
    }
}

TEST_F(Window, ExplodeEndsInThePlainWindow) {
    TestScreen& plain = make(4, 10, 12, 40);
    plain.rec.box_style = 1;
    plain.background("text");
    screen_register(&plain.rec, 15);
    screen_draw(&plain.rec);
    std::vector<uint8_t> want(video_memory(), video_memory() + VIDEO_BYTES);
    // Repainting removes the first drawing, so the second can't pass on leftovers. As all of video
    // memory is compared, the screen around the window has to be the same before both draws.
    fill_pattern();
    explode_enabled = true;
    plain.rec.flags |= SCREEN_EXPLODE;
    screen_draw(&plain.rec);
    EXPECT_EQ(0, std::memcmp(want.data(), video_memory(), VIDEO_BYTES));
}

TEST_F(Window, MoveKeepsWindowAndShadowOnScreen) {
    // The window is 3 rows by 6 columns. A shadow needs one more row and two more columns, so
    // asking for 24, 78 ends at bottom 23 and right 77; without it the window may reach 24 and 79.
    // A row or column of -1 and a width of 0 leave that value alone.
    struct Case {
        uint8_t flags;
        int row, col, width;
        int top, left, bottom, right;
    } cases[] = {
        {0, 10, 20, 0, 10, 20, 12, 25},               // plain move
        {SCREEN_SHADOW, 24, 78, 0, 21, 72, 23, 77},   // pushed back up and left
        {0, 24, 79, 0, 22, 74, 24, 79},               // no shadow: to the edge
        {0, -1, -1, 10, 0, 0, 2, 10},                 // width: spans width + 1
        {0, -1, -1, 0, 0, 0, 2, 5},                   // nothing changes
    };
    for (const Case& c : cases) {
        TestScreen& s = make(0, 0, 2, 5);
        s.rec.flags = c.flags;
        screen_register(&s.rec, 16);
        screen_move(16, c.row, c.col, c.width);
        EXPECT_EQ(c.top, s.rec.top) << c.row << "," << c.col;
        EXPECT_EQ(c.left, s.rec.left) << c.row << "," << c.col;
        EXPECT_EQ(c.bottom, s.rec.bottom) << c.row << "," << c.col;
        EXPECT_EQ(c.right, s.rec.right) << c.row << "," << c.col;
        screen_unload(16);
    }
    // A width that pushes the right edge past 79 gives exactly that width.
    TestScreen& s = make(0, 70, 2, 75);
    screen_register(&s.rec, 17);
    // 70 + 30 would put the right edge at 100, so it is held at 79 and the left edge moves to 79 -
    // 30 + 1 = 50.
    screen_move(17, -1, -1, 30);
    EXPECT_EQ(50, s.rec.left);
    EXPECT_EQ(79, s.rec.right);
}

TEST_F(Window, MessageAreaShowsShortensAndRestores) {
    fill_pattern();
    // The message position counts from inside the border: row 1 + 1 + 1 = 3 and column 2 + 1 + 1 =
    // 4. The window is never drawn here, so the text under the message is the fill pattern.
    std::string under = row_text(3, 4, 10);
    TestScreen& s = make(1, 2, 6, 20);
    s.rec.msg_row = 1;
    s.rec.msg_column = 1;
    s.rec.msg_width = 10;
    screen_register(&s.rec, 18);
    screen_message(18, "Long message text");
    EXPECT_EQ("Long messa", row_text(3, 4, 10));
    EXPECT_EQ(s.rec.colours[9], attr_at(3, 4));
    screen_message(18, "Hi");
    // The cells under the first message come back before the shorter one is written; otherwise "ng
    // messa" would remain behind "Hi".
    EXPECT_EQ("Hi" + under.substr(2), row_text(3, 4, 10));
    screen_message_clear(18);
    EXPECT_EQ(under, row_text(3, 4, 10));
    EXPECT_EQ(nullptr, s.rec.message_buffer);

    s.rec.flags |= SCREEN_CENTRE_MESSAGES;
    screen_message(18, "ab");
    // Centring in ten cells puts (10 - 2) / 2 = 4 blanks before "ab"; for "Bad" below, 7 / 2
    // rounds down to 3.
    EXPECT_EQ("    ab", row_text(3, 4, 6));
    screen_message_clear(18);

    pending_error = "Bad";
    screen_message_pending(18);
    EXPECT_EQ("   Bad", row_text(3, 4, 6));
    // Showing the pending text also uses it up. The single alert beep is counted over the whole
    // test, so the plain messages above must not have sounded one.
    EXPECT_STREQ("", pending_error);
    EXPECT_EQ(1, alert_beeps());
}

}  // namespace
