// Whole trees in one command: a search goes on past every file srcfind
// cannot take, directories, globs and lists name the files, and any path
// is searched whatever its length.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "tests/zav/zav_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of the FILE:LINE:TEXT lines, in the order printed, each once.
std::vector<std::string> files_printed(const std::string& out) {
    std::vector<std::string> files;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon + 1 >= line.size() || !isdigit(static_cast<unsigned char>(line[colon + 1])))
            continue;
        std::string file = line.substr(0, colon);
        if (files.empty() || files.back() != file) files.push_back(file);
    }
    return files;
}

// The lines a program writes on standard output, run in `dir` (no shell).
std::vector<std::string> output_lines(const std::vector<std::string>& argv, const fs::path& dir) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    pid_t pid = program_start({.argv = argv, .cwd = dir, .out_fd = fds[1]});
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    program_wait(pid);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line.rfind("./", 0) == 0 ? line.substr(2) : line);
    return lines;
}

// find's files in byte order, as zav takes a directory.
std::vector<std::string> found_sorted(const std::vector<std::string>& find_args, const fs::path& dir) {
    std::vector<std::string> argv = {"find"};
    argv.insert(argv.end(), find_args.begin(), find_args.end());
    std::vector<std::string> files = output_lines(argv, dir);
    std::sort(files.begin(), files.end());
    return files;
}

// Set 3 as `zav show 3` prints it: each record's tag and output line.
std::vector<std::pair<int, int>> tags_and_lines(const std::string& shown) {
    std::vector<std::pair<int, int>> out;
    std::istringstream in(shown);
    for (std::string line; std::getline(in, line);) {
        int tag = 0, number = 0;
        if (std::sscanf(line.c_str(), "tag=%d output_line=%d", &tag, &number) == 2) out.emplace_back(tag, number);
    }
    return out;
}

using ZavTrees = ZavRun;

// Each file that stops srcfind is named with the line it stopped at, the
// file is searched again but for that line's words, the files after it are
// searched, and the one summary counts every file and line searched. The
// lines after the stop read as they would: a comment opened on the line
// goes on over them.
TEST_F(ZavTrees, EveryStopperIsNamedAndTheWholeTreeIsSearched) {
    struct Case {
        const char* what;
        std::string stopper;      // line 2 of stop.c
        bool in_code_after;       // line 3 is code, not comment
        std::string said;         // zav's words about line 2
    } cases[] = {
        {"a line too long", "/* " + std::string(260, 'x') + " */", true, "it holds more than 254 characters"},
        {"a line too long that opens a comment", "/* " + std::string(260, 'x'), false,
         "it holds more than 254 characters"},
        {"a line too long with a literal", "char *s = \"" + std::string(260, 'x') + "\\\" /* \";", true,
         "it holds more than 254 characters"},
        {"an #include of a macro", "#include CONFIG_HEADER", true,
         "it is an #include whose name is in neither <> nor \"\""},
        {"an #include of a macro and a comment", "#include CONFIG_HEADER /* a comment that goes on", false,
         "it is an #include whose name is in neither <> nor \"\""},
        {"an #include in the text of an #error", "#error do not #include this file directly", true,
         "it is an #include whose name is in neither <> nor \"\""},
    };
    for (const Case& c : cases) {
        fs::remove_all(root_ / "proj");
        write("proj/a.c", "int alpha;\nint beta;\n");
        write("proj/stop.c", "int alpha = 1;\n" + c.stopper + "\nint alpha_after = alpha;\n");
        write("proj/z.c", "int alpha;\n");
        ZavResult r = zav({"find", "alpha", "a.c", "stop.c", "z.c"}, {}, (root_ / "proj").string());
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, std::string("a.c:1:int alpha;\n"
                                     "stop.c:1:int alpha = 1;\n") +
                             (c.in_code_after ? "stop.c:3:int alpha_after = alpha;\n" : "") +
                             "z.c:1:int alpha;\n"
                             "3 files  -  6 lines scanned\n" +
                             (c.in_code_after ? "    4" : "    3") + " occurrences of [alpha] in 3 files\n")
            << c.what;
        // Named once, by zav: srcfind's message box of the stop is not
        // passed on as well.
        EXPECT_EQ(r.err, "zav: stop.c:2: line not searched: " + c.said + "; every other line of the file was\n")
            << c.what;
        // One search under one tag, its output lines one run from 1.
        std::vector<std::pair<int, int>> records = tags_and_lines(zav({"show", "3"}).out);
        int last_tag = records.empty() ? 0 : records.back().first;
        int expected = 1;
        for (const auto& [tag, number] : records) {
            if (tag != last_tag) continue;
            EXPECT_EQ(number, expected++) << c.what;
        }
        EXPECT_EQ(expected - 1, c.in_code_after ? 12 : 11) << c.what << ": headers, blank lines, hits and summary";
    }

    // Every line srcfind would stop at in a file is named, and the file is
    // searched once more, but for them; a line that cannot be passed over
    // (its comment and literal marks alone pass srcfind's line) ends the
    // file's search there.
    fs::remove_all(root_ / "proj");
    write("proj/two.c", "int alpha;\n#include A\nint alpha;\n/* " + std::string(300, 'x') + " */\nint alpha;\n");
    write("proj/wall.c", "int alpha;\n/*" + std::string(300, '*') + "*/\nint alpha;\n");
    write("proj/z.c", "int alpha;\n");
    ZavResult two = zav({"find", "-v", "alpha", "two.c", "wall.c", "z.c"}, {}, (root_ / "proj").string());
    EXPECT_EQ(two.out, "two.c:1:int alpha;\ntwo.c:3:int alpha;\ntwo.c:5:int alpha;\nwall.c:1:int alpha;\nz.c:1:int "
                       "alpha;\n3 files  -  7 lines scanned\n    5 occurrences of [alpha] in 3 files\n")
        << two.err;
    EXPECT_TRUE(contains(two.err, "zav: two.c:2: line not searched: it is an #include")) << two.err;
    EXPECT_TRUE(contains(two.err, "zav: two.c:4: line not searched: it holds more than 254 characters")) << two.err;
    EXPECT_TRUE(contains(two.err, "zav: wall.c: searched to line 1 of 3 only: line 2 holds more than 254 characters\n"))
        << two.err;
    size_t runs = 0;
    for (size_t at = two.err.find("srcfind ended"); at != std::string::npos; at = two.err.find("srcfind ended", at + 1))
        ++runs;
    EXPECT_EQ(runs, 3u) << "one run more for each file stopped in: " << two.err;

    // The text search and the search phase of search and replace go on
    // too, each with its own summary.
    fs::remove_all(root_ / "proj");
    write("proj/a.c", "int alpha;\n");
    write("proj/stop.c", "int alpha;\n/* " + std::string(300, 'y') + " */\nint alpha;\n");
    write("proj/z.c", "int alpha;\n");
    const std::string proj = (root_ / "proj").string();
    ZavResult text = zav({"text", "alpha", "a.c", "stop.c", "z.c"}, {}, proj);
    EXPECT_EQ(text.status, 2);
    EXPECT_TRUE(contains(text.out, "a.c:1:int alpha;\nstop.c:1:int alpha;\nstop.c:3:int alpha;\nz.c:1:int alpha;\n"
                                   "3 files  -  5 lines scanned\n    4 occurrences of [alpha] in 3 files\n"))
        << text.out;
    ZavResult sar = zav({"replace-search", "alpha", "a.c", "stop.c", "z.c"}, {}, proj);
    EXPECT_EQ(sar.status, 2);
    EXPECT_TRUE(contains(sar.out, "a.c:1:int alpha;\nstop.c:1:int alpha;\nstop.c:3:int alpha;\nz.c:1:int alpha;\n"
                                  "3 files  -  5 lines searched\n    4 occurrences of [alpha] in 3 files\n"))
        << sar.out;
    std::string set8 = zav({"show", "8"}).out;
    EXPECT_TRUE(contains(set8, "file_name=\"STOP.C\" directory=\"W:\\\" line=1")) << set8;
    EXPECT_EQ(std::count(set8.begin(), set8.end(), '\n'), 12) << set8;
    // The replace phase cannot copy the file with the long line: it is left
    // as it is, named, and every other file is rewritten.
    std::string stop_before = slurp(root_ / "proj/stop.c");
    ZavResult replace = zav({"replace", "alpha", "beta"}, {}, proj);
    EXPECT_EQ(replace.status, 2) << replace.err;
    EXPECT_TRUE(contains(replace.err, "stop.c: line 2 holds more than 253 characters, which srcfind's replace phase "
                                      "cannot copy: the file is left as it is"))
        << replace.err;
    EXPECT_EQ(slurp(root_ / "proj/a.c"), "int beta;\n");
    EXPECT_EQ(slurp(root_ / "proj/z.c"), "int beta;\n");
    EXPECT_EQ(slurp(root_ / "proj/stop.c"), stop_before);
}

// A file that cannot be opened is named; a search that stops in the first
// file of a directory still searches every other file of it.
TEST_F(ZavTrees, AFileThatCannotBeOpenedIsNamedAndTheOthersSearched) {
    write("proj/a.c", "int alpha;\n");
    write("proj/z.c", "int alpha;\n");
    ZavResult r = zav({"find", "alpha", "a.c", "gone.c", "z.c"}, {}, (root_ / "proj").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "a.c:1:int alpha;\nz.c:1:int alpha;\n2 files  -  2 lines scanned\n"
                     "    2 occurrences of [alpha] in 2 files\n");
    EXPECT_EQ(r.err, "zav: gone.c: not searched: it does not exist\n");
}

// A directory means its C sources, recursively, in byte order of their
// paths, without hidden ones: the files find gives. -g chooses others.
TEST_F(ZavTrees, ADirectoryAndAGlobNameTheFilesFindGives) {
    for (const char* name : {"src/a.c", "src/b.h", "src/notes.txt", "src/a-b/x.c", "src/a/y.c", "src/a/deep/er/z.h",
                             "src/.hidden/h.c", "src/.dot.c", "src/fs/ext4/inode.c", "src/fs/fat/inode.c",
                             "src/fs/inode.c", "src/fs/ext4/other.c", "src/UPPER.C"})
        write(name, "int hit;\n");
    fs::create_symlink("a.c", root_ / "src/link.c");

    ZavResult dir = zav({"find", "hit", "src"});
    EXPECT_EQ(dir.status, 0) << dir.err;
    EXPECT_EQ(files_printed(dir.out),
              found_sorted({"src", "-type", "f", "(", "-name", "*.c", "-o", "-name", "*.h", ")", "-not", "-path",
                            "*/.*"},
                           root_));

    ZavResult glob = zav({"find", "hit", "src/fs/*/inode.c"});
    EXPECT_EQ(glob.status, 0) << glob.err;
    EXPECT_EQ(files_printed(glob.out),
              found_sorted({"src/fs", "-mindepth", "2", "-maxdepth", "2", "-name", "inode.c"}, root_));

    ZavResult txt = zav({"find", "-g", "*.txt", "hit", "src"});
    EXPECT_EQ(files_printed(txt.out), (std::vector<std::string>{"src/notes.txt"})) << txt.err;
    ZavResult no_h = zav({"find", "-g", "!*.h", "-g", "!fs", "hit", "src"});
    EXPECT_EQ(files_printed(no_h.out),
              (std::vector<std::string>{"src/a-b/x.c", "src/a.c", "src/a/y.c"}))
        << no_h.err;
    ZavResult upper = zav({"find", "-g", "*.[cC]", "hit", "src/UPPER.C", "src"});
    EXPECT_EQ(files_printed(upper.out).front(), "src/UPPER.C") << "named first, taken once";
    EXPECT_EQ(std::count(upper.out.begin(), upper.out.end(), '\n'), 10) << upper.out;
}

// What names no file is named, with status 2, never a search of nothing
// that ends well.
TEST_F(ZavTrees, WhatNamesNoFileIsNamed) {
    write("src/a.c", "int hit;\n");
    fs::create_directories(root_ / "empty");
    struct Case {
        std::vector<std::string> files;
        const char* said;
    } cases[] = {
        {{"src/*/a.c"}, "zav: 'src/*/a.c' matches no file\n"},
        {{"src/*.zz"}, "zav: 'src/*.zz' matches no file\n"},
        {{"empty"}, "zav: empty is a directory with no *.c or *.h file\n"},
        {{"src", "@" + (root_ / "none.lst").string()}, "does not exist\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"find", "hit"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        ZavResult r = zav(args);
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_TRUE(contains(r.err, c.said)) << r.err;
    }
}

// "@-" reads the list of files from standard input; a list on a pipe (as
// @<(git ls-files '*.c') gives one) is read as it comes.
TEST_F(ZavTrees, AListComesFromStandardInputOrAPipe) {
    write("proj/a.c", "int hit;\n");
    write("proj/sub/b.c", "int hit;\n");
    write("proj/list", "sub/b.c\n; a comment\n\na.c\n");
    const std::string proj = (root_ / "proj").string();
    stdin_path_ = (root_ / "proj/list").string();
    ZavResult r = zav({"find", "hit", "@-"}, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_printed(r.out), (std::vector<std::string>{"sub/b.c", "a.c"}));

    fs::path fifo = root_ / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    stdin_path_ = fifo.string();
    std::thread writer([&] { write_file(fifo, "a.c\nsub/b.c\n"); });
    r = zav({"find", "hit", "@/dev/fd/0"}, {}, proj);
    writer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_printed(r.out), (std::vector<std::string>{"a.c", "sub/b.c"}));
}

// A path outside the working directory, and one inside it, longer than a
// DOS path may be: both searched, printed with their host paths.
TEST_F(ZavTrees, ADeepPathAnywhereIsSearched) {
    std::string deep = "outside/" + std::string(40, 'd') + "/" + std::string(40, 'e') + "/" + std::string(30, 'f');
    write(deep + "/far.c", "int hit;\n");
    write(deep + "/far2.h", "int hit;\n");
    std::string inner = std::string(50, 'i') + "/" + std::string(30, 'j');
    write("work/" + inner + "/near.c", "int hit;\n");
    fs::path far = root_ / deep;
    ZavResult r = zav({"find", "hit", far.string(), "."}, {}, (root_ / "work").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_printed(r.out), (std::vector<std::string>{(far / "far.c").string(), (far / "far2.h").string(),
                                                               inner + "/near.c"}))
        << r.out;
    EXPECT_EQ(r.err, "");
}

// -i: zav follows the include lines for the whole search, INCLUDE a host
// list; a header is searched once, after the files named, a directory of
// INCLUDE that does not exist is named once, a name found nowhere too.
TEST_F(ZavTrees, IncludesAreFollowedAcrossTheWholeSearch) {
    write("proj/a.c", "#include <one.h>\n#include \"two.h\"\nint hit;\n");
    write("proj/stop.c", "#include <two.h>\n#include MACRO\nint hit;\n");
    write("proj/z.c", "#include <one.h>\n#include <nowhere.h>\nint hit;\n");
    write("inc1/one.h", "#include <three.h>\nint hit;\n");
    write("inc2/two.h", "int hit;\n");
    write("inc2/three.h", "int hit;\n");
    std::string include = (root_ / "inc1").string() + ":" + (root_ / "missing").string() + ":" +
                          (root_ / "inc2").string();
    ZavResult r = zav({"find", "-i", "hit", "a.c", "stop.c", "z.c"}, {"INCLUDE=" + include}, (root_ / "proj").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(files_printed(r.out),
              (std::vector<std::string>{"a.c", "stop.c", "z.c", (root_ / "inc1/one.h").string(),
                                        (root_ / "inc2/two.h").string(), (root_ / "inc2/three.h").string()}))
        << r.out << r.err;
    EXPECT_TRUE(contains(r.err, "zav: INCLUDE names " + (root_ / "missing").string() + ", which is not a directory"))
        << r.err;
    EXPECT_EQ(r.err.find("INCLUDE names"), r.err.rfind("INCLUDE names")) << r.err;
    EXPECT_TRUE(contains(r.err, "zav: nowhere.h is included (by z.c) but was found neither")) << r.err;
    EXPECT_TRUE(contains(r.err, "zav: stop.c:2: line not searched: it is an #include")) << r.err;
}

// With git, a directory leaves out what git ignores; --no-ignore takes it.
TEST_F(ZavTrees, WhatGitIgnoresIsLeftOutUnlessAskedFor) {
    const std::string git = fs::exists("/usr/bin/git") ? "/usr/bin/git" : fs::exists("/bin/git") ? "/bin/git" : "";
    if (git.empty() || run_program({git, "--version"}) != 0) GTEST_SKIP() << "git is not installed";
    write("repo/.gitignore", "build/\ngen.c\n");
    write("repo/main.c", "int hit;\n");
    write("repo/gen.c", "int hit;\n");
    write("repo/build/out.c", "int hit;\n");
    write("repo/new.c", "int hit;\n");
    const std::string repo = (root_ / "repo").string();
    ASSERT_EQ(run_program({git, "-C", repo, "init", "-q"}), 0);
    ASSERT_EQ(run_program({git, "-C", repo, "add", "main.c"}), 0);
    ZavResult r = zav({"find", "hit", "."}, {}, repo);
    EXPECT_EQ(files_printed(r.out), (std::vector<std::string>{"main.c", "new.c"})) << r.err;
    r = zav({"find", "--no-ignore", "hit", "."}, {}, repo);
    EXPECT_EQ(files_printed(r.out), (std::vector<std::string>{"build/out.c", "gen.c", "main.c", "new.c"})) << r.err;
}

// The analysis and the file times take directories too; a file that
// cannot be read is left out and named, the others analysed.
TEST_F(ZavTrees, AnalyseAndFileTimesTakeADirectory) {
    write("proj/src/one.c", "int one(void) { return two(); }\n");
    write("proj/src/sub/two.c", "int two(void) { return 0; }\n");
    write("proj/src/notes.txt", "no source\n");
    const std::string proj = (root_ / "proj").string();
    ZavResult a = zav({"analyse", "src", "gone.c"}, {}, proj);
    EXPECT_EQ(a.status, 2) << a.err;
    EXPECT_TRUE(contains(a.out, "2 files, 2 functions, 1 calls")) << a.out;
    EXPECT_TRUE(contains(a.err, "gone.c: Can't open input file: [gone.c]; the file is left out")) << a.err;
    ZavResult t = zav({"file-times", "src"}, {"ZAV_CLOCK=2007-03-04 10:20:30"}, proj);
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.out, "zav: 2 files given the date and time\n");
}

}  // namespace
