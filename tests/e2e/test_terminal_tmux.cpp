// The terminal console in a real terminal: zavdemo and the modules run in
// tmux; the tests check what the program shows and that the terminal is
// given back as it was.
#include <csignal>

#include "tests/e2e/tmux_fixture.h"

namespace {

using namespace tmux_test;

TEST_F(TmuxTerminal, DrawsTheDemoAndEchoesKeys) {
    start("ZAV_CONSOLE=terminal " + demo_, 90, 28);
    std::vector<std::string> rows = split_lines(wait_for("Press keys; Esc ends."));
    ASSERT_GE(rows.size(), 25u);
    // The double frame, its title, the single inner box and the texts.
    EXPECT_EQ(char_at(rows[1], 4), "\u2554");
    EXPECT_EQ(char_at(rows[1], 75), "\u2557");
    EXPECT_EQ(char_at(rows[22], 4), "\u255A");
    EXPECT_EQ(char_at(rows[22], 75), "\u255D");
    EXPECT_EQ(char_at(rows[10], 4), "\u2551");
    EXPECT_EQ(char_at(rows[1], 30), "\u2550");
    EXPECT_EQ(text_at(rows[1], 31, 18), " ZAV console demo ");
    EXPECT_EQ(char_at(rows[3], 8), "\u250C");
    EXPECT_EQ(char_at(rows[6], 71), "\u2518");
    EXPECT_EQ(char_at(rows[4], 8), "\u2502");
    EXPECT_EQ(char_at(rows[3], 40), "\u2500");
    EXPECT_EQ(text_at(rows[4], 10, 21), "Press keys; Esc ends.");
    EXPECT_EQ(text_at(rows[5], 17, 4), "\u2591\u2592\u2593\u2588");
    EXPECT_EQ(text_at(rows[24], 1, 7), "zavdemo");
    EXPECT_EQ(cursor_flag(), "0");                     // the demo hides the cursor

    struct Key {
        const char* tmux_name;
        const char* echo;
    };
    const Key sent[] = {
        {"F1", "key 3B00 F1"},      {"F10", "key 4400 F10"},     {"M-x", "key 2D00 A-x"},
        {"BTab", "key 0F00 S-Tab"}, {"Up", "key 4800 Up"},       {"Down", "key 5000 Down"},
        {"Left", "key 4B00 Left"},  {"Right", "key 4D00 Right"}, {"C-Left", "key 7300 C-Left"},
        {"q", "key 1071 'q'"},      {"Enter", "key 1C0D Enter"},
    };
    int row = 8;
    for (const Key& k : sent) {
        keys(k.tmux_name);
        rows = split_lines(wait_for(k.echo));
        ASSERT_GT(rows.size(), static_cast<size_t>(row));
        EXPECT_EQ(text_at(rows[row], 8, std::string(k.echo).size()), k.echo) << k.tmux_name;
        ++row;
    }
    keys("Escape");
    std::string after = wait_for("done");
    // Back on the main screen, in cooked mode, with the exit status 0.
    EXPECT_NE(after.find("demo ended 0"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
    EXPECT_EQ(after.find("\u2554"), std::string::npos) << after;
    EXPECT_EQ(cursor_flag(), "1");
}

TEST_F(TmuxTerminal, EveryHotKeyArrivesAsItsKeyWord) {
    // The suite's hot keys as tmux sends them (Ctrl+M is Enter in a terminal
    // that does not report modified keys).
    start("ZAV_CONSOLE=terminal " + demo_, 80, 25);
    wait_for("Press keys; Esc ends.");
    struct Key {
        const char* tmux_name;
        const char* echo;
    };
    const Key sent[] = {
        {"M-s", "key 1F00 A-s"},  {"M-f", "key 2100 A-f"},  {"M-r", "key 1300 A-r"},
        {"M-t", "key 1400 A-t"},  {"M-d", "key 2000 A-d"},  {"M-a", "key 1E00 A-a"},
        {"M-h", "key 2300 A-h"},  {"M-F3", "key 6A00 A-F3"}, {"M-F4", "key 6B00 A-F4"},
        {"M-c", "key 2E00 A-c"},  {"M-x", "key 2D00 A-x"},  {"M-m", "key 3200 A-m"},
        {"C-Left", "key 7300 C-Left"}, {"C-Right", "key 7400 C-Right"}, {"F1", "key 3B00 F1"},
    };
    for (const Key& k : sent) {
        keys(k.tmux_name);
        wait_for(k.echo);
    }
    keys("Escape");
    EXPECT_NE(wait_for("done").find("demo ended 0"), std::string::npos);
}

// srcdoc's screens in a real terminal: F1 shows the help topic of every
// screen that waits for keys, Esc goes back, and Alt+X leaves with 9.
TEST_F(TmuxTerminal, HelpFromEveryModuleScreenAndAltXLeaves) {
    std::string suite = ZAV_SUITE_DIR;
    if (access((suite + "/srcdoc").c_str(), X_OK) != 0) GTEST_SKIP() << "srcdoc is not built";
    std::string data = std::string(ZAV_BINARY_DIR) + "/" + socket_ + "-data";
    int st = 0;
    run({"sh", "-c", "rm -rf '" + data + "' && ZAV_DATA='" + data + "' '" + suite +
                         "/zav' init >/dev/null 2>&1 && cp '" + suite + "/ZAV.SCN' '" + data + "/'"},
        &st);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    std::string env = "ZAV_CONSOLE=terminal ZAV_DRIVES='C:" + data + ";D:" + suite +
                      "' DBPATH='C:\\' ";
    struct Step {
        const char* keys;      // tmux key names, blank-separated
        const char* shows;     // what the pane shows after them
    };
    struct Job {
        const char* marker;
        const char* first;     // the job's screen
        std::vector<Step> steps;
    };
    const Job jobs[] = {
        {"*SETUP*", "Set-up",
         {{"F1", "Help: Set-up Menu"}, {"Escape v", "Viewer"}, {"F1", "Help: Viewer and Editor"},
          {"Escape Escape d", "scenario"}, {"F1", "Help: Drive Scenarios"},
          {"Escape Escape m", "Miscellaneous"}, {"F1", "Help: Other Options"},
          {"Escape Escape M-F3", "Enter starts the program"}, {"F1", "Help: View or Edit a File"},
          {"F1", "Help: Help on Help"}, {"F10 Escape", "Enter chooses"}}},
        {"*DRIVES*", "F3 file counts", {{"F1", "Help: Drive Display"}, {"Escape", "F3 file counts"}}},
        {"*SETFTIME*", "sets the files", {{"F1", "Help: File Date and Time"}, {"Escape", "sets the files"}}},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.marker);
        start(env + suite + "/srcdoc '*ZAV*' '" + job.marker + "'", 80, 25);
        wait_for(job.first);
        for (const Step& step : job.steps) {
            std::string names = step.keys;
            for (size_t at = 0; at < names.size();) {
                size_t end = names.find(' ', at);
                if (end == std::string::npos) end = names.size();
                keys(names.substr(at, end - at));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                at = end + 1;
            }
            wait_for(step.shows);
        }
        keys("M-x");
        EXPECT_NE(wait_for("done").find("demo ended 9"), std::string::npos);
        // The next job gets a session of its own once this one is gone.
        tmux({"kill-session", "-t", "t"});
        for (int i = 0; i < 100; ++i) {
            int gone = 0;
            std::vector<std::string> has = {"tmux", "-L", socket_, "has-session", "-t", "t"};
            run(has, &gone);
            if (!WIFEXITED(gone) || WEXITSTATUS(gone) != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    run({"rm", "-rf", data});
}

TEST_F(TmuxTerminal, SmallTerminalIsRefusedBeforeDrawing) {
    start("ZAV_CONSOLE=terminal " + demo_ + " 2>&1", 70, 20);
    std::string after = wait_for("done");
    EXPECT_NE(after.find("at least 80 columns"), std::string::npos) << after;
    EXPECT_NE(after.find("demo ended 1"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
}

TEST_F(TmuxTerminal, SignalRestoresTheTerminal) {
    // The inner shell writes its pid and becomes the demo.
    std::string pid_file = std::string(ZAV_BINARY_DIR) + "/" + socket_ + ".pid";
    std::remove(pid_file.c_str());
    start("sh -c 'echo $$ >" + pid_file + "; exec env ZAV_CONSOLE=terminal " + demo_ + "'", 80, 25);
    wait_for("Press keys; Esc ends.");
    std::string pid = run({"cat", pid_file});
    std::remove(pid_file.c_str());
    ASSERT_GT(std::atoi(pid.c_str()), 0);
    kill(std::atoi(pid.c_str()), SIGTERM);
    std::string after = wait_for("done");
    EXPECT_NE(after.find("demo ended 143"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
    EXPECT_EQ(after.find("\u2554"), std::string::npos) << after;
}

}  // namespace

namespace {

TEST_F(TmuxTerminal, AFatalMessageStaysAfterTheTerminalIsRestored) {
    // srcfind finds a screen file it cannot use in its working directory:
    // the message comes after the program has left the alternate screen.
    std::string dir = std::string(ZAV_BINARY_DIR) + "/" + socket_ + ".dir";
    run({"mkdir", "-p", dir});
    run({"sh", "-c", "printf 'not a screen file' > " + dir + "/ZAV.SCN"});
    start("cd " + dir + " && ZAV_CONSOLE=terminal ZAV_DRIVES=C:/ " + std::string(ZAV_SUITE_DIR) +
              "/srcfind '*ZAV*' '*GIP*' x a.c",
          80, 25);
    std::string after = wait_for("done");
    run({"rm", "-rf", dir});
    EXPECT_NE(after.find("File ID invalid: ZAV.SCN"), std::string::npos) << after;
    EXPECT_NE(after.find("demo ended 4"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
}

}  // namespace
