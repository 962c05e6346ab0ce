// A real terminal for end-to-end tests: the program runs in a detached
// tmux session on a private server; the test reads the pane back, types
// keys through tmux, and may record every byte the program writes to the
// terminal.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/program_call.h"

namespace tmux_test {

// Runs a program with arguments (a name is looked for along PATH) and
// returns its standard output; its exit status into *status (-1 when a
// signal ended it).
inline std::string run(const std::vector<std::string>& args, int* status = nullptr) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    pid_t pid = program_start({.argv = args, .out_fd = fds[1]});
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int st = program_wait(pid);
    if (status) *status = st;
    return out;
}

inline bool have_tmux() {
    int st = 0;
    run({"sh", "-c", "command -v tmux >/dev/null"}, &st);
    return st == 0;
}

inline std::vector<std::string> split_lines(const std::string& text) {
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
inline std::string char_at(const std::string& line, int col) {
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

inline std::string text_at(const std::string& line, int col, size_t count) {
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
    // As start, with every byte the session's terminal receives appended
    // to `log` from before the command begins.
    void start_recorded(const std::string& command, int cols, int rows, const std::string& log) {
        std::string go = log + ".go";
        std::remove(go.c_str());
        start("while [ ! -e '" + go + "' ]; do sleep 0.05; done; " + command, cols, rows);
        tmux({"pipe-pane", "-o", "-t", "t", "cat >> '" + log + "'"});
        run({"touch", go});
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

}  // namespace tmux_test
