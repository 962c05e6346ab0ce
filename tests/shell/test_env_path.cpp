// The search for a file along a path variable, and the wildcard test.
#include "shell/env_path.h"

#include "shell_fixture.h"

TEST(HasWildcardOrDir, WildcardsAndBackslashes) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {{"MAIN.C", 0}, {"", 0}, {"*.C", 1}, {"MA?N.C", 1}, {"SRC\\MAIN.C", 1}, {"src/main.c", 1}, {"a.b->c", 0}};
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
    // Entries are upper-cased and get one backslash.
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

TEST_F(SearchEnvPath, AnEmptyEntryIsTheRootOfTheCurrentDrive) {
    write("ROOT.H", "");
    write("SUB/KEEP", "");
    ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
    setenv("PATH_TEST", "C:\\INC;;C:\\NONE", 1);
    char result[160];
    EXPECT_EQ(search_env_path(result, sizeof result, "root.h", "PATH_TEST"), 1);
    EXPECT_STREQ(result, "\\root.h");
    ASSERT_EQ(dos_chdir("C:\\"), 0);
}
