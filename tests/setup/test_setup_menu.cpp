// The set-up menu of srcdoc and its forms over the configuration record.
#include "screen/message_line.h"
#include "setup/setup_menu.h"
#include "tests/docjobs/srcdoc_fixture.h"

namespace {

// The default viewer and editor are programs along PATH.
class SetupMenu : public SrcdocRun {
protected:
    void SetUp() override {
        SrcdocRun::SetUp();
        write("bin/list.com", "");
        write("bin/b.exe", "");
        more_env_ = {{"PATH", "C:\\BIN"}};
    }
};

// The snapshots of a screen log, one text each.
std::vector<std::string> snapshots(const std::string& log) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = log.find("--- screen ", at)) != std::string::npos) {
        size_t next = log.find("--- screen ", at + 1);
        out.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next == std::string::npos ? log.size() : next;
    }
    return out;
}

TEST_F(SetupMenu, DescribesTheItemUnderTheCursorAndEscEndsWithZero) {
    SuiteRun r = srcdoc("", {}, "<Up><Up><Esc>");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> shots = snapshots(r.screens);
    ASSERT_GE(shots.size(), 3u) << r.screens;
    EXPECT_NE(shots[0].find("Set up miscellaneous user options"), std::string::npos) << shots[0];
    EXPECT_NE(shots[1].find("Set up logical drive scenarios"), std::string::npos) << shots[1];
    EXPECT_NE(shots[2].find("Set up editor/viewer for search/analysis modules"), std::string::npos) << shots[2];
}

TEST_F(SetupMenu, EscInAFormDropsItsEditsAndAcceptingKeepsThem) {
    // The menu starts at item 3 every time; item 0 is two rows up. A form is
    // accepted by leaving its last field.
    SuiteRun r = srcdoc("", {}, "<Up><Up><Enter>More<Tab>more.exe<Esc><Up><Up><Enter>Less<Tab><Tab><Tab><Tab><Esc>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_EQ(config_text(CFG_VIEWER_NAME, 8), "Less");
    EXPECT_EQ(config_text(CFG_VIEWER_TEMPLATE, 60), "list.com %s /#%ld");

    r = srcdoc("", {}, "<Up><Enter>CDX<Tab>Q<Esc><Esc>");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(config_text(CFG_DRIVE_SCENARIOS, 50), "C");
    r = srcdoc("", {}, "<Up><Enter>CDX<Tab>Q<Tab><Tab><Tab><Tab><Tab><Esc>");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(config_text(CFG_DRIVE_SCENARIOS, 50), "CDX");
    EXPECT_EQ(config_text(CFG_DRIVE_SCENARIOS + 50, 50), "Q");
}

TEST_F(SetupMenu, AViewerThatIsNotFoundKeepsTheCursor) {
    // Leaving the template field with a program nowhere on PATH keeps the
    // cursor there; Esc then drops the form.
    SuiteRun r = srcdoc("", {}, "<Up><Up><Enter><Tab>nosuch %s<Tab><Tab><Tab><Esc><Esc>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_NE(r.screens.find("Viewer program not found.  Please check your path."), std::string::npos) << r.screens;
    EXPECT_EQ(config_text(CFG_VIEWER_TEMPLATE, 60), "list.com %s /#%ld");
    r = srcdoc("", {}, "<Up><Up><Enter><Tab>b.exe %s<Tab><Tab><Tab><Esc>");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(config_text(CFG_VIEWER_TEMPLATE, 60), "b.exe %s");
}

TEST_F(SetupMenu, HashDTakesTheCommandLinePrompt) {
    set_config_text(CFG_COMMAND_PROMPT, 128, "$P$G");
    SuiteRun r = srcdoc("", {}, "<Enter><Tab><Tab>#dx<S-Tab><Tab><Tab><Esc>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_EQ(config_text(CFG_SHELL_PROMPT, 128), "$P$G");
    EXPECT_NE(r.screens.find("Defaulted to command line PROMPT"), std::string::npos) << r.screens;
    EXPECT_NE(r.screens.find("--- beep 900 50\n--- beep 700 50"), std::string::npos);

    // Any other text stays as typed.
    r = srcdoc("", {}, "<Enter><Tab><Tab>@MY.ANS<Tab><Esc>");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(config_text(CFG_SHELL_PROMPT, 128), "@MY.ANS");
}

TEST(PromptCheck, OnlyATextBeginningWithHashDIsReplaced) {
    uint8_t record[3296] = {};
    memcpy(record + CFG_COMMAND_PROMPT, "cmd>", 4);
    const std::pair<const char*, const char*> cases[] = {
        {"#D", "cmd>"}, {"#d and more", "cmd>"}, {"#", "#"}, {" #D", " #D"}, {"D#", "D#"}};
    for (auto [typed, kept] : cases) {
        char text[128] = {};
        strcpy(text, typed);
        pending_info = "";
        EXPECT_EQ(check_prompt_field(text, record, sizeof text), 1);
        EXPECT_STREQ(text, kept) << typed;
    }
}

}  // namespace
