// Noted signals: one event that arrives twice (directly and passed on by
// the parent) is one signal; a real second signal ends the program at once.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/console_signals.h"

namespace {

enum { STILL_NOTED = 3, NOT_NOTED = 4 };

// Forks a child that installs the handlers and raises `sig` itself (a
// sender other than its parent), then lets the parent send `from_parent`
// more. Returns the child's exit status: STILL_NOTED when it lived on with
// the signal noted, 128 + sig when a signal ended it at once.
int run_child(int from_parent, int sig = SIGTERM) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        console_signals_install();
        raise(sig);
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(2);
        // The handlers do not restart a read: go on after each signal.
        ssize_t n;
        while ((n = read(go[0], &c, 1)) < 0 && errno == EINTR) {
        }
        if (n != 1) _exit(2);
        _exit(console_signal_pending() == sig ? STILL_NOTED : NOT_NOTED);
    }
    char c = 0;
    if (read(ready[0], &c, 1) != 1) return -1;
    for (int i = 0; i < from_parent; ++i) {
        kill(pid, sig);
        // Let each one be handled before the next is sent.
        usleep(50 * 1000);
    }
    if (write(go[1], &c, 1) != 1) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConsoleSignals, TheSameSignalPassedOnByTheParentIsOneSignal) {
    EXPECT_EQ(run_child(0), STILL_NOTED);
    EXPECT_EQ(run_child(1), STILL_NOTED);
    EXPECT_EQ(run_child(2), 128 + SIGTERM);
    // A hangup comes along several ways when a terminal closes.
    EXPECT_EQ(run_child(3, SIGHUP), STILL_NOTED);
}

// The program of ATerminalThatGoesAwayIsAHangupSeenAsEsc: this test binary
// started afresh on the terminal (a fork would inherit the console that
// tests before it chose in this process), ZAV_TEST_TERMINAL_CHILD naming
// the descriptor that says it is ready. Polls for Esc as a job does.
[[noreturn]] void terminal_child(int ready) {
    setenv("ZAV_CONSOLE", "terminal", 1);
    console_open();
    char c = 1;
    if (write(ready, &c, 1) != 1) _exit(2);
    for (int i = 0; i < 100000; ++i) {
        if (bios_key_peek() == 0x011B) _exit(STILL_NOTED);
        usleep(1000);
    }
    _exit(NOT_NOTED);
}

TEST(ConsoleSignals, ATerminalThatGoesAwayIsAHangupSeenAsEsc) {
    if (const char* ready = std::getenv("ZAV_TEST_TERMINAL_CHILD")) terminal_child(std::atoi(ready));
    // A program on a terminal polls for Esc, as a job does; then the
    // terminal goes away (here without the hangup signal: it is not the
    // controlling terminal, as after the first hangup was taken). It must
    // see Esc and end as it chooses (the database closed), not be ended in
    // the middle of its work.
    int master = -1, slave = -1;
    winsize ws = {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) GTEST_SKIP() << "no pseudo-terminal";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        setsid();
        dup2(slave, 0);
        dup2(slave, 1);
        setenv("ZAV_TEST_TERMINAL_CHILD", std::to_string(ready[1]).c_str(), 1);
        execl("/proc/self/exe", "test_platform", "--gtest_filter=ConsoleSignals.ATerminalThatGoesAwayIsAHangupSeenAsEsc",
              static_cast<char*>(nullptr));
        _exit(2);
    }
    close(slave);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // Take what it drew, then hang up.
    char buf[4096];
    usleep(100 * 1000);
    ssize_t n = read(master, buf, sizeof buf);
    (void)n;
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == STILL_NOTED) << status;
}

}  // namespace
