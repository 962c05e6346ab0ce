// The command interpreter zavsh run as a program: COPY and its forms and
// errors, CLS, host programs with their arguments and redirections, the
// forms of its command line, and the interactive shell with the prompt of
// PROMPT.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/scratch_dir.h"

namespace {

// A status of -1 means the program could not be run at all. No test expects that value, so a
// failed start can't be mistaken for an exit code.
struct Ran {
    int status = -1;
    std::string out, err;
};

class Zavsh : public ::testing::Test {
protected:
    ScratchDir dir_{"zavsh"};
    // The directory dest is made here and stays empty, since COPY takes a destination as a
    // directory only when it already exists. The failing assertion in front ends the test before
    // its body runs.
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        dir_.write("a.c", "int a;\n");
        dir_.write("sub/x.c", "int x;\n");
        fs::create_directory(dir_ / "dest");
    }
    // Starts zavsh in the scratch directory with each element of args as a separate argument, and
    // collects its exit status and both output streams.
    Ran run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
            const std::string& input = "") {
        ProcessSpec spec;
        spec.argv = {ZAV_SUITE_DIR "/zavsh"};
        spec.argv.insert(spec.argv.end(), args.begin(), args.end());
        spec.env = env;
        // Adds a default only when the caller has not set that variable, so no name occurs twice.
        // The head keeps the equals sign: "PATH=/usr/bin:/bin" gives "PATH=", which matches a
        // given "PATH=/x" but not "PATHS=/x".
        for (const char* base : {"PATH=/usr/bin:/bin", "ZAV_DRIVES=C:/"}) {
            std::string head = std::string(base).substr(0, std::string(base).find('=') + 1);
            bool given = false;
            for (const std::string& e : env) given = given || e.rfind(head, 0) == 0;
            if (!given) spec.env.push_back(base);
        }
        spec.dir = dir_.path().string();
        // Written even when the input is empty, so an interactive shell meets end of file instead
        // of waiting at the terminal of the test run.
        write_file(dir_ / ".in", input);
        spec.stdin_path = (dir_ / ".in").string();
        spec.stdout_path = (dir_ / ".out").string();
        spec.stderr_path = (dir_ / ".err").string();
        ProcessEnd end;
        Ran r;
        if (process_run(spec, &end) != 0) return r;
        r.status = end.status;
        r.out = slurp(dir_ / ".out");
        r.err = slurp(dir_ / ".err");
        return r;
    }
    // The whole command is one argument after /c, so splitting it into words and reading its
    // quotes is left to zavsh.
    Ran c(const std::string& command) { return run({"/c", command}); }
    std::string read(const std::string& rel) { return slurp(dir_ / rel); }
};

const char kCopied[] = "        1 file(s) copied\r\n";

// The rows share one directory. In the second, A.C and DEST find a.c and dest despite their case,
// but the new file is named as typed, dest/A.C. With no destination, sub/x.c lands in the current
// directory as x.c.
TEST_F(Zavsh, CopyCopiesToAFileADirectoryOrNul) {
    struct Case {
        const char* command;
        const char* made;      // the file made (nullptr: none)
        const char* content;
    } cases[] = {
        {"COPY a.c b.c", "b.c", "int a;\n"},
        {"copy A.C DEST", "dest/A.C", "int a;\n"},
        {"COPY sub/x.c dest\\", "dest/x.c", "int x;\n"},
        {"COPY /B a.c b2.c /V", "b2.c", "int a;\n"},
        {"COPY sub/x.c", "x.c", "int x;\n"},
        {"COPY a.c NUL", nullptr, nullptr},
        {"COPY \"a.c\" \"with blank.c\"", "with blank.c", "int a;\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        Ran r = c(k.command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kCopied);
        if (k.made) {
            EXPECT_EQ(read(k.made), k.content);
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "NUL"));
    // The copy has the source's date and time; an existing destination
    // keeps its permissions.
    struct stat sa, sb;
    ASSERT_EQ(stat((dir_ / "a.c").c_str(), &sa), 0);
    ASSERT_EQ(stat((dir_ / "b.c").c_str(), &sb), 0);
    // DOS file times count in steps of two seconds, hence the margin.
    EXPECT_LE(std::abs(static_cast<long>(sa.st_mtime - sb.st_mtime)), 2);
    fs::permissions(dir_ / "b.c", fs::perms::owner_read | fs::perms::owner_write);
    // The source is sub/x.c because b.c already holds the text of a.c; only different text shows
    // that the file was really overwritten.
    ASSERT_EQ(c("COPY sub/x.c b.c").status, 0);
    EXPECT_EQ(read("b.c"), "int x;\n");
    EXPECT_EQ(fs::status(dir_ / "b.c").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Output redirected, appended, or to NUL.
    ASSERT_EQ(c("COPY a.c b.c > log.txt").status, 0);
    ASSERT_EQ(c("COPY a.c b.c >> log.txt").status, 0);
    EXPECT_EQ(read("log.txt"), std::string(kCopied) + kCopied);
    EXPECT_EQ(c("COPY a.c b.c > NUL").out, "");
}

TEST_F(Zavsh, CopyErrorsSayWhatAndChangeNothing) {
    dir_.write("ro.c", "keep\n");
    fs::permissions(dir_ / "ro.c", fs::perms::owner_read);
    struct Case {
        const char* command;
        const char* message;
    } cases[] = {
        {"COPY missing.c b.c", "zavsh: COPY: file not found: missing.c\n"},
        {"COPY a.c ro.c", "zavsh: COPY: access denied: ro.c\n"},
        {"COPY a.c nodir/b.c", "zavsh: COPY: path not found: nodir/b.c\n"},
        {"COPY a.c A.C", "zavsh: COPY: file cannot be copied onto itself: a.c\n"},
        {"COPY *.c b.c", "zavsh: COPY: wildcards are not supported: *.c\n"},
        {"COPY /Q a.c b.c", "zavsh: COPY: invalid switch: /Q\n"},
        {"COPY a.c b.c c.c", "zavsh: COPY: too many parameters: c.c\n"},
        {"COPY", "zavsh: COPY: required parameter missing\n"},
        {"COPY a.c b.c > nodir/log", "zavsh: cannot write nodir/log\n"},
    };
    // A failed redirection must be noticed before the copy starts: the last row names b.c too, and
    // b.c must not exist after the loop.
    for (const Case& k : cases) {
        Ran r = c(k.command);
        EXPECT_EQ(r.status, 1) << k.command;
        EXPECT_EQ(r.err, k.message) << k.command;
        EXPECT_EQ(r.out, "") << k.command;
    }
    EXPECT_EQ(read("ro.c"), "keep\n");
    EXPECT_FALSE(fs::exists(dir_ / "b.c"));
    // A failed COPY must leave no work file behind; rfind with position 0 returns 0 only for a
    // name that begins with the prefix.
    for (const auto& e : fs::directory_iterator(dir_.path()))
        EXPECT_NE(e.path().filename().string().rfind(".zav-new-", 0), 0u) << e.path();
}

TEST_F(Zavsh, HostProgramsGetTheirWordsAsArguments) {
    // Inside quotes a doubled quote stands for one, so say"""hi""" becomes say"hi". Single quotes
    // and $(id) have no meaning and pass unchanged. printf repeats its format for each argument,
    // so the six bars prove six arguments, the last one empty.
    Ran r = c("printf \"%s|\" plain \"two words\" say\"\"\"hi\"\"\" $(id) ';' \"\"");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "plain|two words|say\"hi\"|$(id)|';'||");
    dir_.write("in.txt", "from a file\n");
    EXPECT_EQ(c("cat < in.txt > copy.txt").status, 0);
    EXPECT_EQ(read("copy.txt"), "from a file\n");
    EXPECT_EQ(c("cat in.txt > NUL").out, "");
    EXPECT_EQ(c("sh -c \"exit 9\"").status, 9);

    // A program named in DOS form is found through the drive map (C: is
    // the host root here), in any case.
    dir_.write("bin/hello", "#!/bin/sh\necho \"hello $1\"\n");
    chmod((dir_ / "bin/hello").c_str(), 0755);
    std::string dos = "C:" + fs::canonical(dir_ / "bin/hello").string();
    for (char& ch : dos) ch = ch == '/' ? '\\' : ch;
    r = c(dos + " there");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hello there\n");

    r = c("no-such-program x");
    EXPECT_EQ(r.status, 127);
    EXPECT_EQ(r.err, "zavsh: no-such-program: no such program or command\n");
    dir_.write("bin/notexec", "#!/bin/sh\n");
    // This PATH replaces the default one, so notexec is found but lacks the execute permission:
    // 126, as against 127 for a program not found.
    r = run({"/c", "notexec"}, {"PATH=" + (dir_ / "bin").string()});
    EXPECT_EQ(r.status, 126);
    r = c("a | b");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zavsh: pipes are not supported\n");
    EXPECT_EQ(c("echo \"open").err, "zavsh: a double quote is not closed\n");
}

TEST_F(Zavsh, TheCommandLineFormsAndCls) {
    EXPECT_EQ(run({"/c COPY a.c b.c"}).out, kCopied);           // a DOS command tail
    EXPECT_EQ(run({"/C", "COPY", "a.c", "c.c"}).out, kCopied);   // words joined
    // Joining the words must not lose their bounds: the last argument holds a blank and still has
    // to name one file.
    EXPECT_EQ(run({"/c", "COPY", "a.c", "with blank.c"}).status, 0);
    EXPECT_EQ(read("with blank.c"), "int a;\n");
    EXPECT_EQ(run({"/k", "x"}).status, 64);
    EXPECT_EQ(run({"/c"}).status, 0);
    EXPECT_EQ(c("CLS").out, "");   // standard output is no terminal
    // With a redirection in the command itself the codes are written even to a file: cursor home,
    // then erase the screen.
    ASSERT_EQ(c("cls > screen.txt").status, 0);
    EXPECT_EQ(read("screen.txt"), "\x1b[H\x1b[2J");
}

TEST_F(Zavsh, WithoutSlashCTheUsersShellRunsWithThePromptOfPrompt) {
    // The shell reads its commands from the input, and the code of its exit becomes the status of
    // zavsh.
    Ran r = run({}, {"SHELL=/bin/sh", "PROMPT=[$p]$g$_$e[1m$$$q$h$(touch pwned) `touch pwned2`"}, "exit 3\n");
    EXPECT_EQ(r.status, 3);
    std::string here = fs::canonical(dir_.path()).string();
    // The prompt arrives on standard error. $p gives the directory, $g the >, $_ the line break,
    // $e the escape character and $$ a single $. The equals sign of $q is taken back by the
    // backspace of $h, and $( yields nothing, so "touch pwned)" follows the $ directly. Both touch
    // commands must appear as text; had the shell run them, their files would be in this
    // directory.
    EXPECT_NE(r.err.find("[" + here + "]>\n\x1b[1m$touch pwned) `touch pwned2`"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_FALSE(fs::exists(dir_ / "pwned2"));
    // Without PROMPT the shell keeps its own prompt.
    EXPECT_EQ(run({}, {"SHELL=/bin/sh"}, "exit 4\n").status, 4);
}

}  // namespace
