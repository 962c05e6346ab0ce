// Children of the modules in a real terminal. The COPY commands of the
// replace phase run without taking the screen: no leaving and entering of
// the alternate screen per file, and a failed copy's message shows inside
// the error box, not over the display. A viewer started from the view/edit
// prompt gets the terminal, and the module's screen comes back after it.
// A module that the user leaves with Alt+X ends zav quietly. A Ctrl-C
// typed during the documentation job's copies interrupts the job; one that
// ends a program the user started on the terminal (a viewer) ends that
// program only, and the module goes on, as a child ended by Ctrl-C did.
#include "tests/e2e/tmux_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace tmux_test;

const char kEnterAlternate[] = "\x1b[?1049h";
const char kLeaveAlternate[] = "\x1b[?1049l";

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class ChildTerminal : public TmuxTerminal {
protected:
    ScratchDir scratch_{"zavchild"};
    std::string root_ = scratch_.path().string();
    std::string log_ = root_ + "/terminal.log";
    std::string env_;

    void SetUp() override {
        TmuxTerminal::SetUp();
        if (IsSkipped()) return;
        std::string suite = ZAV_SUITE_DIR;
        if (access((suite + "/zav").c_str(), X_OK) != 0) GTEST_SKIP() << "zav is not built";
        fs::create_directories(scratch_.path() / "project");
        fs::create_directories(scratch_.path() / "bin");
        env_ = "cd '" + root_ + "/project' && ZAV_DATA='" + root_ + "/data' PATH='" + root_ + "/bin:" + suite +
               ":'\"$PATH\" ";
    }
    // zav in the project without a terminal; its exit status.
    int zav_headless(const std::string& args) {
        int st = 0;
        run({"sh", "-c", env_ + "zav " + args + " </dev/null >/dev/null 2>&1"}, &st);
        return st;
    }
    std::string project(const std::string& name) { return slurp(scratch_.path() / "project" / name); }
};

TEST_F(ChildTerminal, ReplaceCopiesKeepTheScreenAndAFailedOneIsToldInTheErrorBox) {
    const int files = 6;
    for (int i = 1; i <= files; ++i) write_file(scratch_.path() / "project" / ("f" + std::to_string(i) + ".c"), "int count;\n");
    // The backup of f3.c cannot be written: the interpreter says why, as
    // zavsh says it on a full disk.
    write_file(scratch_.path() / "bin" / "failcopy", "#!/bin/sh\ncase \"$*\" in *F3.BAK*) echo 'zavsh: COPY: "
                                                      "access denied: F3.BAK' >&2; exit 1;; esac\n"
                                                      "exec \"$REAL_ZAVSH\" \"$@\"\n");
    fs::permissions(scratch_.path() / "bin" / "failcopy", fs::perms::owner_all);
    ASSERT_EQ(zav_headless("init"), 0);
    ASSERT_EQ(zav_headless("replace-search count '*.c'"), 0);

    start_recorded(env_ + "COMSPEC='C:" + root_ + "/bin/failcopy' REAL_ZAVSH='" + ZAV_SUITE_DIR +
                       "/zavsh' zav replace count total 2>&1",
                   80, 25, log_);
    std::vector<std::string> rows = split_lines(wait_for("Press any key to continue"));
    bool told = false;
    for (const std::string& row : rows)
        if (row.find("zavsh:") != std::string::npos) {
            EXPECT_NE(row.find("\u2551"), std::string::npos) << "outside the box: " << row;
            told = told || row.find("COPY: access denied") != std::string::npos;
        }
    EXPECT_TRUE(told) << pane();
    keys("Enter");
    wait_for("The job is complete.");
    keys("Enter");
    std::string after = wait_for("done");
    EXPECT_NE(after.find("zav: srcfind: zavsh: COPY: access denied"), std::string::npos) << after;
    EXPECT_NE(after.find("demo ended 2"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;

    // One program on the alternate screen from its start to its end, however
    // many copies ran.
    std::string written = slurp(log_);
    EXPECT_EQ(count(written, kEnterAlternate), 1u);
    EXPECT_EQ(count(written, kLeaveAlternate), 1u);
    for (int i = 1; i <= files; ++i)
        EXPECT_EQ(project("f" + std::to_string(i) + ".c"), i == 3 ? "int count;\n" : "int total;\n") << i;
}

TEST_F(ChildTerminal, AViewerGetsTheTerminalAndTheModuleScreenComesBack) {
    // A viewer on PATH under the name zav init looks for; it shows its
    // arguments and waits for a line.
    fs::path viewer = scratch_.path() / "bin" / "less";
    write_file(viewer, "#!/bin/sh\nprintf 'viewer got:'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo\n"
                       "read answer; echo \"$answer\" > '" + root_ + "/answer'\n");
    fs::permissions(viewer, fs::perms::owner_all);
    write_file(scratch_.path() / "project" / "my file;$(x).c", "int x;\n");
    ASSERT_EQ(zav_headless("init"), 0);

    start_recorded(env_ + "zav setup", 80, 25, log_);
    wait_for("Choose what to set up");
    keys("M-F3");
    wait_for("Enter starts the program");
    tmux({"send-keys", "-t", "t", "-l", "my file;$(x).c"});
    keys("Enter");
    std::string shown = wait_for("viewer got:");
    EXPECT_NE(shown.find("viewer got: [+0] [my file;$(x).c]"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\u2551"), std::string::npos) << shown;   // the module's screen is away
    tmux({"send-keys", "-t", "t", "-l", "typed"});
    keys("Enter");
    wait_for("Choose what to set up");
    EXPECT_EQ(slurp(root_ + "/answer"), "typed\n");
    keys("Escape");
    std::string after = wait_for("done");
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
    std::string written = slurp(log_);
    EXPECT_EQ(count(written, kEnterAlternate), 2u);   // the module's start, and after the viewer
    EXPECT_EQ(count(written, kLeaveAlternate), 2u);   // for the viewer, and at the end
}

TEST_F(ChildTerminal, AModuleLeftWithAltXEndsZavWithStatus0) {
    ASSERT_EQ(zav_headless("init"), 0);
    start(env_ + "zav setup 2>&1", 80, 25);
    wait_for("Choose what to set up");
    keys("M-x");
    std::string after = wait_for("done");
    EXPECT_NE(after.find("demo ended 0"), std::string::npos) << after;
    EXPECT_EQ(after.find("zav:"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
}

TEST_F(ChildTerminal, ACtrlCTypedWhileTheDocumentationJobCopiesEndsTheJob) {
    const char* files[] = {"a.c", "b.c", "c.c"};
    for (const char* f : files)
        write_file(scratch_.path() / "project" / f, std::string("int f_") + f[0] + "(void) { return 0; }\n");
    // An interpreter that says when it starts and takes a second over each
    // command, so that the Ctrl-C comes while the copies of a.c run.
    fs::path slow = scratch_.path() / "bin" / "slowsh", started = scratch_.path() / "copying";
    write_file(slow, "#!/bin/sh\ntouch '" + started.string() + "'\nsleep 1\nexec '" +
                         std::string(ZAV_SUITE_DIR) + "/zavsh' \"$@\"\n");
    fs::permissions(slow, fs::perms::owner_all);
    std::string comspec = "C:" + slow.string();
    for (char& c : comspec)
        if (c == '/') c = '\\';
    ASSERT_EQ(zav_headless("analyse '*.c'"), 0);

    start(env_ + "COMSPEC='" + comspec + "' zav document 2>&1", 80, 25);
    for (int i = 0; i < 400 && !fs::exists(started); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(started)) << pane();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keys("C-c");
    std::string after = wait_for("done");
    EXPECT_NE(after.find("demo ended 130"), std::string::npos) << after;
    EXPECT_EQ(after.find("The job is complete"), std::string::npos) << after;
    // Told as what it was, not as Esc.
    EXPECT_NE(after.find("zav: srcdoc: stopped by Ctrl-C"), std::string::npos) << after;
    // a.c is documented, or as it was when the Ctrl-C ended its copy.
    std::string a = project("a.c");
    EXPECT_TRUE(a == "int f_a(void) { return 0; }\n" || a.find("Begin VizeRuv Doc") != std::string::npos)
        << a;
    EXPECT_EQ(project("b.c"), "int f_b(void) { return 0; }\n");
    EXPECT_EQ(project("c.c"), "int f_c(void) { return 0; }\n");
}

TEST_F(ChildTerminal, ACtrlCThatEndsAProgramOnTheTerminalEndsThatProgramOnly) {
    // A viewer that Ctrl-C ends (a program that does not catch it).
    fs::path viewer = scratch_.path() / "bin" / "less";
    write_file(viewer, "#!/bin/sh\nexec sleep 60\n");
    fs::permissions(viewer, fs::perms::owner_all);
    write_file(scratch_.path() / "project" / "a.c", "int x;\n");
    ASSERT_EQ(zav_headless("init"), 0);

    start(env_ + "zav setup 2>&1", 80, 25);
    wait_for("Choose what to set up");
    keys("M-F3");
    wait_for("Enter starts the program");
    tmux({"send-keys", "-t", "t", "-l", "a.c"});
    keys("Enter");
    // The viewer has the terminal once the module's screen is away.
    for (int i = 0; i < 100 && pane().find("\u2551") != std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("C-c");
    // The set-up menu is back, and leaving it ends zav as usual.
    wait_for("Choose what to set up");
    keys("Escape");
    std::string after = wait_for("done");
    EXPECT_EQ(after.find("interrupted"), std::string::npos) << after;
    EXPECT_NE(after.find("demo ended 0"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon"), std::string::npos) << after;
}

}  // namespace
