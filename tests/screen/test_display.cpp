/*
 * Exercises the text-screen layer by writing through its calls and then reading video memory,
 * attributes and cursor back. Most tests rely on the letter pattern that the fixture leaves on the
 * screen, so a cell written by mistake differs from what is expected there. The later tests cover
 * the state that outlasts a single call: the screen stack, the cursor shape, the colour sets
 * chosen by video_init and the screen saved at start-up. Tests that change the environment or
 * install a hook undo it themselves, because both are shared by the whole process.
 */
#include "screen/display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dos_files.h"
#include "platform/video.h"
#include "screen/sound.h"
#include "screen/toolkit.h"
#include "test_support.h"

namespace {

class DisplayTest : public ScreenFixture {};

TEST_F(DisplayTest, PutTextCutsAndFillsToTheWidth) {
    put_text(3, 10, 8, 0x1E, "HELLO");
    EXPECT_EQ(screen_text(3, 10, 8), "HELLO   ");
    for (int c = 10; c < 18; ++c) EXPECT_EQ(attr_at(3, c), 0x1E);
    // The cell after the field still has its pattern letter: 3 * 80 + 18 = 258, and 258 % 26 = 24
    // gives 'Y'.
    EXPECT_EQ(screen_text(3, 18, 1), std::string(1, char('A' + (3 * 80 + 18) % 26)));

    put_text(4, 0, 3, 0x70, "ABCDEFG");
    EXPECT_EQ(screen_text(4, 0, 4), std::string("ABC") + char('A' + (4 * 80 + 3) % 26));

    std::vector<uint8_t> before(video_memory(), video_memory() + VIDEO_BYTES);
    // A width of 0 writes nothing, however long the text is.
    put_text(5, 5, 0, 0x70, "XYZ");
    EXPECT_EQ(0, std::memcmp(before.data(), video_memory(), VIDEO_BYTES));
}

TEST_F(DisplayTest, WritesRunOnIntoTheNextRowAndStopAtTheLastCell) {
    // Cells are numbered straight through the rows: row 2, column 78 is cell 238, so the third
    // letter lands in cell 240, the start of row 3.
    put_text(2, 78, 4, 0x4F, "wxyz");
    EXPECT_EQ(screen_text(2, 78, 2), "wx");
    EXPECT_EQ(screen_text(3, 0, 2), "yz");
    set_attr_run(7, 79, 2, 0x5F);
    EXPECT_EQ(attr_at(7, 79), 0x5F);
    EXPECT_EQ(attr_at(8, 0), 0x5F);
    // Past row 24 nothing is written (the sanitizer build checks the rest).
    put_text(24, 76, 40, 0x4F, "the end of the screen");
    EXPECT_EQ(screen_text(24, 76, 4), "the ");
    set_attr_run(24, 79, 100, 0x11);
    EXPECT_EQ(attr_at(24, 79), 0x11);
    put_char_at(25, 0, 'Q', 0x11);
    put_char_at(0, 80, 'Q', 0x11);
    // Reading outside the screen gives 0 instead of a cell.
    EXPECT_EQ(get_cell_at(25, 0), 0);
}

TEST_F(DisplayTest, CellsAndAttributesRoundTripThroughRectangles) {
    put_char_at(10, 20, 0xDB, 0x4F);
    uint16_t cell = get_cell_at(10, 20);
    EXPECT_EQ(cell_char(cell), 0xDB);
    EXPECT_EQ(cell_attr(cell), 0x4F);

    std::vector<uint8_t> original(video_memory(), video_memory() + VIDEO_BYTES);
    // Three rows of five columns, with two bytes a cell for the full save (character, then
    // attribute) and one for the attributes alone.
    uint8_t cells[3 * 5 * 2];
    uint8_t attrs[3 * 5];
    // Save and restore return the address just past the last byte they used, so several rectangles
    // can follow each other in one buffer.
    EXPECT_EQ(save_rect(10, 20, 12, 24, cells), cells + sizeof cells);
    EXPECT_EQ(save_rect_attrs(10, 20, 12, 24, attrs), attrs + sizeof attrs);
    EXPECT_EQ(cells[0], 0xDB);
    EXPECT_EQ(cells[1], 0x4F);
    EXPECT_EQ(attrs[0], 0x4F);

    set_attr_rect(10, 20, 12, 24, 0x08);
    for (int r = 10; r <= 12; ++r) {
        // Columns 19 and 25 border the rectangle and must keep their old attributes.
        EXPECT_EQ(attr_at(r, 19), original[(r * 80 + 19) * 2 + 1]);
        for (int c = 20; c <= 24; ++c) EXPECT_EQ(attr_at(r, c), 0x08);
        EXPECT_EQ(attr_at(r, 25), original[(r * 80 + 25) * 2 + 1]);
    }
    // Restoring attributes keeps the characters written since.
    put_text(11, 20, 5, 0x08, "NEW");
    EXPECT_EQ(restore_rect_attrs(10, 20, 12, 24, attrs), attrs + sizeof attrs);
    EXPECT_EQ(screen_text(11, 20, 5), "NEW  ");
    EXPECT_EQ(attr_at(11, 21), original[(11 * 80 + 21) * 2 + 1]);

    // The full restore also removes the "NEW" written above. The whole screen can then match,
    // because the original was copied after the 0xDB cell was placed.
    EXPECT_EQ(restore_rect(10, 20, 12, 24, cells), cells + sizeof cells);
    EXPECT_EQ(0, std::memcmp(original.data(), video_memory(), VIDEO_BYTES));
}

TEST_F(DisplayTest, ClearScreenUsesTheBackgroundSlot) {
    // Moves the cursor away from the corner first, so that the check for 0,0 below proves
    // clear_screen moved it.
    cursor_goto(9, 9);
    clear_screen();
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(screen_text(r, 0, 80), std::string(80, ' '));
        EXPECT_EQ(attr_at(r, 0), colours_standard[0]);
        EXPECT_EQ(attr_at(r, 79), colours_standard[0]);
    }
    CursorInfo cur;
    cursor_get(&cur);
    EXPECT_EQ(cur.row, 0);
    EXPECT_EQ(cur.col, 0);
}

TEST_F(DisplayTest, ScreenStackIsLastInFirstOut) {
    std::vector<uint8_t> first(video_memory(), video_memory() + VIDEO_BYTES);
    cursor_goto(3, 4);
    // Each push is made with its own cursor shape and place, since the stack has to bring back
    // both along with the cells.
    cursor_insert();
    ASSERT_EQ(screen_push(), 1);

    fill_screen('x', 0x1F);
    cursor_goto(20, 70);
    cursor_hide();
    std::vector<uint8_t> second(video_memory(), video_memory() + VIDEO_BYTES);
    ASSERT_EQ(screen_push(), 1);
    EXPECT_EQ(screen_stack_depth(), 2);

    // Wipes the screen so that the pop has something to restore.
    clear_screen();
    screen_pop();
    EXPECT_EQ(0, std::memcmp(second.data(), video_memory(), VIDEO_BYTES));
    CursorInfo cur;
    cursor_get(&cur);
    EXPECT_EQ(cur.row, 20);
    EXPECT_EQ(cur.col, 70);
    // Bit 0x20 of the start line marks the hidden cursor.
    EXPECT_NE(cur.start & 0x20, 0);

    screen_pop();
    EXPECT_EQ(0, std::memcmp(first.data(), video_memory(), VIDEO_BYTES));
    cursor_get(&cur);
    EXPECT_EQ(cur.row, 3);
    EXPECT_EQ(cur.col, 4);
    EXPECT_EQ(cur.start, 3);
    EXPECT_EQ(cur.end, 7);

    // Popping an empty stack changes nothing.
    screen_pop();
    EXPECT_EQ(screen_stack_depth(), 0);
    EXPECT_EQ(0, std::memcmp(first.data(), video_memory(), VIDEO_BYTES));
}

TEST_F(DisplayTest, CursorStatesAndShapesOnColour) {
    struct Case {
        int set;
        int state;
        uint8_t start, end;
    };
    const Case cases[] = {{-5, -1, 6 | 0x20, 7}, {0, 0, 6, 7}, {1, 1, 3, 7}, {-1, -1, 6 | 0x20, 7},
                          {7, 1, 3, 7}};
    for (const Case& c : cases) {
        cursor_set_state(c.set);
        EXPECT_EQ(cursor_state(), c.state) << c.set;
        CursorInfo cur;
        cursor_get(&cur);
        EXPECT_EQ(cur.start, c.start) << c.set;
        EXPECT_EQ(cur.end, c.end) << c.set;
    }
    CursorInfo info;
    info.start = 1;
    info.end = 2;
    info.row = 12;
    info.col = 40;
    // cursor_set takes the lines as given, including shapes that belong to none of the three
    // states.
    cursor_set(info);
    CursorInfo back;
    cursor_get(&back);
    EXPECT_EQ(back.start, 1);
    EXPECT_EQ(back.end, 2);
    EXPECT_EQ(back.row, 12);
    EXPECT_EQ(back.col, 40);
}

TEST_F(DisplayTest, ColourVideoKeepsTheSetsAndExplodes) {
    const uint8_t standard[10] = {0x1B, 0x1E, 0x13, 0x1A, 0x1F, 0x1F, 0x4F, 0x1B, 0x5F, 0x4F};
    const uint8_t reverse[10] = {0x70, 0x74, 0x78, 0x71, 0x7F, 0x7E, 0x4F, 0x70, 0x74, 0x4F};
    const uint8_t alert[10] = {0x4F, 0x4F, 0x47, 0x4F, 0x4F, 0x4F, 0x0F, 0x4F, 0x74, 0x4F};
    // Starts from the monochrome mode, so mode 3 afterwards shows that video_init switched it.
    bios_set_video_mode(7);
    video_init();
    EXPECT_EQ(adapter_kind, ADAPTER_EGA_COLOUR);
    EXPECT_EQ(bios_video_mode(), 3);
    EXPECT_TRUE(explode_enabled);
    EXPECT_EQ(0, std::memcmp(colours_standard, standard, 10));
    EXPECT_EQ(0, std::memcmp(colours_reverse, reverse, 10));
    EXPECT_EQ(0, std::memcmp(colours_alert, alert, 10));
}

TEST_F(DisplayTest, MonochromeOverwritesStandardAndReverseOnly) {
    const uint8_t mono[10] = {0x07, 0x0F, 0x01, 0x70, 0x0F, 0x0F, 0x70, 0x70, 0x70, 0x70};
    const uint8_t alert[10] = {0x4F, 0x4F, 0x47, 0x4F, 0x4F, 0x4F, 0x0F, 0x4F, 0x74, 0x4F};
    // video_init reads this variable on each call. It is removed right after, so that the second
    // call below finds colour again.
    setenv("ZAV_VIDEO", "mono", 1);
    video_init();
    unsetenv("ZAV_VIDEO");
    EXPECT_EQ(adapter_kind, ADAPTER_MONO);
    EXPECT_EQ(bios_video_mode(), 7);
    EXPECT_TRUE(explode_enabled);
    EXPECT_EQ(0, std::memcmp(colours_standard, mono, 10));
    // Both sets receive the same ten monochrome attributes, while the alert set keeps its colour
    // values.
    EXPECT_EQ(0, std::memcmp(colours_reverse, mono, 10));
    EXPECT_EQ(0, std::memcmp(colours_alert, alert, 10));

    cursor_normal();
    CursorInfo cur;
    cursor_get(&cur);
    EXPECT_EQ(cur.start, 11);
    EXPECT_EQ(cur.end, 12);
    cursor_insert();
    cursor_get(&cur);
    EXPECT_EQ(cur.start, 6);
    cursor_hide();
    cursor_get(&cur);
    // Hidden is the normal monochrome start line with the hide bit added: 11 + 32 = 43.
    EXPECT_EQ(cur.start, 11 | 0x20);

    video_init();   // back to colour: the sets and the colour shapes come back
    EXPECT_EQ(colours_standard[0], 0x1B);
    EXPECT_EQ(colours_reverse[0], 0x70);
    EXPECT_EQ(bios_video_mode(), 3);
    cursor_normal();
    cursor_get(&cur);
    EXPECT_EQ(cur.start, 6);
    EXPECT_EQ(cur.end, 7);
}

// A global count, because the installer is a plain function without arguments.
int g_installs = 0;
void count_install() { ++g_installs; }

TEST_F(DisplayTest, ToolkitInitSetsUpEverythingAndInstallsTheListHooks) {
    g_installs = 0;
    toolkit_init();   // without an installer
    EXPECT_EQ(g_installs, 0);
    set_lookup_hooks_installer(count_install);
    // Spoils one colour so that its return to 0x1B proves the sets were loaded again.
    colours_standard[0] = 0x00;
    toolkit_init();
    // Removes the installer so that later calls of toolkit_init do not count.
    set_lookup_hooks_installer(nullptr);
    EXPECT_EQ(g_installs, 1);
    EXPECT_EQ(dos_handle_count(), 47);
    EXPECT_EQ(colours_standard[0], 0x1B);   // video_init ran
}

// What the user gets back at the end, written to standard error as the
// program ends so that the death test can see it.
void print_rows_at_exit() {
    std::fprintf(stderr, "row5=[%s] row24=[%s] cursor=%s\n", screen_text(5, 0, 14).c_str(),
                 screen_text(24, 0, 3).c_str(),
                 [] {
                     CursorInfo cur;
                     cursor_get(&cur);
                     return cur.row == 5 && cur.col == 12 && cur.start == 6 ? "kept" : "lost";
                 }());
}

TEST_F(DisplayTest, RestoreExitPutsBackTheStartupScreen) {
    fill_screen('.', 0x07);
    put_text(5, 0, 12, 0x07, "user's shell");
    cursor_normal();
    cursor_goto(5, 12);
    // Must come before the screen is overwritten, as this is the copy the exit puts back. It also
    // hides the cursor.
    startup_screen_save();
    EXPECT_EQ(cursor_state(), -1);
    fill_screen('#', 0x1F);
    cursor_goto(0, 0);
    // The statement runs in a child process, so neither the exit nor the atexit handler touches
    // the test program. Row 5 is read 14 columns wide: the 12 characters of the text and two of
    // the dots behind it.
    EXPECT_EXIT(
        {
            std::atexit(print_rows_at_exit);
            startup_screen_restore_exit(9);
        },
        ::testing::ExitedWithCode(9), "row5=\\[user's shell\\.\\.\\] row24=\\[\\.\\.\\.\\] cursor=kept");
}

}  // namespace
