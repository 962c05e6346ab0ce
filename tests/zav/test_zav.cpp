// zav end to end: the data directory and its reset, the searches through
// srcfind with their FILE:LINE:TEXT output, exit statuses, and show.
#include <sys/stat.h>

#include "tests/zav/zav_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The sample project's hits of list_find, as grep -n would show them with
// the lines trimmed (srcfind trims by default).
const char kSampleHits[] =
    "data/sample/list.c:6:struct counter *list_find(struct counter *head, const char *name)\n"
    "data/sample/main.c:28:struct counter *c = list_find(words, word);\n";

TEST_F(ZavRun, InitCreatesTheDataDirectoryAndResetsAllData) {
    ZavResult r = zav({"init"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(data_ / "ZAV.DB"));
    EXPECT_TRUE(fs::exists(data_ / "ZAV00.DAT"));

    // A search fills set 3; a second init empties it and puts the
    // configuration back, result tag included.
    write("a.c", "int alpha;\n");
    ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0);
    EXPECT_TRUE(contains(zav({"show", "3"}).out, "line=1 text=\"int alpha;\""));
    EXPECT_TRUE(contains(zav({"show", "0"}).out, "result_tag = 1\n"));
    ASSERT_EQ(zav({"init"}).status, 0);
    EXPECT_EQ(zav({"show", "3"}).out, "");
    EXPECT_TRUE(contains(zav({"show", "0"}).out, "result_tag = 0\n"));
}

TEST_F(ZavRun, ShowConfigurationPrintsTheDefaults) {
    ZavResult r = zav({"show", "0"});   // no database yet: init runs first
    ASSERT_EQ(r.status, 0) << r.err;
    // (The viewer and editor depend on PATH: test_launch_defaults.cpp.)
    const char* expected[] = {
        "swap_paths = \"C:\\TMP;.\"\n",
        "ems_option = 0x0001\n",
        "drive_scenarios = \"C\",\"\",\"\",\"\",\"\"\n",
        "drive_option = 1\n",
        "search_title = \"TEXT / C IDENTIFIER SEARCH REPORT\"\n",
        "search_lines = 60\n",
        "search_date = none\n",
        "function_options = 228\n",
        "root_function = \"main\"\n",
        "replace_backup_ext = \"BAK\"\n",
    };
    for (const char* line : expected) EXPECT_TRUE(contains(r.out, line)) << line << r.out;
    // The prompt default names PROMPT.ANS in the suite directory.
    EXPECT_TRUE(contains(r.out, "shell_prompt = \"@S:\\PROMPT.ANS\"\n")) << r.out;
}

TEST_F(ZavRun, FindPrintsTheHitsOfTheSampleProject) {
    ZavResult r = zav({"find", "list_find", "data/sample/list.c", "data/sample/main.c"}, {}, ZAV_SOURCE_DIR);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string summary = std::string(kSampleHits) + "2 files  -  ";
    EXPECT_EQ(r.out.substr(0, summary.size()), summary) << r.out;
    EXPECT_TRUE(contains(r.out, "lines scanned\n    2 occurrences of [list_find] in 2 files\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "\033")) << "no highlighting into a file";
    EXPECT_EQ(r.err, "");
}

TEST_F(ZavRun, EachSearchPrintsOnlyItsOwnRun) {
    write("a.c", "int alpha;\nint beta;\n");
    ASSERT_EQ(zav({"find", "alpha", "a.c"}).status, 0);
    ZavResult second = zav({"find", "beta", "a.c"});
    EXPECT_EQ(second.out.substr(0, 15), "a.c:2:int beta;") << second.out;
    EXPECT_FALSE(contains(second.out, "alpha")) << second.out;
    ZavResult third = zav({"text", "-c", "ALP*A", "a.c"});
    EXPECT_EQ(third.out.substr(0, 17), "a.c:1:int alpha;\n") << third.out;
    EXPECT_FALSE(contains(third.out, "beta")) << third.out;
}

TEST_F(ZavRun, TerminalOutputHighlightsTheMatchedCharacters) {
    write("a.c", "x = list_find(a) + list_find(b);\n");
    ZavResult r = zav({"find", "list_find", "a.c"}, {}, "", true);
    if (r.status == -2) GTEST_SKIP() << "no pseudo-terminal";
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out;
    for (char c : r.out)
        if (c != '\r') out += c;
    EXPECT_EQ(out.substr(0, out.find('\n') + 1),
              "a.c:1:x = \033[01;31mlist_find\033[m(a) + \033[01;31mlist_find\033[m(b);\n")
        << out;
}

TEST_F(ZavRun, ReplaceSearchReportsFoundAndPrintsSet8) {
    write("a.c", "\tint gamma = gamma + 1;\n");
    ZavResult found = zav({"replace-search", "gamma", "a.c"});
    EXPECT_EQ(found.status, 0) << found.err;
    // The line is kept as read (the tab), and set 8 carries both columns.
    EXPECT_EQ(found.out.substr(0, 29), "a.c:1:\tint gamma = gamma + 1;") << found.out;
    EXPECT_TRUE(contains(zav({"show", "8"}).out, "columns=6,14,0,")) << zav({"show", "8"}).out;
    ZavResult missing = zav({"replace-search", "delta", "a.c"});
    EXPECT_EQ(missing.status, 1) << missing.err;
    EXPECT_FALSE(contains(missing.out, "gamma")) << "set 8 starts empty";
}

TEST_F(ZavRun, ExitStatusesAndMessages) {
    write("a.c", "int alpha;\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;   // part of standard error
    } cases[] = {
        {{}, 64, "no command given"},
        {{"frobnicate"}, 64, "unknown command 'frobnicate'"},
        {{"find", "-x", "alpha", "a.c"}, 64, "unknown option '-x'"},
        {{"text", "-i", "alpha", "a.c"}, 64, "unknown option '-i'"},
        {{"find", "alpha"}, 64, "needs identifiers and at least one FILE"},
        {{"find", "  ", "a.c"}, 64, "only blanks"},
        {{"show", "64"}, 64, "one set number from 0 to 63"},
        {{"init", "extra"}, 64, "takes no arguments"},
        {{"document", "lines", "extra"}, 64, "zav: document takes at most 1 argument; 'extra' is one too many"},
        {{"show", "3", "8"}, 64, "zav: show takes at most 1 argument; '8' is one too many"},
        // srcfind's own errors come back with its status and its message.
        {{"find", "a b c d e f g h i j k", "a.c"}, 2, "Can't search for more than 10 identifiers in one pass"},
        {{"find", "alpha", "missing.c"}, 2, "zav: missing.c: not searched: it does not exist\n"},
    };
    for (const Case& c : cases) {
        ZavResult r = zav(c.args);
        EXPECT_EQ(r.status, c.status) << (c.args.empty() ? "" : c.args[0]) << " " << r.err;
        EXPECT_TRUE(contains(r.err, c.err)) << r.err;
    }
    ZavResult help = zav({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "find [-citw] [-g GLOB] IDENTIFIERS FILE...")) << help.out;
}

TEST_F(ZavRun, AFileThatCannotBeOpenedStopsNoSearchAndIsNotTakenForAnInterruption) {
    // srcfind stops at a file it cannot open with its interrupted summary;
    // the user interrupted nothing: zav names the file, searches the files
    // after it, and the search's one summary is whole.
    write("a.c", "int alpha;\n");
    write("b.c", "int alpha;\n");
    for (const char* job : {"find", "replace-search"}) {
        ZavResult r = zav({job, "alpha", "a.c", "missing.c", "b.c"});
        EXPECT_EQ(r.status, 2) << job << r.err;
        EXPECT_TRUE(contains(r.out, "a.c:1:int alpha;\nb.c:1:int alpha;\n2 files  -  2 lines ")) << job << r.out;
        EXPECT_TRUE(contains(r.err, "zav: missing.c: not searched: it does not exist\n")) << job << r.err;
        EXPECT_FALSE(contains(r.out, "INTERRUPTED")) << job << r.out;
        EXPECT_FALSE(contains(r.out, "STOPPED")) << job << r.out;
        ZavResult set = zav({"show", std::string(job) == "find" ? "3" : "8"});
        EXPECT_FALSE(contains(set.out, "INTERRUPTED")) << job << set.out;
    }
}

TEST_F(ZavRun, OperandsAreNeverTakenForOptionsOfSrcfind) {
    // A file whose name begins with '-' is searched, not read as options.
    write("-w.c", "int  alpha;\n");
    ZavResult r = zav({"find", "--", "alpha", "-w.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 17), "-w.c:1:int alpha;") << r.out;
}

}  // namespace

namespace {

TEST_F(ZavRun, RefusesAWorkingDirectoryWithADatabaseOfItsOwn) {
    // srcfind would open this one before the data directory's.
    write("a.c", "int alpha;\n");
    write("zav.db", "not ours");
    ZavResult r = zav({"find", "alpha", "a.c"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "which srcfind would use in place of the database")) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace

namespace {

// A list file that is no regular file or pipe (a device without end, a
// directory) is refused at once, with its name, by every command that reads
// lists; a pipe without a writer reads as empty. None waits or reads
// without end.
TEST_F(ZavRun, AListFileThatIsNoRegularFileIsRefusedAtOnce) {
    write("a.c", "int alpha;\n");
    fs::path fifo = root_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(root_ / "dir");
    const std::pair<std::string, const char*> lists[] = {
        {fifo.string(), "names no file"},
        {"/dev/zero", "is not a regular file or a pipe"},
        {(root_ / "dir").string(), "is not a regular file or a pipe"},
    };
    for (const auto& [list, said] : lists) {
        for (const char* command : {"find", "analyse"}) {
            std::vector<std::string> args = {command};
            if (std::string(command) == "find") args.push_back("alpha");
            args.push_back("@" + list);
            ZavResult r = zav(args);
            EXPECT_EQ(r.status, 2) << command << " " << list;
            EXPECT_TRUE(contains(r.err, "the list file " + list + " " + said)) << r.err;
        }
    }
}

}  // namespace
