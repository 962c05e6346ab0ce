// srcfind's start-up guard and job table: the refusal without the suite
// marker, the prefix tests of the markers, and the replace phase.
#include "srcfind_fixture.h"

namespace {

const char kRefusal[] =
    "\n\nThis program cannot be run from the command line.\n"
    "Please run ZAV and make your selection from the menu.\n\n";

}  // namespace

TEST_F(SrcfindRun, WithoutTheSuiteMarkerNothingIsTouched) {
    const std::vector<std::string> cases[] = {
        {}, {"*zav*", "*GIP*", "x", "A.C"}, {"ZAV", "*GIP*"}, {"*ZAV", "*GTS*"}, {"", "*SAR*", "x"},
    };
    write("A.C", "x\n");
    fs::file_time_type db_time = fs::last_write_time(root_ / "ZAV.DB");
    for (const auto& args : cases) {
        RunResult r = run(args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, kRefusal);
        EXPECT_EQ(r.screens, "") << "no console was opened";
    }
    EXPECT_EQ(fs::last_write_time(root_ / "ZAV.DB"), db_time);
    EXPECT_TRUE(records(SET_HITS).empty());
    EXPECT_TRUE(records(SET_REPLACE_HITS).empty());
}

TEST_F(SrcfindRun, JobMarkersArePrefixTests) {
    write("A.C", "x\n");
    // The suite marker alone: the identifier search with nothing to find.
    EXPECT_EQ(run({"*ZAV*extra"}).status, 0);
    EXPECT_EQ(texts_of(records(SET_HITS), 148),
              (std::vector<std::string>{std::string(80, ' '), "0 files  -  0 lines scanned"}));
    clear_set(SET_HITS);

    // Five characters of the replace marker are not enough: the identifier
    // search runs, which skips no such marker and refuses it as the
    // identifier list.
    RunResult r = run({"*ZAV*", "*REPL", "x", "A.C"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screens.find("Invalid identifier [*REPL]"), std::string::npos);

    // The search-and-replace marker with one more letter.
    EXPECT_EQ(run({"*ZAV*", "*SAR*X", "x", "A.C"}).status, 2);
    EXPECT_EQ(records(SET_REPLACE_HITS).size(), 5u);
    EXPECT_TRUE(records(SET_HITS).empty());
}

TEST_F(SrcfindRun, TheSuiteScreenFileServesEveryJob) {
    if (!use_suite_screens()) GTEST_SKIP() << "no suite screen file built";
    setvar("COMSPEC", "D:\\SUITE\\ZAVSH");
    write("A.C", "int x;\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string shown;
    } cases[] = {
        {{"*ZAV*", "*GIP*", "x", "A.C"}, 0, "Scanning A.C (#1)"},
        {{"*ZAV*", "*GTS*", "int", "A.C"}, 0, "Scanning A.C (#1)"},
        {{"*ZAV*", "*SAR*", "x", "A.C"}, 2, "Searching A.C (#1)"},
        {{"*ZAV*", "*GIP*", ".x", "A.C"}, 1, "Invalid identifier [.x]"},
        {{"*ZAV*", "*GIP*", "x a.b", "A.C"}, 1, "Plain and qualified identifiers cannot be searched together."},
        {{"*ZAV*", "*REPL*"}, 0, "The job is complete."},
    };
    for (const Case& k : cases) {
        RunResult r = run(k.args);
        EXPECT_EQ(r.status, k.status) << k.shown;
        EXPECT_NE(r.screens.find(k.shown), std::string::npos) << r.screens;
    }
}
