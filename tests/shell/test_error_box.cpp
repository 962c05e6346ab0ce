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
