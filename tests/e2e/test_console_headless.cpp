// The console's start-up checks and the headless run of a real program:
// zavdemo started with key scripts, screen logs and bad settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/program_call.h"
#include "tests/support/scratch_dir.h"

namespace {

// Starts zavdemo as a child without a terminal and checks what it leaves behind: exit status,
// standard error and screen log. Settings go in as environment variables through run_demo, which
// collects standard error over a pipe, and read_lines splits the log for checks by line index. The
// log holds blocks of fixed height, one for each wait for a key and one for the exit, so an index
// gives both the screen and the row. Bad settings must end the program with status 1 and a
// message.
struct Result {
    int status = -1;                    // exit status, -1 when not a normal exit
    std::string err;                    // standard error
};

// Runs zavdemo with these variables added to a clean console environment,
// standard input and output not terminals.
Result run_demo(const std::vector<std::pair<std::string, std::string>>& vars) {
    int fds[2];
    Result r;
    // Close-on-exec keeps the pipe's own two descriptors from staying open in the started program.
    // If no pipe can be made, the result keeps its status of -1.
    if (pipe2(fds, O_CLOEXEC) != 0) return r;
    ProgramCall call{.argv = {std::string(ZAV_SUITE_DIR) + "/zavdemo"},
                     .env = {"ZAV_CONSOLE", "ZAV_KEYS", "ZAV_KEYS_FILE", "ZAV_SCREEN_LOG", "ZAV_SCREEN_ATTRS",
                             "ZAV_VIDEO", "ZAV_DRIVES", "ZAV_CLOCK"},
                     .err_fd = fds[1],
                     .in_file = "/dev/null",
                     .out_file = "/dev/null"};
    // The list above has the bare names of the console variables. The settings of the test follow
    // as name=value, so a name can be there in both forms.
    for (const auto& [name, value] : vars) call.env.push_back(name + "=" + value);
    pid_t pid = program_start(call);
    // The parent must give up its copy of the write end, or the read loop below would never see
    // the end of the pipe and would hang.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.err.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    // The wait comes after reading to the end. The other way round, a program with more errors
    // than the pipe holds would block on writing while the parent waits for it.
    r.status = program_wait(pid);
    return r;
}

// A file that can't be opened gives an empty list, the same as an empty file. The test of bad
// settings relies on this for a log that was never made.
std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class DemoHeadless : public ::testing::Test {
protected:
    ScratchDir scratch_{"zav_e2e_headless"};
    std::string dir_ = scratch_.path().string();
    std::string log_ = dir_ + "/screen.log";
    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
};

TEST_F(DemoHeadless, ScriptDrivesTheProgramAndTheLogShowsEachWait) {
    Result r = run_demo({{"ZAV_KEYS", "x<F1><Esc>"}, {"ZAV_SCREEN_LOG", log_}, {"ZAV_SCREEN_ATTRS", "1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = read_lines(log_);
    // With attributes on, a block has a heading, 25 text rows and 25 attribute rows, 51 lines in
    // all. Three keys make three waits, and the exit adds the fourth block, which starts at 3 * 51
    // = 153.
    ASSERT_EQ(lines.size(), 4u * 51u);
    EXPECT_EQ(lines[0], "--- screen 1 wait");
    EXPECT_EQ(lines[51], "--- screen 2 wait");
    EXPECT_EQ(lines[153], "--- screen 4 exit 0");
    EXPECT_TRUE(lines[153 + 1 + 8].starts_with("    \u2551   key 2D78 'x'")) << lines[153 + 1 + 8];
    EXPECT_TRUE(lines[153 + 1 + 9].starts_with("    \u2551   key 3B00 F1")) << lines[153 + 1 + 9];
    // Attribute rows: the frame corner of row 1 is yellow on blue.
    EXPECT_EQ(lines[153 + 26 + 1].substr(8, 2), "1E");
}

TEST_F(DemoHeadless, ScriptFromFile) {
    std::string keys = dir_ + "/keys.txt";
    // The line ends in the file are no keys: only a, b and Esc are read, which gives the three
    // waits counted below.
    std::ofstream(keys) << "ab\n<Esc>\n";
    Result r = run_demo({{"ZAV_KEYS_FILE", keys}, {"ZAV_SCREEN_LOG", log_}});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = read_lines(log_);
    ASSERT_EQ(lines.size(), 4u * 26u);                  // 3 waits and the exit
    EXPECT_EQ(lines[78], "--- screen 4 exit 0");
    EXPECT_TRUE(lines[78 + 1 + 10].starts_with("    \u2551   key 011B Esc")) << lines[78 + 1 + 10];
}

TEST_F(DemoHeadless, UsedUpScriptEndsWith250) {
    Result r = run_demo({{"ZAV_KEYS", "a"}, {"ZAV_SCREEN_LOG", log_}});
    EXPECT_EQ(r.status, 250);
    EXPECT_EQ(r.err, "key script exhausted\n");
    std::vector<std::string> lines = read_lines(log_);
    // The first wait takes the a, the second finds the script used up, and the third block is the
    // exit. Without attributes a block has 26 lines, so the exit starts at 2 * 26 = 52.
    ASSERT_EQ(lines.size(), 3u * 26u);
    EXPECT_EQ(lines[52], "--- screen 3 exit 250");
}

// Bad settings stop the run before anything is drawn or logged.
TEST_F(DemoHeadless, BadSettingsAreRefusedUpFront) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> vars;
        std::string message;
    };
    // The offset in the key message counts from 0: in ab<Entr> the bad key starts at 2. The
    // terminal case fails because run_demo gives the program /dev/null as its input.
    const Case cases[] = {
        {{{"ZAV_KEYS", "ab<Entr>"}}, "ZAV_KEYS: unknown key <Entr> at offset 2\n"},
        {{{"ZAV_KEYS_FILE", dir_ + "/missing"}},
         "ZAV_KEYS_FILE: cannot read " + dir_ + "/missing: No such file or directory\n"},
        {{{"ZAV_CONSOLE", "tty"}}, "ZAV_CONSOLE must be terminal or headless, not \"tty\"\n"},
        {{{"ZAV_CONSOLE", "terminal"}}, "standard input is not a terminal\n"},
        {{{"ZAV_VIDEO", "cga"}}, "ZAV_VIDEO must be mono or colour, not \"cga\"\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> vars = c.vars;
        // Each case asks for a log, so an empty result below means that the program stopped before
        // its first screen.
        vars.push_back({"ZAV_SCREEN_LOG", log_});
        Result r = run_demo(vars);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(read_lines(log_).empty()) << c.message;
    }
    Result bad_log = run_demo({{"ZAV_SCREEN_LOG", dir_ + "/no/such/dir/log"}});
    EXPECT_EQ(bad_log.status, 1);
    EXPECT_EQ(bad_log.err, "ZAV_SCREEN_LOG: cannot write " + dir_ +
                               "/no/such/dir/log: No such file or directory\n");
    // The drive map and the clock are checked here too (their own messages).
    Result r = run_demo({{"ZAV_CLOCK", "yesterday"}, {"ZAV_KEYS", "<Esc>"}});
    EXPECT_EQ(r.status, 1);
    // A find from the end limited to position 0 tests the start of the text only. The rest of the
    // message is left open here.
    EXPECT_EQ(r.err.rfind("ZAV_CLOCK: ", 0), 0u) << r.err;
    r = run_demo({{"ZAV_DRIVES", "C:" + dir_ + "/nowhere"}, {"ZAV_KEYS", "<Esc>"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("ZAV_DRIVES: ", 0), 0u) << r.err;
}

}  // namespace
