// The error box as the screen shows it.
#include "shell/error_box.h"

#include "platform/console.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "screen/value.h"
#include "shell_fixture.h"

using ErrorBox = ShellScratch;

TEST_F(ErrorBox, LinesAreCutCentredShownAndEmptied) {
    make_screen_file();
    fs::path log = root_ / "screen.log";
    console_use_script("<Enter>");
    console_set_screen_log(log.c_str(), false);
    toolkit_init();
    ASSERT_EQ(screen_file_open("ZAV.SCN"), 0);
    // The area points at a buffer of the test's own before the box runs, so the last check can
    // tell that it still points there afterwards.
    char mine[4] = "abc";
    value_area_set(AREA_ERROR_LINE1, mine, 4);

    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += char('A' + i % 26);
    error_set(hundred.c_str(), "Can't open %s", "X");
    error_box();
    console_set_screen_log(nullptr, false);
    screen_file_close();

    std::string shown = slurp(log);
    // Line 1 centred within 67 columns: (67 - 12) / 2 blanks before it.
    EXPECT_NE(shown.find(std::string(27, ' ') + "Can't open X" + std::string(28, ' ')), std::string::npos)
        << shown;
    // Line 2 cut to its first 67 characters.
    EXPECT_NE(shown.find(hundred.substr(0, 67) + " "), std::string::npos);
    // Together with the check above this pins the cut at exactly 67: the 67th character is O, and
    // the P after it must not appear.
    EXPECT_EQ(shown.find(hundred.substr(0, 68)), std::string::npos);
    EXPECT_NE(shown.find("--- beep 900 170"), std::string::npos);
    EXPECT_EQ(error_line1[0], 0);
    EXPECT_EQ(error_line2[0], 0);
    EXPECT_EQ(value_areas[AREA_ERROR_LINE1].base, mine);
}

TEST(ValueAreaSave, SavesNestAndKeepTheElementSizes) {
    // The view/edit prompt saves the areas of the screen below, binds its
    // own, and shows an error box, which saves and restores in turn.
    char rows[16][3] = {};
    char name[9] = {};
    char other[4] = {};
    value_area_set(0, rows, sizeof rows[0]);
    save_value_areas();
    value_area_set(0, name, sizeof name);
    save_value_areas();
    value_area_set(0, other, sizeof other);
    restore_value_areas();
    EXPECT_EQ(value_areas[0].base, name);
    EXPECT_EQ(value_areas[0].element_size, 9);
    restore_value_areas();
    EXPECT_EQ(value_areas[0].base, rows);
    EXPECT_EQ(value_areas[0].element_size, 3);
    // Deeper than the copies kept: the saves past the room change nothing,
    // the others are taken back in order.
    for (int i = 0; i < 10; ++i) {
        value_area_set(1, name + i % 9, 1 + i);
        save_value_areas();
    }
    for (int i = 9; i >= 0; --i) {
        restore_value_areas();
        if (i < 8) {
            EXPECT_EQ(value_areas[1].element_size, 1 + i) << i;
        }
    }
    value_area_set(0, nullptr, 0);
    value_area_set(1, nullptr, 0);
}
