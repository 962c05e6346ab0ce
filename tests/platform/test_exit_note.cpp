// A program's word on its end (ZAV_EXIT_NOTE): written as it ends by
// itself, with its status, its messages and how its last Esc came.
#include <gtest/gtest.h>

#include <cstdlib>
#include <signal.h>
#include <string>

#include "platform/console.h"
#include "platform/console_signals.h"
#include "platform/exit_note.h"
#include "platform/message_log.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(ExitNote, AProgramTellsItsEndAndHowItWasStopped) {
    ScratchDir scratch{"zav_exit_note"};
    ASSERT_TRUE(scratch.ok());
    const std::string note = (scratch.path() / "note").string(), log = (scratch.path() / "messages").string();
    struct Case {
        const char* what;
        const char* keys;
        int signal;
        bool message;
        int status;
        const char* told;
    } cases[] = {
        {"the Esc key", "<Esc>", 0, false, 1, "exit 1 0 esc\n"},
        {"a signal sent to it", "<idle 5>", SIGTERM, false, 1, "exit 1 0 signal-15\n"},
        {"a message, no stop", "x", 0, true, 2, "exit 2 1 -\n"},
    };
    for (const Case& c : cases) {
        scratch.write("note", "first line of the starting program\n");
        EXPECT_EXIT(
            {
                setenv("ZAV_EXIT_NOTE", note.c_str(), 1);
                setenv("ZAV_MESSAGE_LOG", log.c_str(), 1);
                console_use_script(c.keys);
                // The programs it starts do not write into the note.
                if (std::getenv("ZAV_EXIT_NOTE")) std::_Exit(99);
                console_signals_install();
                if (c.signal) raise(c.signal);
                if (c.message) message_log_write("a message");
                bios_key_peek();
                std::exit(c.status);
            },
            ::testing::ExitedWithCode(c.status), "")
            << c.what;
        EXPECT_EQ(slurp(note), std::string("first line of the starting program\n") + c.told) << c.what;
    }
}

}  // namespace
