// The hot-key filter and the help viewer over the suite's own screen file
// and database: what each key does to the sets, the screen, the pending
// messages and the state of the key read; help navigation.
#include "shell/hot_keys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/data_file.h"
#include "platform/console.h"
#include "platform/dos_clock.h"
#include "platform/video.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/message_line.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "shell/help_viewer.h"
#include "shell/suite_files.h"
#include "shell_fixture.h"

namespace {

class HotKeys : public ShellScratch {
protected:
    fs::path log_;

    void SetUp() override {
        ShellScratch::SetUp();
        open_database();
        reset_suite_data();
        log_ = root_ / "screen.log";
        console_use_script("");
        console_set_screen_log(log_.c_str(), false);
        toolkit_init();
        ASSERT_EQ(screen_file_open("D:\\SUITE\\ZAV.SCN"), 0);
        hot_keys_install();
        pending_error = "";
        pending_info = "";
        fkey_index = 0;
        escape_flag = 0;
    }

    void TearDown() override {
        set_key_filter(nullptr);
        set_help_hook(nullptr);
        screen_unload_all();
        screen_file_close();
        console_set_screen_log(nullptr, false);
        ShellScratch::TearDown();
    }

    static void add_record(int set) {
        ASSERT_NE(set_open(set), nullptr);
        rec_clear(set);
        ASSERT_EQ(rec_add(set), 1);
        set_close(set);
    }

    // The screens the log holds, 25 rows each.
    std::vector<std::vector<std::string>> frames() const {
        std::vector<std::vector<std::string>> out;
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("--- screen", 0) == 0) out.emplace_back();
            else if (!out.empty() && line.rfind("--- ", 0) != 0) out.back().push_back(line);
        }
        return out;
    }
    static bool shows(const std::vector<std::string>& frame, const std::string& text) {
        for (const std::string& row : frame)
            if (row.find(text) != std::string::npos) return true;
        return false;
    }
    // The help topic a frame shows, by its title; "" for none.
    static std::string topic_of(const std::vector<std::string>& frame) {
        // Screen 3 stands over the help on help: looked for first.
        for (const char* title : {"You are reading the help on help", "Help: Contents",
                                  "Help: Hot Keys", "Help: Help on Help"})
            if (shows(frame, title)) return title;
        return "";
    }
    static std::string cells_text(int row, int col, int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += char(video_memory()[(row * 80 + col + i) * 2]);
        return s;
    }
};

TEST_F(HotKeys, ViewSwitchesPrepareTheSetsAndSetTheirNumber) {
    struct Case {
        const char* name;
        uint16_t raw;
        int open;            // the view the key is pressed in
        int filled;          // a set given a record first, or -1
        int fkey;
        const char* error;
        const char* info;
        std::vector<int> open_after;
    } cases[] = {
        {"Alt+R in the replace view", 0x1300, SET_REPLACE_HITS, -1, 0,
         "ALT-R is only available from another output screen", "", {SET_REPLACE_HITS}},
        {"Alt+S, no search hits", 0x1F00, SET_FUNCTIONS, -1, 0, "", "No search analysis available",
         {SET_HITS}},
        {"Alt+S", 0x1F00, SET_FUNCTIONS, SET_HITS, FKEY_VIEW_SEARCH, "", "", {SET_HITS}},
        {"Alt+F, no analysis", 0x2100, SET_HITS, -1, 0, "No function analysis available", "",
         {SET_HITS}},
        {"Alt+F", 0x2100, SET_REPLACE_HITS, SET_FUNCTIONS, FKEY_VIEW_FUNCTIONS, "", "", {}},
        {"Alt+R", 0x1300, SET_HITS, SET_REPLACE_HITS, FKEY_VIEW_REPLACE, "", "", {SET_REPLACE_HITS}},
        {"Alt+R, no hits", 0x1300, SET_FUNCTIONS, -1, 0, "", "No search & replace analysis available",
         {SET_REPLACE_HITS}},
    };
    const int views[] = {SET_HITS, SET_FUNCTIONS, SET_REPLACE_HITS};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int s : views) empty_set(s);
        if (c.filled >= 0) add_record(c.filled);
        ASSERT_NE(set_open(c.open), nullptr);
        pending_error = "";
        pending_info = "";
        fkey_index = 0;
        EXPECT_EQ(hot_key_filter(c.raw), c.raw);  // passed on
        EXPECT_EQ(fkey_index, c.fkey);
        EXPECT_STREQ(pending_error, c.error);
        EXPECT_STREQ(pending_info, c.info);
        for (int s : views) {
            bool want = std::find(c.open_after.begin(), c.open_after.end(), s) != c.open_after.end();
            EXPECT_EQ(set_is_open(s), want ? 1 : 0) << "set " << s;
            while (set_is_open(s)) set_close(s);
        }
    }
}

TEST_F(HotKeys, TheClockShowsDateAndTimeInTheMessageColour) {
    setenv("ZAV_CLOCK", "2026-03-04 09:05:59", 1);
    std::string err;
    ASSERT_TRUE(clock_init(&err)) << err;
    EXPECT_EQ(hot_key_filter(0x1400), 0);
    EXPECT_EQ(cells_text(0, 64, 16), "04-Mar-26 09:05 ");
    for (int col = 64; col < 79; ++col)
        EXPECT_EQ(video_memory()[col * 2 + 1], colours_standard[SLOT_MESSAGE]) << col;
    unsetenv("ZAV_CLOCK");
    ASSERT_TRUE(clock_init(&err)) << err;
}

TEST_F(HotKeys, AboutAndKeyOverviewStayUntilAKeyAndLeaveNoTrace) {
    std::vector<uint8_t> before(video_memory(), video_memory() + VIDEO_BYTES);
    console_use_script("<A-a><Esc>x<A-h><Enter>y");
    // The key that closed each screen is consumed with it: the read goes
    // on to the next key and knows nothing of that Esc.
    EXPECT_EQ(key_wait(FKEY_MASK_NONE, 0), 'x');
    EXPECT_EQ(escape_flag, 0);
    EXPECT_EQ(key_wait(FKEY_MASK_NONE, 0), 'y');
    EXPECT_EQ(screen_find(SCREEN_ABOUT), nullptr);
    EXPECT_EQ(screen_find(SCREEN_KEY_OVERVIEW), nullptr);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), video_memory()));
    bool about = false, overview = false;
    for (const auto& f : frames()) {
        about = about || shows(f, "a tool suite for C programmers");
        overview = overview || shows(f, "help on the current screen");
    }
    EXPECT_TRUE(about);
    EXPECT_TRUE(overview);
}

TEST_F(HotKeys, AKeyPressedAtItsOwnScreenClosesIt) {
    // Alt+A at the about box, Alt+F3 at the edit prompt (the same screen
    // 47): each goes to the screen that waits instead of opening it again.
    console_use_script("<A-a><A-a>x<A-F4><A-F3><Esc>y");
    EXPECT_EQ(key_wait(FKEY_MASK_NONE, 0), 'x');
    EXPECT_EQ(screen_find(SCREEN_ABOUT), nullptr);
    EXPECT_EQ(key_wait(FKEY_MASK_NONE, 0), 'y');
    EXPECT_EQ(screen_find(47), nullptr);
}

TEST_F(HotKeys, CtrlKeysEndMenusWithTheirNumbers) {
    struct Case {
        const char* script;
        int code;
        int fkey;
    } cases[] = {
        {"<C-Left>", KEY_CTRL_LEFT, FKEY_CTRL_LEFT},
        {"<C-Right>", KEY_CTRL_RIGHT, FKEY_CTRL_RIGHT},
        {"<C-m>", KEY_NONE, FKEY_CTRL_M},
        {"<Enter>", KEY_ENTER, 0},
    };
    for (const Case& c : cases) {
        console_use_script(c.script);
        EXPECT_EQ(key_wait(FKEY_MASK_NONE, 0), c.code) << c.script;
        EXPECT_EQ(fkey_index, c.fkey) << c.script;
    }
}

TEST_F(HotKeys, ResetQuestionLeftWithEscKeepsTheData) {
    add_record(SET_HITS);
    console_use_script("<A-c><Esc>z");
    EXPECT_EQ(key_wait(FKEY_MASK_NONE, 0), 'z');
    EXPECT_EQ(escape_flag, 0);
    ASSERT_NE(set_open(SET_HITS), nullptr);
    EXPECT_EQ(set_record_count(SET_HITS), 1u);
    set_close(SET_HITS);
    bool asked = false;
    for (const auto& f : frames()) asked = asked || shows(f, "Reset");
    EXPECT_TRUE(asked);
}

TEST_F(HotKeys, HelpWalksTopicsAndBack) {
    std::vector<uint8_t> before(video_memory(), video_memory() + VIDEO_BYTES);
    cursor_normal();
    cursor_goto(7, 9);
    // Contents, k: Hot keys, Esc: back to Contents, F1: Help on help, F1
    // there: screen 3 until a key, F10: out.
    console_use_script("k<Esc><F1><F1>x<F10>");
    help_viewer(70);
    std::vector<std::string> seen;
    for (const auto& f : frames()) seen.push_back(topic_of(f));
    EXPECT_EQ(seen, (std::vector<std::string>{"Help: Contents", "Help: Hot Keys", "Help: Contents",
                                              "Help: Help on Help", "You are reading the help on help",
                                              "Help: Help on Help"}));
    // The screen and the cursor are as they were; the topics are unloaded.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), video_memory()));
    CursorInfo cur;
    cursor_get(&cur);
    EXPECT_EQ(cur.row, 7);
    EXPECT_EQ(cur.col, 9);
    EXPECT_EQ(cursor_state(), 0);
    EXPECT_EQ(screen_find(70), nullptr);

    // Esc on the first topic leaves at once.
    console_use_script("<Esc>");
    help_viewer(71);
}

TEST_F(HotKeys, HelpHistoryKeepsTheLatestTopicsBeyondItsRoom) {
    // 120 topics chosen (Contents and Help on help in turn), then Esc walks
    // back through the 99 most recent: 98 steps back, the 99th Esc leaves
    // (a history that kept more would wait for keys the script lacks).
    std::string script;
    for (int i = 0; i < 60; ++i) script += "hc";
    for (int i = 0; i < HELP_HISTORY_SIZE; ++i) script += "<Esc>";
    console_use_script(script.c_str());
    help_viewer(70);
    EXPECT_EQ(frames().size(), size_t(1 + 120 + HELP_HISTORY_SIZE - 1));
}

TEST_F(HotKeys, F1InAMenuWithAHelpContextOpensItsTopic) {
    // The set-up menu (screen 23) has the help context 72.
    console_use_script("<F1><F10><Esc>");
    menu_run(23, 0, MENU_OPEN | MENU_CLOSE);
    std::vector<std::vector<std::string>> f = frames();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_TRUE(shows(f[1], "Help: Set-up"));
    EXPECT_FALSE(shows(f[2], "Help: Set-up"));
}

}  // namespace
