/*
 * Checks the message line at the bottom of the screen: what a message covers, what comes back when
 * it is shortened or cleared, and which pending text is shown first. The line remembers the
 * covered cells and the shown length from one call to the next, so each test depends on its order
 * of calls. Beeps are checked through the console's screen log, written to a scratch file and read
 * back.
 */
#include "screen/message_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/sound.h"
#include "test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

class MessageLineTest : public ScreenFixture {
protected:
    std::string row24() { return screen_text(MSG_ROW, 0, MSG_WIDTH); }
};

TEST_F(MessageLineTest, ShorterTextPutsBackTheCellsUnderTheLonger) {
    const std::string original = row24();
    // Column 19 lies under the 26-character text but outside "Short", so it shows that attributes
    // are restored as well as characters.
    const uint8_t attr19 = attr_at(MSG_ROW, 19);
    msg_show("A rather long message text");
    EXPECT_EQ(row24().substr(0, 26), "A rather long message text");
    EXPECT_EQ(attr_at(MSG_ROW, 0), colours_standard[9]);
    EXPECT_EQ(attr_at(MSG_ROW, 25), colours_standard[9]);

    msg_show("Short");
    EXPECT_EQ(row24(), "Short" + original.substr(5));
    EXPECT_EQ(attr_at(MSG_ROW, 19), attr19);
    EXPECT_EQ(msg_shown_length(), 5);

    // A longer text again: what lay under the line first is what comes back.
    msg_show("Longer than the short one");
    // Had the second or third msg_show saved the cells afresh, message text would come back here
    // instead of the original row.
    msg_clear();
    EXPECT_EQ(row24(), original);
    EXPECT_EQ(attr_at(MSG_ROW, 19), attr19);
    EXPECT_EQ(msg_shown_length(), 0);
}

TEST_F(MessageLineTest, TextIsCutToTheLine) {
    std::string text(100, 'm');
    msg_show(text.c_str());
    EXPECT_EQ(row24(), std::string(80, 'm'));
    EXPECT_EQ(msg_shown_length(), 80);
    // The row above must keep its fill letter: 23 * 80 = 1840, and 1840 % 26 = 20, which is 'U'.
    EXPECT_EQ(screen_text(MSG_ROW - 1, 0, 1), std::string(1, char('A' + (23 * 80) % 26)));
}

std::string g_line_while_waiting;
// Works as a probe: msg_wait restores the row before it returns, so the prompt can be seen only
// while the key is being read. Returning 1 lets that key end the wait.
int snapshot_line(uint16_t) {
    g_line_while_waiting = screen_text(MSG_ROW, 0, MSG_WIDTH);
    return 1;
}

TEST_F(MessageLineTest, WaitShowsFiftyTwoCharactersAndThePrompt) {
    const std::string original = row24();
    std::string text;
    for (int i = 0; i < 80; ++i) text += char('0' + i % 10);
    set_key_filter(snapshot_line);
    use_keys("k");
    msg_wait(text.c_str());
    // The prompt with its leading period takes 28 cells, which leaves 80 - 28 = 52 for the text.
    EXPECT_EQ(g_line_while_waiting, text.substr(0, 52) + ".  Press any key when ready.");
    EXPECT_EQ(row24(), original);

    use_keys("k");
    msg_wait("Done");
    EXPECT_EQ(g_line_while_waiting.substr(0, 32), "Done.  Press any key when ready.");
    EXPECT_EQ(g_line_while_waiting.substr(32), original.substr(32));
}

// Each flush shows and empties one pending string, so the information survives the first flush and
// needs a second.
TEST_F(MessageLineTest, PendingErrorComesBeforeInfo) {
    EXPECT_STREQ(pending_error, "");
    EXPECT_STREQ(pending_info, "");
    const std::string original = row24();
    pending_info = "Some information";
    set_range_error();
    msg_flush_pending();
    EXPECT_EQ(row24().substr(0, 30), "ATTEMPTED NUMBER OUT OF RANGE.");
    EXPECT_STREQ(pending_error, "");
    EXPECT_STREQ(pending_info, "Some information");
    msg_flush_pending();
    EXPECT_EQ(row24(), "Some information" + original.substr(16));
    EXPECT_EQ(msg_shown_length(), 16);
    EXPECT_STREQ(pending_info, "");
    // Nothing pending: the line stays as it is.
    msg_flush_pending();
    EXPECT_EQ(msg_shown_length(), 16);
}

// The beep lines of the headless console's screen log.
class BeepLog : public ScreenFixture {
protected:
    // Must stay declared before path_, whose initialiser uses it.
    ScratchDir scratch_{"zav_beeps"};
    std::string path_ = (scratch_ / "beeps.log").string();

    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(scratch_.ok());
        console_set_screen_log(path_.c_str(), false);
    }

    void TearDown() override {
        console_set_screen_log(nullptr, false);
        ScreenFixture::TearDown();
    }

    // Rereads the log from its start, so a later call also returns the beeps of earlier steps.
    std::vector<std::string> beeps() {
        std::ifstream in(path_);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            // With start position 0, rfind can match only at the beginning of the line, which
            // makes this a prefix test.
            if (line.rfind("--- beep", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

// An error beep is two tones, 900 then 700, and an alert beep one longer tone. Five calls would
// give six lines if the silent one were logged.
TEST_F(BeepLog, ErrorAndAlertBeepsReachTheSpeaker) {
    error_beep();
    alert_beep();
    beep(440, 20);
    beep(0, 20);   // no tone without a frequency
    EXPECT_EQ(beeps(), (std::vector<std::string>{"--- beep 900 50", "--- beep 700 50",
                                                 "--- beep 900 170", "--- beep 440 20"}));
}

TEST_F(BeepLog, OnlyAPendingErrorBeeps) {
    pending_info = "Information";
    msg_flush_pending();
    EXPECT_TRUE(beeps().empty());
    set_range_error();
    msg_flush_pending();
    // Exactly one line, the alert tone: the log still covers the first flush, so this also
    // confirms that the information stayed silent.
    EXPECT_EQ(beeps(), (std::vector<std::string>{"--- beep 900 170"}));
}

}  // namespace
