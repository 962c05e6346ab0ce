// Host processes: argument vector and environment passed exactly, exit
// status and signal end, working directory and redirections, descriptors,
// start failures, signals passed on while waiting.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

#include "platform/dos_exec.h"
#include "platform/process.h"
#include "tests/platform/test_dos_scratch.h"
#include "tests/support/scratch_dir.h"

namespace {

// The last "sh" becomes $0 of the script, so whatever a test appends to argv arrives as $1 and
// onwards, and "$@" covers just those. PATH has to be given because the child receives only the
// environment listed here.
ProcessSpec shell(const std::string& script) {
    ProcessSpec spec;
    spec.argv = {"/bin/sh", "-c", script, "sh"};
    spec.env = {"PATH=/usr/bin:/bin"};
    return spec;
}

TEST(Process, ArgumentsAndEnvironmentArriveExactly) {
    DosScratch s;
    ProcessSpec spec = shell("printf '%s|' \"$@\" > out; printf '%s %s' \"$ONLY\" \"${ZAV_PARENT_ONLY-unset}\" >> out");
    // Each argument would change if a shell read it again: the blank would split, and "$(touch
    // pwned)" would create a file. The script prints '|' after each one, so the empty last
    // argument still shows, as the second bar of "||".
    spec.argv.insert(spec.argv.end(), {"a b", "$(touch pwned)", "-x", "\"q\"", ""});
    spec.env.push_back("ONLY=set");
    spec.dir = s.root;
    // Set in the test's own process but not in spec.env, so the child printing "unset" shows that
    // nothing is inherited.
    setenv("ZAV_PARENT_ONLY", "1", 1);
    ProcessEnd end;
    ASSERT_EQ(process_run(spec, &end), 0);
    unsetenv("ZAV_PARENT_ONLY");
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(slurp(s.path("out")), "a b|$(touch pwned)|-x|\"q\"||set unset");
    EXPECT_NE(access(s.path("pwned").c_str(), F_OK), 0);
}

TEST(Process, ReportsExitStatusAndSignalEnd) {
    ProcessEnd end;
    ASSERT_EQ(process_run(shell("exit 42"), &end), 0);
    EXPECT_EQ(end.status, 42);
    EXPECT_EQ(end.signal, 0);
    // "$$" is the shell's own process id, so the child ends by signal 9 and the status becomes 128
    // + 9 = 137.
    ASSERT_EQ(process_run(shell("kill -KILL $$"), &end), 0);
    EXPECT_EQ(end.signal, SIGKILL);
    EXPECT_EQ(end.status, 128 + SIGKILL);
}

TEST(Process, RedirectsAndClosesOurDescriptors) {
    DosScratch s;
    s.file("in.txt", "from the file\n");
    int ours = open(s.path("in.txt").c_str(), O_RDONLY);   // not close-on-exec
    ASSERT_GE(ours, 3);
    // This one is close-on-exec, so it reaches the child only because keep_fd names it. The pair
    // checks both directions: an ordinary open descriptor is closed, a chosen one is kept.
    int kept = open(s.path("in.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ProcessSpec spec = shell("cat; [ -e /proc/self/fd/" + std::to_string(ours) + " ] && echo leaked; [ -e /proc/self/fd/" +
                             std::to_string(kept) + " ] && echo kept; true");
    spec.stdin_path = s.path("in.txt");
    spec.stdout_path = s.path("out.txt");
    spec.keep_fd = kept;
    ProcessEnd end;
    ASSERT_EQ(process_run(spec, &end), 0);
    EXPECT_EQ(slurp(s.path("out.txt")), "from the file\nkept\n");
    // The same spec is run again, so the input file is read from its start once more and the
    // output now holds the text twice. Without append_stdout the second run would have to leave
    // only one copy.
    spec.append_stdout = true;
    ASSERT_EQ(process_run(spec, &end), 0);
    EXPECT_EQ(slurp(s.path("out.txt")), "from the file\nkept\nfrom the file\nkept\n");
    close(ours);
    close(kept);
}

TEST(Process, StartFailuresGiveTheErrno) {
    DosScratch s;
    s.file("plain.txt", "not a program", 0644);
    s.file("noexec", "#!/bin/sh\n", 0644);
    ProcessEnd end;
    ProcessSpec spec;
    spec.argv = {s.path("missing")};
    // A failure to start comes back as the errno from process_run itself, which keeps it apart
    // from a program that ran and ended with a nonzero status.
    EXPECT_EQ(process_run(spec, &end), ENOENT);
    spec.argv = {s.path("noexec")};
    EXPECT_EQ(process_run(spec, &end), EACCES);
    spec = shell("true");
    // /bin/sh itself can be started, so ENOENT here comes from the working directory.
    spec.dir = s.path("no/such/dir");
    EXPECT_EQ(process_run(spec, &end), ENOENT);
    EXPECT_EQ(end.status, 0);
}

TEST(Process, CapturedOutputHoldsBothStreamsInOrderUpToItsLimit) {
    // The line for standard error sits between two for standard output, so the expected text
    // matches only if both streams are gathered in the order written.
    ProcessSpec spec = shell("echo one; echo two >&2; echo three");
    spec.capture_output = true;
    ProcessEnd end;
    ASSERT_EQ(process_run(spec, &end), 0);
    EXPECT_EQ(end.output, "one\ntwo\nthree\n");
    // The child writes 40000 bytes and the result must be exactly PROCESS_OUTPUT_KEPT long. If
    // that limit is raised above 40000, this count has to grow with it.
    spec = shell("head -c 40000 /dev/zero | tr '\\0' x; exit 3");
    spec.capture_output = true;
    ASSERT_EQ(process_run(spec, &end), 0);
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.output, std::string(PROCESS_OUTPUT_KEPT, 'x'));
}

// Without the terminal a DOS program reads NUL, not what waits on our
// standard input, and what it writes comes back instead of reaching the
// screen; with it, it reads our input and writes where we do.
TEST(Process, DosExecWithoutTheTerminalReadsNulAndGathersWhatItWrites) {
    DosScratch s;
    s.map("C:/");
    // The script leaves a different trace for each case: a line read goes to read.txt, while end
    // of input produces a message on standard error with the first argument.
    s.file("prog", "#!/bin/sh\nif read line; then printf '%s' \"$line\" > read.txt; else echo \"nothing for $1\" >&2; fi\n",
           0755);
    // The script writes read.txt by a relative name, so the DOS current directory must be the
    // scratch root for the checks to find it.
    ASSERT_EQ(dos_chdir(dos_from_host(s.root).c_str()), 0);
    int saved = dup(0);
    // Puts a fresh pipe holding one line in place of standard input. The write end is closed at
    // once, so a reader gets "typed" and then end of file instead of waiting for more.
    auto typed = [] {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], "typed\n", 6), 6);
        close(fds[1]);
        dup2(fds[0], 0);
        close(fds[0]);
    };
    DosExecRequest request;
    request.program = dos_from_host(s.path("prog"));
    request.tail = "tail";
    request.terminal = false;
    DosExecEnd end;
    typed();
    ASSERT_EQ(dos_exec(request, &end), 0);
    EXPECT_EQ(end.output, "nothing for tail\n");
    // The pipe did hold a line, so a missing read.txt means that the child never saw it.
    EXPECT_NE(access(s.path("read.txt").c_str(), F_OK), 0);
    request.terminal = true;
    typed();
    ASSERT_EQ(dos_exec(request, &end), 0);
    EXPECT_EQ(end.output, "");
    EXPECT_EQ(slurp(s.path("read.txt")), "typed");
    dup2(saved, 0);
    close(saved);
}

// This is the type the language lets a signal handler store to while other code reads it.
volatile sig_atomic_t g_seen = 0;
void note(int sig) { g_seen = sig; }

TEST(Process, SignalsWhileWaitingGoToTheChildAndOurHandlerComesBack) {
    struct sigaction sa = {}, old = {};
    sa.sa_handler = note;
    sigemptyset(&sa.sa_mask);
    // Our handler must be in place before the run, or there would be nothing to show coming back.
    // The earlier action is kept in old and put back at the end.
    sigaction(SIGTERM, &sa, &old);
    g_seen = 0;
    ProcessEnd end;
    // The child asks for SIGTERM to be sent to us, then waits to be ended by it.
    ASSERT_EQ(process_run(shell("kill -TERM $PPID; exec sleep 30"), &end), 0);
    EXPECT_EQ(end.passed_on, SIGTERM);
    // Because of exec, sleep takes over the shell's process, so the signal passed on ends the
    // child itself and no grandchild is left running.
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(g_seen, 0);          // it was passed on, not handled here
    raise(SIGTERM);
    EXPECT_EQ(g_seen, SIGTERM);    // and our own handler is back
    sigaction(SIGTERM, &old, nullptr);
}

TEST(Process, FindsProgramsAlongAPathList) {
    DosScratch s;
    s.dir("a");
    s.dir("b");
    s.file("a/tool", "x", 0644);
    s.file("b/tool", "#!/bin/sh\n", 0755);
    std::string found;
    // The file in "a" lacks execute permission and the empty entry between the colons gives no
    // match, yet the search goes on to "b".
    EXPECT_EQ(process_find_program("tool", s.path("a") + "::" + s.path("b"), &found), 0);
    EXPECT_EQ(found, s.path("b") + "/tool");
    // With no later match, a file that was found but can't be run gives EACCES; ENOENT is for a
    // name found nowhere.
    EXPECT_EQ(process_find_program("tool", s.path("a"), &found), EACCES);
    EXPECT_EQ(process_find_program("none", s.path("a"), &found), ENOENT);
    // A name with a slash is used as a path, so the empty list doesn't matter.
    EXPECT_EQ(process_find_program(s.path("b/tool"), "", &found), 0);
}

}  // namespace
