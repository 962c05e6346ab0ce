// run_child through the real command interpreter of the suite: COPY, host
// programs and their exit codes, the environment given to the child, file
// names no shell interprets, a signal passed on during the run.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <string>

#include "platform/dos_drives.h"
#include "runner/command_text.h"
#include "runner/runner.h"
#include "tests/platform/test_dos_scratch.h"
#include "tests/support/scratch_dir.h"

namespace {

class RunChild : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.map("C:/");
        ASSERT_EQ(dos_chdir(dos_from_host(s.root).c_str()), 0);
        setenv("COMSPEC", dos_from_host(ZAV_SUITE_DIR "/zavsh").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("COMSPEC");
        runner_set_env(nullptr);
    }
    int run(const std::string& command) { return run_child(".", 0, command.c_str()); }
};

TEST_F(RunChild, CopyIsAnInternalCommand) {
    s.file("a.c", "source\n");
    EXPECT_EQ(run("COPY A.C B.C > NUL"), RUNNER_OK);
    EXPECT_EQ(slurp(s.path("B.C")), "source\n");
    EXPECT_EQ(runner_exit_code(), RUNNER_NO_EXIT_CODE);
    EXPECT_EQ(runner_shell_code(), 0);

    // A failed COPY: the child ran; the interpreter's code says it failed,
    // and its message, kept off the screen, comes back for the caller.
    EXPECT_EQ(run("COPY MISSING.C B.C > NUL"), RUNNER_OK);
    EXPECT_EQ(runner_exit_code(), RUNNER_NO_EXIT_CODE);
    EXPECT_EQ(runner_shell_code(), 1);
    EXPECT_STREQ(runner_child_output(), "zavsh: COPY: file not found: MISSING.C");
    EXPECT_EQ(slurp(s.path("B.C")), "source\n");
    // One that worked says nothing; a host program has the terminal and
    // keeps its own output.
    EXPECT_EQ(run("COPY A.C B.C > NUL"), RUNNER_OK);
    EXPECT_STREQ(runner_child_output(), "");
    EXPECT_EQ(run("sh -c \"echo on the screen; exit 1\""), RUNNER_OK);
    EXPECT_STREQ(runner_child_output(), "");
}

TEST_F(RunChild, AHostProgramsExitCodeComesBack) {
    EXPECT_EQ(run("sh -c \"exit 5\""), RUNNER_OK);
    EXPECT_EQ(runner_exit_code(), 5);
    EXPECT_EQ(run("sh -c \"exit 0\""), RUNNER_OK);
    EXPECT_EQ(runner_exit_code(), 0);
    // An unknown program: only the interpreter ended.
    EXPECT_EQ(run("no-such-program-here"), RUNNER_OK);
    EXPECT_EQ(runner_exit_code(), RUNNER_NO_EXIT_CODE);
    EXPECT_EQ(runner_shell_code(), 127);
}

TEST_F(RunChild, AMissingInterpreterIsResultSix) {
    setenv("COMSPEC", "C:\\NO\\SUCH\\ZAVSH", 1);
    EXPECT_EQ(run("COPY A B"), RUNNER_NO_INTERPRETER);
    unsetenv("COMSPEC");   // the default C:\COMMAND.COM is not there either
    EXPECT_EQ(run("COPY A B"), RUNNER_NO_INTERPRETER);
    EXPECT_EQ(runner_exit_code(), RUNNER_NO_EXIT_CODE);
}

TEST_F(RunChild, TheChildGetsExactlyTheEnvironmentSet) {
    setenv("ZAV_PARENT_ONLY", "1", 1);
    std::string drives = "ZAV_DRIVES=C:/";
    const char* env[] = {"PATH=/usr/bin:/bin", drives.c_str(), "GIVEN=yes", nullptr};
    runner_set_env(env);
    EXPECT_EQ(run("sh -c \"echo $GIVEN-${ZAV_PARENT_ONLY-absent}\" > OUT.TXT"), RUNNER_OK);
    unsetenv("ZAV_PARENT_ONLY");
    EXPECT_EQ(slurp(s.path("OUT.TXT")), "yes-absent\n");
}

TEST_F(RunChild, FileNamesReachTheirProgramAsOneWordUninterpreted) {
    const char* names[] = {"a b.c", "semi;colon.c", "$(touch pwned).c", "quo\"te.c", "-lead.c", "gt>lt<.c",
                           "pi|pe.c", "`touch pwned`.c"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        s.file(name, name);
        std::string copy = std::string(name) + ".bak";
        ASSERT_EQ(run("COPY " + command_quote(name) + " " + command_quote(copy) + " > NUL"), RUNNER_OK);
        EXPECT_EQ(runner_shell_code(), 0);
        EXPECT_EQ(slurp(s.path(copy)), name);
        ASSERT_EQ(run("cat -- " + command_quote(name) + " > ARG.TXT"), RUNNER_OK);
        EXPECT_EQ(runner_exit_code(), 0);
        EXPECT_EQ(slurp(s.path("ARG.TXT")), name);
    }
    EXPECT_NE(access(s.path("pwned").c_str(), F_OK), 0);
}

volatile sig_atomic_t g_seen = 0;
void note(int sig) { g_seen = sig; }

TEST_F(RunChild, ASignalDuringTheRunReachesTheChildThenTheProgram) {
    struct sigaction sa = {}, old = {};
    sa.sa_handler = note;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, &old);
    g_seen = 0;
    std::string me = std::to_string(getpid());
    EXPECT_EQ(run("sh -c \"kill -TERM " + me + "; exec sleep 30\""), RUNNER_OK);
    EXPECT_EQ(runner_exit_code(), 128 + SIGTERM);   // the program was ended by it
    EXPECT_EQ(g_seen, SIGTERM);                     // and raised here once all was back
    sigaction(SIGTERM, &old, nullptr);
}

}  // namespace
