// The function analyzer run over fixture projects: the records of sets 4
// to 7, the analysis number, and the files it leaves out.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "shell/suite_files.h"
#include "tests/support/program_call.h"
#include "tests/shell/shell_fixture.h"

namespace {

class SrcfuncRun : public ShellScratch {
protected:
    void SetUp() override {
        ShellScratch::SetUp();
        open_database();
        reset_suite_data();
        db_close();
    }

    ProgramRun run(const std::vector<std::string>& args) {
        ProgramCall call{.argv = {std::string(ZAV_SUITE_DIR) + "/srcfunc"},
                         .clean_env = true,
                         .env = {"ZAV_DRIVES=C:" + root_.string(), "DBPATH=C:\\"}};
        call.argv.insert(call.argv.end(), args.begin(), args.end());
        return program_output(call, root_);
    }

    // The records of a set through `show`, sorted.
    template <typename Show>
    std::vector<std::string> records(int set, Show show) {
        std::vector<std::string> out;
        // An ASSERT macro cannot be used in a function that returns a value, so a failed open is
        // only noted here and the reading goes on.
        EXPECT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
        // The one pointer from set_open() serves for the whole loop, its record changing with each
        // rec_next(). So `show` must copy out what it needs, as the lambdas here do by returning
        // strings.
        uint8_t* r = set_open(set);
        for (int ok = rec_first(set); ok; ok = rec_next(set)) out.push_back(show(r));
        set_close(set);
        db_close();
        // Expected lists have to be in the byte order of the finished strings, not in record or
        // line order: "four@5" comes before "twice@1".
        std::sort(out.begin(), out.end());
        return out;
    }
    // A field that is full has no terminating zero, so the width bounds the search: a name of
    // exactly 30 characters is read whole and does not run into the next field.
    static std::string text(const uint8_t* r, int offset, int width) {
        const char* p = reinterpret_cast<const char*>(r + offset);
        return std::string(p, strnlen(p, width));
    }
    static std::string num(const uint8_t* r, int offset) { return std::to_string(int32_t(le32(r + offset))); }

    // Gives "ANALYSIS DIRECTORY+MODULE FUNCTION@LINE". The stored directory ends in its backslash,
    // so the two join without a separator, as in "1 LIB\UTIL.C four@5".
    std::vector<std::string> definitions() {
        return records(SET_DEFINITIONS, [](const uint8_t* rec) {
            return num(rec, REC_ANALYSIS) + " " + text(rec, DEF_DIRECTORY, 70) + text(rec, DEF_MODULE, 12) + " " +
                   text(rec, DEF_FUNCTION, 30) + "@" + num(rec, DEF_LINE);
        });
    }
    std::vector<std::string> calls() {
        return records(SET_CALLS, [](const uint8_t* rec) {
            return num(rec, REC_ANALYSIS) + " " + text(rec, CALL_DIRECTORY, 70) + text(rec, CALL_MODULE, 12) + " " +
                   text(rec, CALL_CALLER, 30) + ">" + text(rec, CALL_CALLED, 30) + "@" + num(rec, CALL_LINE);
        });
    }
    // Gives -1 unless the configuration set holds exactly one record, so a missing or doubled
    // record fails the comparison instead of passing for a number.
    int32_t analysis_number() {
        std::vector<std::string> n = records(SET_CONFIG, [](const uint8_t* r) { return num(r, CFG_ANALYSIS_NUMBER); });
        return n.size() == 1 ? std::stoi(n[0]) : -1;
    }
};

const char kMain[] =
    "#include \"util.h\"\n"
    "int main(void)\n"
    "{\n"
    "\treturn twice(3) + puts(\"x\");\n"
    "}\n";
const char kUtil[] =
    "int twice(int n)\n"
    "{\n"
    "\treturn n + n;\n"
    "}\n"
    "int four(void) { return twice(2); }\n";

// The two sources give three functions (main, twice, four) and three calls (main to twice, main to
// puts, four to twice).
TEST_F(SrcfuncRun, WritesOneRunOfRecordsAndReplacesTheRunBefore) {
    write("MAIN.C", kMain);
    write("lib/util.c", kUtil);
    // The first name has no extension and still finds MAIN.C; the second is a wildcard below a
    // directory.
    ProgramRun r = run({"main", "lib/*.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("analysis 1: 2 files, 3 functions, 3 calls, 1 functions defined elsewhere"), std::string::npos)
        << r.out;
    EXPECT_EQ(analysis_number(), 1);
    EXPECT_EQ(definitions(), (std::vector<std::string>{"1 LIB\\UTIL.C four@5", "1 LIB\\UTIL.C twice@1",
                                                       "1 MAIN.C main@2"}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"1 LIB\\UTIL.C four>twice@5", "1 MAIN.C main>puts@4",
                                                 "1 MAIN.C main>twice@4"}));
    // One record per function with the calls it makes and the calls of it;
    // the function defined in no source, with its first call.
    EXPECT_EQ(records(SET_FUNCTIONS,
                      [](const uint8_t* rec) {
                          return text(rec, FUNC_NAME, 30) + " " + text(rec, FUNC_MODULE, 12) + "@" + num(rec, FUNC_LINE) +
                                 " makes " + std::to_string(le16(rec + FUNC_CALLS)) + " has " +
                                 std::to_string(le16(rec + FUNC_CALLERS));
                      }),
              (std::vector<std::string>{"four UTIL.C@5 makes 1 has 0", "main MAIN.C@2 makes 2 has 0",
                                        "twice UTIL.C@1 makes 0 has 2"}));
    EXPECT_EQ(records(SET_FUNCTION_DATA,
                      [](const uint8_t* rec) {
                          return text(rec, EXT_MODULE, 12) + " " + text(rec, EXT_FUNCTION, 30) + "@" + num(rec, EXT_LINE);
                      }),
              (std::vector<std::string>{"MAIN.C puts@4"}));

    // Only one of the two files is analysed again, yet the records of MAIN.C must go as well: a
    // run replaces the whole analysis, not just the files it was given. The new twice calls
    // nothing, so the set of calls ends up empty.
    write("lib/util.c", "int twice(int n) { return n * 2; }\n");
    r = run({"lib/util.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(analysis_number(), 2);
    EXPECT_EQ(definitions(), (std::vector<std::string>{"2 LIB\\UTIL.C twice@1"}));
    EXPECT_TRUE(calls().empty());
}

TEST_F(SrcfuncRun, LeavesOutWhatTheRecordsCannotHoldAndSaysSo) {
    write("ok.c", "int ok(void) { return a_function_name_of_thirty_one_x(1) + fine(2); }\n"
                  "int a_function_name_of_thirty_one_x(int x) { return x; }\n");
    write("wide.c", "int w(void) { return 0; }\n/*" + std::string(260, 'x') + "*/\n");
    write("twice.c", "int t(void) { return 0; }\n");
    ProgramRun r = run({"ok.c", "wide.c", "twice.c", "TWICE.C"});
    ASSERT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("wide.c: line 2 is longer than 253 characters; the file is left out"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("ok.c:2: the function name a_function_name_of_thirty_one_x is longer than 30 characters"),
              std::string::npos);
    EXPECT_NE(r.out.find("2 files, 2 functions, 1 calls"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 files left out"), std::string::npos) << r.out;
    EXPECT_EQ(definitions(), (std::vector<std::string>{"1 OK.C ok@1", "1 TWICE.C t@1"}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"1 OK.C ok>fine@1"}));
}

// The documentation job tells modules by name alone, in 12 characters:
// every file gets a name of its own in the run that names it in its
// directory. A long name goes by its short name; a second file of a name
// by a numbered spelling, past one that a file of its directory is named
// (b/ok~2.c, whose own name the run gave away, is spelled in its turn);
// names alike but for case by their DOS names.
TEST_F(SrcfuncRun, EveryFileGetsAModuleNameOfItsOwn) {
    write("ok.c", "int ok(void) { return 0; }\n");
    write("a/ok.c", "int a_ok(void) { return 0; }\n");
    write("b/ok.c", "int b_ok(void) { return 0; }\n");
    write("b/ok~2.c", "int b_ok2(void) { return 0; }\n");
    write("twenty_chars_name1.c", "int tw(void) { return 0; }\n");
    write("a/twenty_chars_name1.c", "int a_tw(void) { return 0; }\n");
    write("fs_context.c", "int fc(void) { return 0; }\n");
    write("a/Case.c", "int upper(void) { return 0; }\n");
    write("a/case.c", "int lower(void) { return 0; }\n");
    ProgramRun r = run({"ok.c", "a/ok.c", "b/ok.c", "b/ok~2.c", "twenty_chars_name1.c", "a/twenty_chars_name1.c",
                        "fs_context.c", "a/*.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("9 files, 9 functions"), std::string::npos) << r.out;
    EXPECT_EQ(definitions(), (std::vector<std::string>{
                                 "1 A\\CASE.C upper@1", "1 A\\CASE~GDV.C lower@1", "1 A\\OK~2.C a_ok@1",
                                 "1 A\\TWEN~SMM~2.C a_tw@1", "1 B\\OK~2~2.C b_ok2@1", "1 B\\OK~3.C b_ok@1",
                                 "1 FS_CONTEXT.C fc@1", "1 OK.C ok@1", "1 TWEN~SMM.C tw@1"}));
}

TEST_F(SrcfuncRun, AFileThatCannotBeFoundIsLeftOutAndTheOthersAnalysed) {
    write("ok.c", "int ok(void) { return 0; }\n");
    write("more.c", "int more(void) { return 0; }\n");
    ASSERT_EQ(run({"ok.c"}).status, 0);
    ProgramRun r = run({"ok.c", "missing.c", "more.c"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing.c: Can't open input file: [missing.c]; the file is left out"), std::string::npos)
        << r.err;
    EXPECT_EQ(analysis_number(), 2);
    EXPECT_EQ(definitions(), (std::vector<std::string>{"2 MORE.C more@1", "2 OK.C ok@1"}));
    EXPECT_EQ(run({}).status, 64);
}

// A source of `functions` functions f0, f1... each calling the names
// g0 .. g<calls - 1>, of which g0 .. g<defined - 1> are defined in it.
std::string calling_source(int functions, int calls, int defined) {
    std::string text;
    for (int g = 0; g < defined; ++g) text += "int g" + std::to_string(g) + "(void) { return 0; }\n";
    for (int f = 0; f < functions; ++f) {
        text += "int f" + std::to_string(f) + "(void)\n{\n";
        for (int c = 0; c < calls; c += 10) {
            text += "\t";
            for (int k = c; k < c + 10 && k < calls; ++k) text += "g" + std::to_string(k) + "();";
            text += "\n";
        }
        text += "}\n";
    }
    return text;
}

// A run whose calls would take more of set 5's index than leaves room for
// the documentation's moves of their lines keeps the calls of its own
// functions, the callers of its boxes, and counts the others.
TEST_F(SrcfuncRun, ARunOfVeryManyCallsKeepsTheCallsOfItsOwnFunctions) {
    write("calls.c", calling_source(2000, 100, 1));
    ProgramRun r = run({"calls.c"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("2001 functions, 2000 calls of these functions (the 198000 calls of functions defined "
                         "elsewhere are counted, not kept"),
              std::string::npos)
        << r.out;
    std::vector<std::string> kept = calls();
    ASSERT_EQ(kept.size(), 2000u);
    EXPECT_EQ(kept[0], "1 CALLS.C f0>g0@4");
    EXPECT_EQ(records(SET_FUNCTION_DATA, [](const uint8_t* rec) { return text(rec, EXT_FUNCTION, 30); }).size(), 99u);
    std::vector<std::string> made = records(SET_FUNCTIONS, [](const uint8_t* rec) {
        return text(rec, FUNC_NAME, 30) + " makes " + std::to_string(le16(rec + FUNC_CALLS));
    });
    EXPECT_NE(std::find(made.begin(), made.end(), "f7 makes 100"), made.end());
}

TEST_F(SrcfuncRun, ARunThatDoesNotFitItsIndexLeavesNoPartOfIt) {
    // 3 000 functions of 110 calls each of the run's own functions: more
    // than the calls' index holds.
    std::string big = calling_source(3000, 110, 110);
    write("big.c", big);
    ProgramRun r = run({"big.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the analysis of these files does not fit ZAV05.IDX (1 files): nothing of it was written"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(definitions().empty());
    EXPECT_TRUE(calls().empty());
    write("ok.c", "int ok(void) { return 0; }\n");
    ASSERT_EQ(run({"ok.c"}).status, 0);
    EXPECT_EQ(definitions(), (std::vector<std::string>{"2 OK.C ok@1"}));
}

// Whether process `pid` holds a descriptor on a file whose path ends in `name`.
bool has_open(pid_t pid, const std::string& name) {
    // With the error code, a process that is gone or cannot be looked at gives an empty listing
    // and so false. A descriptor closed between the listing and the reading of its link is passed
    // over.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        // The size test has to come first: without it the subtraction would wrap around for a
        // target shorter than `name`.
        if (!ec && target.size() >= name.size() && target.compare(target.size() - name.size(), name.size(), name) == 0)
            return true;
    }
    return false;
}

TEST_F(SrcfuncRun, ASignalWhileTheRunIsWrittenLetsItFinish) {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "int f" + std::to_string(i) + "(void) { return f" + std::to_string(i + 1) + "(); }\n";
    write("big.c", big);
    const std::string program = std::string(ZAV_SUITE_DIR) + "/srcfunc";
    const std::string drives = "ZAV_DRIVES=C:" + root_.string();
    pid_t pid = program_start(
        {.argv = {program, "big.c"}, .clean_env = true, .env = {drives, "DBPATH=C:\\"}, .cwd = root_});
    ASSERT_GT(pid, 0);
    // Once it has the calls' data file open, the run is being written.
    bool writing = false;
    for (int i = 0; i < 20000 && !writing; ++i) {
        writing = has_open(pid, "ZAV05.DAT");
        if (!writing) usleep(200);
    }
    ASSERT_TRUE(writing);
    kill(pid, SIGTERM);
    EXPECT_EQ(program_wait(pid), 0);
    EXPECT_EQ(analysis_number(), 1);
    EXPECT_EQ(definitions().size(), 20000u);
    EXPECT_EQ(calls().size(), 20000u);
}

}  // namespace
