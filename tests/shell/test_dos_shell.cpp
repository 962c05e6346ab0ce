// The DOS shell of Alt+D with a stand-in interpreter that writes down the
// PROMPT it was given and its arguments.
#include "shell/dos_shell.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/db.h"
#include "platform/console.h"
#include "platform/video.h"
#include "screen/display.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "shell/suite_files.h"
#include "shell_fixture.h"

namespace {

class DosShell : public ShellScratch {
protected:
    void SetUp() override {
        ShellScratch::SetUp();
        open_database();
        reset_suite_data();
        console_use_script("");
        toolkit_init();
        ASSERT_EQ(screen_file_open("D:\\SUITE\\ZAV.SCN"), 0);
        // The ${PROMPT+x} test tells an unset PROMPT from one set to an empty string. Output is
        // appended, so a second start of the interpreter would add lines and fail the exact
        // comparisons.
        write("FAKESH",
              "#!/bin/sh\n"
              "{ if [ -n \"${PROMPT+x}\" ]; then echo \"PROMPT=$PROMPT\"; else echo \"no PROMPT\"; fi\n"
              "  echo \"args $*\"; } >> " + (root_ / "ran.txt").string() + "\n");
        chmod((root_ / "FAKESH").c_str(), 0755);
        setenv("COMSPEC", "C:\\FAKESH", 1);
        unsetenv("PROMPT");
    }
    void TearDown() override {
        unsetenv("COMSPEC");
        unsetenv("PROMPT");
        screen_unload_all();
        screen_file_close();
        // Comes last, since it closes the database and undoes the current directory and drive map.
        ShellScratch::TearDown();
    }

    // The field is 128 bytes and is zeroed first, so a shorter text leaves no tail of the previous
    // one; a longer text would overwrite what follows it in the record.
    void set_prompt_field(const std::string& text) {
        ASSERT_NE(set_open(SET_CONFIG), nullptr);
        ASSERT_EQ(rec_first(SET_CONFIG), 1);
        uint8_t* r = set_buffer(SET_CONFIG);
        std::memset(r + CFG_SHELL_PROMPT, 0, 128);
        std::memcpy(r + CFG_SHELL_PROMPT, text.data(), text.size());
        ASSERT_EQ(rec_update(SET_CONFIG), 1);
        set_close(SET_CONFIG);
    }
    // The lines the stand-in wrote since the last call.
    std::vector<std::string> ran() {
        std::vector<std::string> lines;
        std::ifstream in(root_ / "ran.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // With the file gone the next call sees later runs only; if nothing ran, the open fails
        // and the result is empty.
        fs::remove(root_ / "ran.txt");
        return lines;
    }
};

TEST_F(DosShell, ThePromptComesFromTheFieldOrTheFirstLineOfItsFile) {
    write("P.ANS", "$e[1m$p$g\r\nsecond line\r\n");
    write("EMPTY.ANS", "");
    struct Case {
        const char* field;
        const char* seen;
    } cases[] = {
        {"$p$g", "PROMPT=$p$g"},
        {"@C:\\P.ANS", "PROMPT=$e[1m$p$g"},
        {"@C:\\EMPTY.ANS", "no PROMPT"},   // an empty prompt removes PROMPT
        {"", "no PROMPT"},
    };
    // The order of the cases matters: PROMPT persists in the environment between runs, so the
    // empty file follows a case that set it and shows that it is removed.
    for (const Case& c : cases) {
        set_prompt_field(c.field);
        EXPECT_EQ(dos_shell(), 0) << c.field;
        EXPECT_EQ(ran(), (std::vector<std::string>{c.seen, "args /c C:\\FAKESH"})) << c.field;
    }
}

TEST_F(DosShell, AMissingPromptFileIsReportedAndTheShellStillRuns) {
    set_prompt_field("$n>");
    EXPECT_EQ(dos_shell(), 0);
    // Drops the first run's lines, whose only purpose is to leave PROMPT as "$n>".
    ran();
    fs::path log = root_ / "screen.log";
    console_set_screen_log(log.c_str(), false);
    // The key that dismisses the error box; the script from SetUp holds none.
    console_use_script("<Enter>");
    set_prompt_field("@C:\\NONE.ANS");
    std::vector<uint8_t> before(video_memory(), video_memory() + VIDEO_BYTES);
    EXPECT_EQ(dos_shell(), 0);
    console_set_screen_log(nullptr, false);
    // The prompt of the earlier run stays; the screen is put back.
    EXPECT_EQ(ran(), (std::vector<std::string>{"PROMPT=$n>", "args /c C:\\FAKESH"}));
    EXPECT_NE(slurp(log).find("Can't open C:\\NONE.ANS"), std::string::npos);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), video_memory()));
}

TEST_F(DosShell, NoInterpreterIsChildResultSix) {
    set_prompt_field("$p$g");
    unsetenv("COMSPEC");
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    // With COMSPEC unset as well, a PATH without an interpreter leaves nothing to start.
    setenv("PATH", "C:\\NOWHERE", 1);
    EXPECT_EQ(dos_shell(), 6);
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(ran().empty());
}

}  // namespace
