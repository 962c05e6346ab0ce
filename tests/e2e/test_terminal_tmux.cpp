// The terminal console in a real terminal: zavdemo runs in a detached tmux
// session on a private server; the test reads the pane back, types keys
// through tmux and checks what the program shows and that the terminal is
// given back as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs a program with arguments (no shell) and returns its standard output.
std::string run(const std::vector<std::string>& args, int* status = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (status) *status = st;
    return out;
}

bool have_tmux() {
    int st = 0;
    run({"sh", "-c", "command -v tmux >/dev/null"}, &st);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return lines;
}

// The UTF-8 character at a column of a line ("" past its end).
std::string char_at(const std::string& line, int col) {
    size_t i = 0;
    for (int c = 0; i < line.size(); ++c) {
        size_t len = 1;
        unsigned char b = static_cast<unsigned char>(line[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        if (c == col) return line.substr(i, len);
        i += len;
    }
    return "";
}

std::string text_at(const std::string& line, int col, size_t count) {
    std::string out;
    for (size_t k = 0; k < count; ++k) out += char_at(line, col + static_cast<int>(k));
    return out;
}

class TmuxTerminal : public ::testing::Test {
protected:
    std::string socket_ = "zav-e2e-" + std::to_string(getpid());
    std::string demo_ = std::string(ZAV_SUITE_DIR) + "/zavdemo";

    void SetUp() override {
        if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override { tmux({"kill-server"}); }

    std::string tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
        return run(args);
    }
    // Starts `command` in a session of the given size. The shell stays to
    // show how the program ended and how the terminal was left.
    void start(const std::string& command, int cols, int rows) {
        std::string script = command +
                             "; echo \"demo ended $?\"; stty -a | tr ' ' '\\n' | grep -x -- "
                             "'-\\?icanon'; echo done; sleep 120";
        tmux({"new-session", "-d", "-s", "t", "-x", std::to_string(cols), "-y",
              std::to_string(rows), "sh", "-c", script});
    }
    std::string pane() { return tmux({"capture-pane", "-p", "-t", "t"}); }
    // Polls the pane until `text` shows (20 s at most); returns the pane.
    std::string wait_for(const std::string& text) {
        std::string shown;
        for (int i = 0; i < 400; ++i) {
            shown = pane();
            if (shown.find(text) != std::string::npos) return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "\"" << text << "\" never showed; the pane was:\n" << shown;
        return shown;
    }
    void keys(const std::string& key) { tmux({"send-keys", "-t", "t", key}); }
    // "1" when the pane shows its cursor, "0" when hidden.
    std::string cursor_flag() {
        std::string flag = tmux({"display-message", "-p", "-t", "t", "#{cursor_flag}"});
        while (!flag.empty() && flag.back() == '\n') flag.pop_back();
        return flag;
    }
};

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
