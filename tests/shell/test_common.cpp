// The common services: the line reader's limits, the search along a path
// variable, the wildcard test, and the error box as the screen shows it.
#include <cstring>

#include "platform/console.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "screen/value.h"
#include "shell/common.h"
#include "shell_fixture.h"

TEST(HasWildcardOrDir, WildcardsAndBackslashes) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {{"MAIN.C", 0}, {"", 0}, {"*.C", 1}, {"MA?N.C", 1}, {"SRC\\MAIN.C", 1}, {"a.b->c", 0}};
    for (const Case& c : cases) EXPECT_EQ(has_wildcard_or_dir(c.text), c.want) << c.text;
}

using SearchEnvPath = ShellScratch;

TEST_F(SearchEnvPath, TriesTheNameThenEachEntryThenTheProgramDirectory) {
    write("HERE.H", "");
    write("INC/A/ONE.H", "");
    write("INC/B/TWO.H", "");
    setenv("PATH_TEST", "c:\\inc\\a;;C:\\INC\\B\\", 1);
    char result[160];
    // Found as given: the bare name, the variable is not looked at.
    EXPECT_EQ(search_env_path(result, sizeof result, "here.h", "PATH_TEST"), 1);
    EXPECT_STREQ(result, "here.h");
    // Entries are upper-cased and get one backslash; empty ones are skipped.
    EXPECT_EQ(search_env_path(result, sizeof result, "one.h", "PATH_TEST"), 1);
    EXPECT_STREQ(result, "C:\\INC\\A\\one.h");
    EXPECT_EQ(search_env_path(result, sizeof result, "two.h", "PATH_TEST"), 1);
    EXPECT_STREQ(result, "C:\\INC\\B\\two.h");
    // Not found: 0, with the last candidate tried, in the program's own
    // directory (this test, on drive D).
    EXPECT_EQ(search_env_path(result, sizeof result, "none.h", "PATH_TEST"), 0);
    EXPECT_STREQ(result, "D:\\TESTS\\SHELL\\none.h");
    // A candidate too long for the result is not tried.
    char small[8];
    EXPECT_EQ(search_env_path(small, sizeof small, "one.h", "PATH_TEST"), 0);
}

using ReadLine = ShellScratch;

TEST_F(ReadLine, LinesUpToTheLimitWithTheirLineEnds) {
    std::string at_limit(253, 'a');
    write("T.TXT", at_limit + "\r\nshort\n\nlast" + "\x1A" + "after the end\n");
    TextFile f;
    ASSERT_EQ(text_file_open(&f, "T.TXT"), 1);
    char buf[255];
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_EQ(std::string(buf), at_limit + "\n");
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_STREQ(buf, "short\n");
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_STREQ(buf, "\n");
    // The last line has no line end; a Ctrl-Z ends the file.
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(read_line(buf, sizeof buf, &f), nullptr);
    text_file_close(&f);
}

TEST_F(ReadLine, ALongerLineEndsTheProgramThroughTheErrorBox) {
    make_screen_file();
    struct Case {
        std::string line;
        int size;
        const char* message;
    } cases[] = {
        {std::string(254, 'b') + "\n", 255, "Can't process line with more than 255 characters."},
        {std::string(254, 'b'), 255, "Can't process line with more than 255 characters."},
        {std::string(79, 'c') + "\n", 80, "Can't process line with more than 80 characters."},
    };
    for (const Case& k : cases) {
        write("LONG.TXT", k.line);
        fs::path log = root_ / "screen.log";
        fs::remove(log);
        EXPECT_EXIT(
            {
                console_use_script("<Enter>");
                console_set_screen_log(log.c_str(), false);
                toolkit_init();
                screen_file_open("ZAV.SCN");
                TextFile f;
                text_file_open(&f, "LONG.TXT");
                char buf[255];
                read_line(buf, k.size, &f);
            },
            ::testing::ExitedWithCode(1), "");
        std::string shown = slurp(log);
        EXPECT_NE(shown.find(k.message), std::string::npos) << shown;
        // The detail line: the start of the line, as much as the box shows.
        EXPECT_NE(shown.find(k.line.substr(0, 67)), std::string::npos);
    }
}

using ErrorBox = ShellScratch;

TEST_F(ErrorBox, LinesAreCutCentredShownAndEmptied) {
    make_screen_file();
    fs::path log = root_ / "screen.log";
    console_use_script("<Enter>");
    console_set_screen_log(log.c_str(), false);
    toolkit_init();
    ASSERT_EQ(screen_file_open("ZAV.SCN"), 0);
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
    EXPECT_EQ(shown.find(hundred.substr(0, 68)), std::string::npos);
    EXPECT_NE(shown.find("--- beep 900 170"), std::string::npos);
    EXPECT_EQ(error_line1[0], 0);
    EXPECT_EQ(error_line2[0], 0);
    EXPECT_EQ(value_areas[AREA_ERROR_LINE1].base, mine);
}
