// The headless console in-process: key scripts with idle markers, one
// snapshot per wait, the end of a used-up script, the final snapshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Headers of the snapshots and beeps in the log, in order.
std::vector<std::string> headers(const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(read_all(path)))
        if (l.rfind("--- ", 0) == 0) out.push_back(l);
    return out;
}

class HeadlessConsole : public ::testing::Test {
protected:
    std::string log_ = std::string(ZAV_BINARY_DIR) + "/test_console_headless_" +
                       std::to_string(getpid()) + ".log";
    void SetUp() override { std::remove(log_.c_str()); }
    void TearDown() override {
        console_set_screen_log(nullptr, false);
        std::remove(log_.c_str());
    }
};

// One snapshot per wait, however often the program polls or re-enters its
// wait loop; a key shown by a poll and then read is no wait.
TEST_F(HeadlessConsole, OneSnapshotPerWait) {
    console_use_script("ab<idle 2>c");
    console_set_screen_log(log_.c_str(), false);
    video_memory()[0] = 'X';
    EXPECT_TRUE(bios_key_wait(100));
    EXPECT_TRUE(bios_key_wait(100));
    EXPECT_EQ(bios_key_read(), 0x1E61);                 // snapshot 1
    EXPECT_EQ(bios_key_peek(), 0x3062);
    EXPECT_EQ(bios_key_peek(), 0x3062);
    EXPECT_EQ(bios_key_read(), 0x3062);                 // polled: no snapshot
    EXPECT_EQ(bios_key_peek(), 0);                      // idle 2
    speaker_beep(900, 170);
    EXPECT_EQ(bios_key_peek(), 0);
    EXPECT_EQ(bios_key_peek(), 0x2E63);
    EXPECT_EQ(bios_key_read(), 0x2E63);
    EXPECT_EQ(headers(log_), (std::vector<std::string>{"--- screen 1 wait", "--- beep 900 170"}));
    std::vector<std::string> lines = lines_of(read_all(log_));
    EXPECT_EQ(lines[1].substr(0, 1), "X");
}

// A waiting read skips an idle marker; polls do not reach past it.
TEST_F(HeadlessConsole, IdleMarkersOnlyStopPolls) {
    console_use_script("<idle 5>a<idle 1>");
    EXPECT_EQ(bios_key_read(), 0x1E61);
    EXPECT_EQ(bios_key_peek(), 0);
    EXPECT_EQ(bios_key_peek(), 0);                      // used up: nothing left
    console_use_script("<idle 3>q");
    EXPECT_TRUE(bios_key_wait(0));
    EXPECT_EQ(bios_key_peek(), 0x1071);
}

TEST_F(HeadlessConsole, ScriptRestartsCountingSnapshots) {
    console_set_screen_log(log_.c_str(), true);
    console_use_script("a");
    bios_key_read();
    console_use_script("b");
    bios_key_read();
    EXPECT_EQ(headers(log_), (std::vector<std::string>{"--- screen 1 wait", "--- screen 1 wait"}));
    EXPECT_EQ(lines_of(read_all(log_)).size(), 102u);  // two snapshots with attributes
}

// The used-up script ends the program after its last snapshot.
TEST_F(HeadlessConsole, ExhaustedScriptEndsWith250) {
    EXPECT_EXIT(
        {
            console_use_script("a");
            console_set_screen_log(log_.c_str(), false);
            bios_key_read();
            video_memory()[0] = 'Q';
            bios_key_wait(-1);
        },
        ::testing::ExitedWithCode(250), "key script exhausted");
    EXPECT_EQ(headers(log_), (std::vector<std::string>{"--- screen 1 wait", "--- screen 2 wait",
                                                       "--- screen 3 exit 250"}));
    std::vector<std::string> lines = lines_of(read_all(log_));
    EXPECT_EQ(lines.back().size(), 80u);
    EXPECT_EQ(lines[53].substr(0, 1), "Q");
}

TEST_F(HeadlessConsole, ExitWritesFinalSnapshot) {
    EXPECT_EXIT(
        {
            console_use_script("");
            console_set_screen_log(log_.c_str(), false);
            platform_exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(headers(log_), (std::vector<std::string>{"--- screen 1 exit 7"}));
}

TEST_F(HeadlessConsole, BadScriptEndsTheRun) {
    EXPECT_EXIT(console_use_script("<Nope>"), ::testing::ExitedWithCode(1),
                "unknown key <Nope> at offset 0");
}

}  // namespace
