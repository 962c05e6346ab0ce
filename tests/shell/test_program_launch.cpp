// Viewer and editor launch through the real command interpreter: the
// command built from a template, the file name as one argument whatever it
// holds, a program that is not found, the view/edit prompt of screen 47,
// and the messages for child results.
#include "shell/program_launch.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "shell/hot_keys.h"
#include "shell/suite_files.h"
#include "shell_fixture.h"

namespace {

// A template without %s gets the file name appended after a blank, so "ed +%ld" becomes "ed +7
// X.C", while one without %ld simply carries no line number. A doubled percent sign comes out
// single, and %n and %d stay as plain text.
TEST(LaunchCommand, PlaceholdersInEitherOrderOneOrNone) {
    struct Case {
        const char* templ;
        const char* expected;
    } cases[] = {
        {"list.com %s /#%ld", "list.com X.C /#7"},
        {"b.exe -m\"goto_line %ld\" %s", "b.exe -m\"goto_line 7\" X.C"},
        {"less +%ld %s", "less +7 X.C"},
        {"vi %s", "vi X.C"},
        {"ed +%ld", "ed +7 X.C"},
        {"view", "view X.C"},
        {"x %s %s %ld %ld", "x X.C %s 7 %ld"},          // only the first of each
        {"p %n %d 100%% %s", "p %n %d 100% X.C"},      // never a format
    };
    for (const Case& c : cases) EXPECT_EQ(launch_command(c.templ, "X.C", 7), c.expected) << c.templ;
    // The smallest 32-bit value is spelled as a subtraction because 2147483648 does not fit an
    // int. Its sign and all ten digits must reach the command.
    EXPECT_EQ(launch_command("v %ld %s", "X.C", -2147483647 - 1), "v -2147483648 X.C");
}

// Zero gives an empty text, which report_child_result relies on to stay silent. The codes in the
// last two rows lie beside or between the known ones, so a table that is off by one shows up here.
TEST(LaunchCommand, ChildResultTexts) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, ""}, {2, "User deleted temp file"}, {3, "Can't free any memory"}, {5, "Can't access temp file"},
        {6, "Can't locate command interpreter"}, {10, "Not enough space for temp file on path"},
        {11, "None of the drives specified for temp file are valid"},
        {12, "Error attempting to write temp file to disk"}, {13, "Unsafe interrupt"},
        {14, "More than 255 file handles"}, {15, "None of the paths specified for temp file are valid"},
        {16, "Temp file exists, and overwrite is off"}, {17, "Warning: interrupt changed"},
        {18, "Too many memory control blocks"}, {19, "Not enough memory to load command interpreter"},
        {98, "File is too big"}, {99, "Can't execute 4DOS internal command"},
        {1, "Unknown error"}, {4, "Unknown error"}, {7, "Unknown error"}, {9, "Unknown error"},
        {20, "Unknown error"}, {97, "Unknown error"}, {100, "Unknown error"}, {-1, "Unknown error"},
    };
    for (const Case& c : cases) EXPECT_STREQ(child_result_text(c.code), c.text) << c.code;
}

// The viewer in these tests is a small script that records its arguments in args.out. A test reads
// that file to see what was run, and takes its absence to mean that nothing was.
class Launch : public ShellScratch {
protected:
    fs::path log_;
    void SetUp() override {
        ShellScratch::SetUp();
        open_database();
        reset_suite_data();
        // Each argument goes on a line of its own, so a file name split at a blank would show as
        // two lines instead of one.
        write("bin/showargs", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$ARGS_OUT\"\n");
        fs::permissions(root_ / "bin/showargs", fs::perms::owner_all);
        // The scratch bin comes first so its scripts are found. The system directories keep touch
        // within reach, without which the names holding a touch command would prove nothing.
        setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        setenv("ARGS_OUT", (root_ / "args.out").c_str(), 1);
        setenv("COMSPEC", "D:\\SUITE\\ZAVSH", 1);
        log_ = root_ / "screen.log";
        console_use_script("");
        console_set_screen_log(log_.c_str(), false);
        toolkit_init();
        ASSERT_EQ(screen_file_open("D:\\SUITE\\ZAV.SCN"), 0);
        pending_error = "";
        set_template(LAUNCH_VIEWER, "showargs +%ld %s");
    }
    void TearDown() override {
        screen_unload_all();
        screen_file_close();
        console_set_screen_log(nullptr, false);
        unsetenv("COMSPEC");
        unsetenv("ARGS_OUT");
        setenv("PATH", "/usr/bin:/bin", 1);
        ShellScratch::TearDown();
    }
    // The template is written into the buffer of the first configuration record and stored by
    // rec_update. It must be shorter than the 60-byte field: the copy brings no terminator and
    // relies on the zeros laid down before it, which also wipe the tail of a longer template.
    void set_template(int kind, const char* templ) {
        uint8_t* r = set_open(SET_CONFIG);
        ASSERT_TRUE(r && rec_first(SET_CONFIG));
        uint8_t* field = r + (kind == LAUNCH_EDITOR ? CFG_EDITOR_TEMPLATE : CFG_VIEWER_TEMPLATE);
        std::memset(field, 0, 60);
        std::memcpy(field, templ, std::strlen(templ));
        ASSERT_EQ(rec_update(SET_CONFIG), 1);
        set_close(SET_CONFIG);
    }
    // The text is copied out while the set is still open. A set without a record gives an empty
    // string.
    std::string last_file() {
        uint8_t* r = set_open(SET_CONFIG);
        std::string out = r && rec_first(SET_CONFIG) ? std::string(reinterpret_cast<char*>(r + CFG_LAST_FILE)) : "";
        set_close(SET_CONFIG);
        return out;
    }
    // Launches with set 0 open on the configuration record, as callers do.
    void launch(int kind, const char* file, int32_t line) {
        ASSERT_TRUE(set_open(SET_CONFIG) && rec_first(SET_CONFIG));
        launch_program(kind, file, line);
        set_close(SET_CONFIG);
    }
    // The whole log is searched, so a box shown earlier in the same test still counts unless the
    // log is removed first.
    bool log_shows(const std::string& text) { return slurp(log_).find(text) != std::string::npos; }
};

TEST_F(Launch, AFileNameReachesTheViewerAsOneUninterpretedArgument) {
    const char* names[] = {"a b.c", "semi;colon.c", "$(touch pwned).c", "quo\"te.c", "-lead.c", "gt>lt<|.c",
                           "`touch pwned`"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        write(name, "x");
        // Without this, the output of the previous name could pass for this one's.
        fs::remove(root_ / "args.out");
        launch(LAUNCH_VIEWER, name, 12);
        // A leading dash would read as an option, so "-lead.c" is expected as "./-lead.c"; the
        // other names arrive unchanged.
        std::string expected = std::string("+12\n") + (name[0] == '-' ? "./" : "") + name + "\n";
        EXPECT_EQ(slurp(root_ / "args.out"), expected);
    }
    // The current directory is the scratch root, so this is where a touch run from one of the
    // names would have left its file.
    EXPECT_FALSE(fs::exists(root_ / "pwned"));
    // A DOS path in another directory reaches the program in host form.
    write("sub/deep.c", "x");
    launch(LAUNCH_VIEWER, "SUB\\DEEP.C", 0);
    EXPECT_EQ(slurp(root_ / "args.out"), "+0\nsub/deep.c\n");
}

TEST_F(Launch, AProgramNotFoundIsReportedAndNothingRuns) {
    console_use_script("<Enter>");
    set_template(LAUNCH_EDITOR, "nosuchedit.exe %s");
    launch(LAUNCH_EDITOR, "x.c", 0);
    EXPECT_FALSE(fs::exists(root_ / "args.out"));
    EXPECT_TRUE(log_shows("Can't find editor/viewer program.  Please check your path."));
    // The box quotes the template with its placeholder unfilled, unlike the box for a program that
    // could not be started, which quotes the finished command.
    EXPECT_TRUE(log_shows("nosuchedit.exe %s"));
}

TEST_F(Launch, AProgramTheInterpreterCannotStartIsReported) {
    console_use_script("<Enter>");
    write("bin/noexec", "#!/bin/sh\n");   // found along PATH, but not executable
    set_template(LAUNCH_EDITOR, "noexec %s");
    launch(LAUNCH_EDITOR, "x.c", 0);
    EXPECT_TRUE(log_shows("The command interpreter could not start the editor/viewer."));
    EXPECT_TRUE(log_shows("noexec x.c"));
    // A program that ran and failed is its own business: no box.
    fs::remove(log_);
    write("bin/fails", "#!/bin/sh\nexit 3\n");
    fs::permissions(root_ / "bin/fails", fs::perms::owner_all);
    set_template(LAUNCH_EDITOR, "fails %s");
    launch(LAUNCH_EDITOR, "x.c", 0);
    EXPECT_FALSE(log_shows("could not start"));
}

TEST_F(Launch, ProgramsAreFoundAsGivenOrWithADosExtension) {
    write("bin/TOOL.COM", "");
    write("bin/other", "");
    EXPECT_EQ(find_program("tool %s"), 1);        // TOOL.COM, after .BAT and .BTM
    // The file is empty and not executable, yet it counts as found: the search asks only whether
    // it exists. That is how noexec gets as far as the interpreter.
    EXPECT_EQ(find_program("other +%ld %s"), 1);
    EXPECT_EQ(find_program("tool.exe %s"), 0);    // an extension of its own: no further tries
    EXPECT_EQ(find_program("missing %s"), 0);
    EXPECT_EQ(find_program(""), 0);
}

TEST_F(Launch, TheViewEditPromptRunsTheFileTypedAndKeepsIt) {
    console_use_script("notes.txt<Enter>");
    write("notes.txt", "x");
    view_edit_prompt(LAUNCH_VIEWER);
    EXPECT_EQ(slurp(root_ / "args.out"), "+0\nnotes.txt\n");
    EXPECT_EQ(last_file(), "notes.txt");
    EXPECT_TRUE(log_shows("View or Edit a File"));

    // Esc: the record stays as it was and nothing runs.
    fs::remove(root_ / "args.out");
    // The prompt opens with the kept name, and these keys turn "notes.txt" into "notes.zzz". Esc
    // must drop that edit.
    console_use_script("<End><BS><BS><BS>zzz<Esc>");
    view_edit_prompt(LAUNCH_EDITOR);
    EXPECT_FALSE(fs::exists(root_ / "args.out"));
    EXPECT_EQ(last_file(), "notes.txt");
}

TEST_F(Launch, AViewEditPromptLeftByAHotKeyRunsTheFileAndKeepsIt) {
    // The fixture does not install the key filter, so this test takes the filter and the help hook
    // out again at its end.
    hot_keys_install();
    int n = 0;
    for (const char* key : {"<C-Right>", "<C-Left>", "<C-m>"}) {
        SCOPED_TRACE(key);
        // A new name on each pass keeps the record left by the previous key from satisfying the
        // check.
        std::string name = "notes" + std::to_string(++n) + ".txt";
        write(name, "x");
        fs::remove(root_ / "args.out");
        // From the second pass on, the field holds the previous name. "notes1.txt" has ten
        // characters, hence ten backspaces.
        console_use_script(("<End><BS><BS><BS><BS><BS><BS><BS><BS><BS><BS>" + name + key).c_str());
        view_edit_prompt(LAUNCH_VIEWER);
        EXPECT_EQ(slurp(root_ / "args.out"), "+0\n" + name + "\n");
        EXPECT_EQ(last_file(), name);
    }
    set_key_filter(nullptr);
    set_help_hook(nullptr);
}

TEST_F(Launch, AChildResultIsShownOnTheMessageLine) {
    console_use_script("<Enter>");
    report_child_result(16);
    EXPECT_STREQ(pending_error, "Temp file exists, and overwrite is off");
    EXPECT_TRUE(log_shows("Temp file exists, and overwrite is off.  Press any key when ready."));
    // The message outlives its display, so it is emptied here to show that result 0 sets none.
    pending_error = "";
    report_child_result(0);
    EXPECT_STREQ(pending_error, "");
}

}  // namespace
