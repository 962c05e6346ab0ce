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

}  // namespace
