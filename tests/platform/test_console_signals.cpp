// Noted signals: one event that arrives twice (directly and passed on by
// the parent) is one signal; a real second signal ends the program at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console_signals.h"

namespace {

enum { STILL_NOTED = 3, NOT_NOTED = 4 };

// Forks a child that installs the handlers and raises SIGTERM itself (a
// sender other than its parent), then lets the parent send `from_parent`
// more SIGTERMs. Returns the child's exit status: STILL_NOTED when it lived
// on with the signal noted, 128 + SIGTERM when a signal ended it at once.
int run_child(int from_parent) {
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        console_signals_install();
        raise(SIGTERM);
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(2);
        // The handlers do not restart a read: go on after each signal.
        ssize_t n;
        while ((n = read(go[0], &c, 1)) < 0 && errno == EINTR) {
        }
        if (n != 1) _exit(2);
        _exit(console_signal_pending() == SIGTERM ? STILL_NOTED : NOT_NOTED);
    }
    char c = 0;
    if (read(ready[0], &c, 1) != 1) return -1;
    for (int i = 0; i < from_parent; ++i) {
        kill(pid, SIGTERM);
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
}

}  // namespace
