// The global hot keys in a real run of srcfind: pressed at the error box
// (the one key wait of a failed job), with the suite's own screens.
#include "srcfind_fixture.h"

namespace {

class HotKeysRun : public SrcfindRun {
protected:
    void SetUp() override {
        SrcfindRun::SetUp();
        ASSERT_TRUE(use_suite_screens());
        write("OK.C", "int x;\n");
    }
    // A search that stops at the error box (an invalid identifier), with
    // keys.
    RunResult at_error_box(const std::string& keys) {
        setvar("ZAV_KEYS", keys);
        return run({"*ZAV*", "*GIP*", ".a", "OK.C"});
    }
};

TEST_F(HotKeysRun, LeavingKeysEndTheModuleWithTheirCodes) {
    struct Case {
        const char* keys;
        int status;
    } cases[] = {
        {"<A-x>", 9},
        {"<A-m>", 10},
        {"<Enter>", 1},               // the error box's own way out
        {"<A-c><Esc><Enter>", 1},     // the reset question left with Esc
    };
    for (const Case& c : cases) {
        RunResult r = at_error_box(c.keys);
        EXPECT_EQ(r.status, c.status) << c.keys << "\n" << r.err;
        EXPECT_EQ(r.err.find("key script exhausted"), std::string::npos) << c.keys;
        // The screen the module started on (blank here) is back at the exit.
        size_t exit_frame = r.screens.rfind("exit " + std::to_string(c.status));
        ASSERT_NE(exit_frame, std::string::npos) << c.keys;
        if (c.status != 1) {
            EXPECT_EQ(r.screens.find("║", exit_frame), std::string::npos) << c.keys;
        }
    }
}

TEST_F(HotKeysRun, ResetLeavesWithCodeNineAndEmptiesTheData) {
    ASSERT_EQ(run({"*ZAV*", "*GIP*", "x", "OK.C"}).status, 0);
    ASSERT_FALSE(records(SET_HITS).empty());
    patch_config(CFG_VIEWER_NAME, {'M', 'i', 'n', 'e', 0});

    // Esc at the question keeps everything.
    EXPECT_EQ(at_error_box("<A-c><Esc><Enter>").status, 1);
    EXPECT_FALSE(records(SET_HITS).empty());
    EXPECT_EQ(config().text(CFG_VIEWER_NAME, 8), "Mine");

    // Any other key resets all data and leaves the suite.
    RunResult r = at_error_box("<A-c>y");
    EXPECT_EQ(r.status, 9) << r.err;
    EXPECT_NE(r.screens.find("Reset All Data"), std::string::npos);
    EXPECT_TRUE(records(SET_HITS).empty());
    EXPECT_EQ(config().text(CFG_VIEWER_NAME, 8), "List");
}

TEST_F(HotKeysRun, ClockAndScreensOverTheErrorBox) {
    // ZAV_CLOCK of the fixture: 4 March 2026, 10:20:30.
    RunResult r = at_error_box("<A-t><A-a>x<A-h>x<Enter>");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.screens.find(std::string(64, ' ') + "04-Mar-26 10:20"), std::string::npos) << r.screens;
    EXPECT_NE(r.screens.find("a tool suite for C programmers"), std::string::npos);
    EXPECT_NE(r.screens.find("help on the current screen"), std::string::npos);
}

TEST_F(HotKeysRun, DosShellRunsTheInterpreterWithThePromptOfTheSuite) {
    // A stand-in interpreter that writes down its PROMPT and arguments.
    write("FAKESH", "#!/bin/sh\necho \"$PROMPT|$*\" > " + (root_ / "ran.txt").string() + "\n");
    fs::permissions(root_ / "FAKESH", fs::perms::owner_all);
    setvar("COMSPEC", "C:\\FAKESH");
    // The prompt file the build puts into the suite directory.
    std::string prompt = "@D:\\SUITE\\PROMPT.ANS";
    std::vector<uint8_t> field(prompt.begin(), prompt.end());
    field.push_back(0);
    patch_config(CFG_SHELL_PROMPT, field);
    RunResult r = at_error_box("<A-d><Enter>");
    EXPECT_EQ(r.status, 1) << r.err;
    std::string first_line = slurp(fs::path(ZAV_SUITE_DIR) / "PROMPT.ANS");
    first_line = first_line.substr(0, first_line.find('\n'));
    EXPECT_EQ(slurp(root_ / "ran.txt"), first_line + "|/c C:\\FAKESH\n");
}

TEST_F(HotKeysRun, AnErrorBoxOverTheErrorBoxGivesItBack) {
    // Alt+D with a prompt file that is missing: its error box stands over
    // the job's, which comes back and still takes its key.
    patch_config(CFG_SHELL_PROMPT, {'@', 'N', 'O', 'N', 'E', 0});
    RunResult r = at_error_box("<A-d><Enter>x<Enter>");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.screens.find("Can't open NONE"), std::string::npos) << r.screens;
    EXPECT_NE(r.screens.rfind("Invalid identifier [.a]"), std::string::npos);
    EXPECT_GT(r.screens.rfind("Invalid identifier [.a]"), r.screens.find("Can't open NONE"));
}

TEST_F(HotKeysRun, DosShellWithoutInterpreterSaysSo) {
    // No COMSPEC and no COMMAND.COM along PATH: the message waits for a key.
    patch_config(CFG_SHELL_PROMPT, {'$', 'p', '$', 'g', 0});
    RunResult r = at_error_box("<A-d>x<Enter>");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.screens.find("Can't locate command interpreter.  Press any key when ready."),
              std::string::npos)
        << r.screens;
}

TEST_F(HotKeysRun, ViewPromptOfAltF3HasItsHelp) {
    RunResult r = at_error_box("<A-F3><F1><Esc><Esc><Enter>");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.screens.find("Help: View or Edit a File"), std::string::npos) << r.screens;
}

}  // namespace
