// zav's analysis, documentation, file-time and drive commands over a
// scratch project.
#include <signal.h>
#include <sys/stat.h>

#include <sstream>

#include "zav_fixture.h"

namespace {

using DocCommands = ZavRun;

// The year of a file's time of last change.
int year_of(const fs::path& file) {
    struct stat st {};
    stat(file.c_str(), &st);
    struct tm t {};
    localtime_r(&st.st_mtime, &t);
    return t.tm_year + 1900;
}

const char kMain[] = "int helper(int n) { return n; }\n\nint main(void)\n{\n\treturn helper(1);\n}\n";

TEST_F(DocCommands, AnalyseThenDocumentWritesTheBoxesAndASecondRunChangesNothing) {
    write("proj/main.c", kMain);
    const std::string proj = (root_ / "proj").string();
    ZavResult r = zav({"analyse", "*.c"}, {}, proj);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("srcfunc: analysis 1: 1 files, 2 functions, 1 calls"), std::string::npos) << r.out;
    // The analysis records by their fields' names.
    EXPECT_EQ(zav({"show", "7"}, {}, proj).out,
              "analysis=1 module=\"MAIN.C\" directory=\"\" function=\"helper\" line=1\n"
              "analysis=1 module=\"MAIN.C\" directory=\"\" function=\"main\" line=3\n");
    EXPECT_NE(zav({"show", "5"}, {}, proj).out.find("caller=\"main\" called=\"helper\" line=5"), std::string::npos);
    r = zav({"document"}, {}, proj);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "zav: comment boxes for 2 functions in 1 files; the originals are kept as .BAK files\n");
    const std::string once = slurp(root_ / "proj/main.c");
    EXPECT_NE(once.find(" //      helper() is called by:"), std::string::npos) << once;
    EXPECT_NE(once.find(" //   MAIN.C            main "), std::string::npos) << once;
    EXPECT_EQ(slurp(root_ / "proj/MAIN.BAK"), kMain);

    ASSERT_EQ(zav({"analyse", "main.c"}, {}, proj).status, 0);
    ASSERT_EQ(zav({"document", "lines"}, {}, proj).status, 0);
    EXPECT_EQ(slurp(root_ / "proj/main.c"), once);

    r = zav({"document", "remove"}, {}, proj);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(root_ / "proj/main.c"), kMain);
    EXPECT_EQ(zav({"document", "boxes"}, {}, proj).status, 64);

    // An analysis that found nothing leaves nothing to document: said so.
    write("proj/empty.c", "int x;\n");
    ASSERT_EQ(zav({"analyse", "empty.c"}, {}, proj).status, 0);
    r = zav({"document"}, {}, proj);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("there is no analysis to document: run zav analyse"), std::string::npos) << r.err;
}

// Modules deep in a tree are documented with their backups beside them:
// one whose names overflowed the COPY command (cut, it sent its output to
// a file "NU" of the working directory), one whose path is longer than a
// module may open, which the analysis reaches through a drive letter that
// zav document gives back. The boxes taken out, every source is as it was.
TEST_F(DocCommands, DeepModulesAreDocumentedWithTheirBackupsBesideThem) {
    const std::string dir = "drivers/gpu/drm/amd/display/dc/dml/dcn32/";
    const std::string near = dir + "some_long_name_x.c";          // 59 characters
    const std::string far = dir + "display_rq_dlg_calc_32.c";     // 65
    const std::string near_text = "int near_one(void) { return 1; }\n";
    const std::string far_text = "int far_one(void) { return near_one(); }\n";
    write("proj/" + near, near_text);
    write("proj/" + far, far_text);
    write("proj/main.c", "int main(void) { return far_one(); }\n");
    const fs::path proj = root_ / "proj";
    const std::map<std::string, std::string> before = tree_files(proj);
    ASSERT_EQ(zav({"analyse", "."}, {}, proj.string()).status, 0);
    ZavResult r = zav({"document"}, {}, proj.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "zav: comment boxes for 3 functions in 3 files; the originals are kept as .BAK files\n");
    std::map<std::string, std::string> after = tree_files(proj);
    EXPECT_EQ(after.size(), before.size() + 3);
    EXPECT_EQ(after[dir + "SOME_LONG_NAME_X.BAK"], near_text);
    EXPECT_EQ(after[dir + "DISPLAY_RQ_DLG_CALC_32.BAK"], far_text);
    EXPECT_NE(after[near].find("near_one() is called by:"), std::string::npos) << after[near];
    EXPECT_NE(after[far].find("far_one() is called by:"), std::string::npos) << after[far];

    ASSERT_EQ(zav({"document", "remove"}, {}, proj.string()).status, 0);
    after = tree_files(proj);
    for (const auto& [name, text] : before) EXPECT_EQ(after[name], text) << name;
    EXPECT_EQ(after.count("NU"), 0u);
}

TEST_F(DocCommands, AnalyseReportsWhatItLeavesOut) {
    write("proj/wide_file_name.c", kMain + std::string("/*") + std::string(260, 'x') + "*/\n");
    ZavResult r = zav({"analyse", "wide_file_name.c"}, {}, (root_ / "proj").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("zav: srcfunc: wide_file_name.c: line 7 is longer than 253 characters; the file is left out"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(zav({"analyse", "none.c"}, {}, (root_ / "proj").string()).status, 2);
}

TEST_F(DocCommands, ASourceThatCannotBeRewrittenIsAFailure) {
    write("proj/main.c", kMain);
    write("proj/util.c", "int twice(int n) { return helper(n) * 2; }\n");
    const std::string proj = (root_ / "proj").string();
    ASSERT_EQ(zav({"analyse", "*.c"}, {}, proj).status, 0);
    fs::permissions(root_ / "proj/main.c", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ZavResult r = zav({"document"}, {}, proj);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "") << r.out;
    EXPECT_NE(r.err.find("zav: srcdoc: The copy failed; MAIN.C is left as it was."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zav: not every file was rewritten"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(root_ / "proj/main.c"), kMain);
    EXPECT_NE(slurp(root_ / "proj/util.c").find("Begin VizeRuv Doc"), std::string::npos);
}

// A copy the runner could not even start (the first write of the run, its
// memory file, fails) leaves that file as it was, and says so: the runner's
// text is shown on the message line only, which zav never sees.
TEST_F(DocCommands, ACopyTheRunnerCouldNotStartIsAFailure) {
    write("proj/main.c", kMain);
    const std::string proj = (root_ / "proj").string();
    ASSERT_EQ(zav({"analyse", "*.c"}, {}, proj).status, 0);
    write("fault", "w 1 29\n");
    ZavResult r = zav({"document"}, {"ZAV_FAULT_FILE=" + (root_ / "fault").string()}, proj);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "") << r.out;
    EXPECT_NE(r.err.find("zav: srcdoc: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zav: not every file was rewritten"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(root_ / "proj/main.c"), kMain);
}

// A write that fails anywhere in a documentation run (the runner's memory
// file, ZAV.HDR, a COPY, the database) either leaves the stored lines of the
// analysis in step with the files, as a new analysis finds them, or leaves
// the run marked so that the next zav document asks for that analysis.
TEST_F(DocCommands, AWriteFaultAnywhereLeavesTheLinesInStepOrAsksForANewAnalysis) {
    write("proj/main.c", kMain);
    write("proj/util.c", "int twice(int n)\n{\n\treturn helper(n) * 2;\n}\n");
    ASSERT_EQ(zav({"analyse", "*.c"}, {}, (root_ / "proj").string()).status, 0);
    // The analysis as zav show prints it, without the analysis number.
    auto lines = [&](const char* set, const std::vector<std::string>& env, const fs::path& dir) {
        std::string out = zav({"show", set}, env, dir.string()).out, kept;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) kept += line.substr(line.find(' ') + 1) + "\n";
        return kept;
    };
    int fired = 0;
    for (int n = 1; n <= 80; ++n) {
        const fs::path run = root_ / ("run" + std::to_string(n));
        fs::create_directories(run);
        fs::copy(root_ / "proj", run / "proj", fs::copy_options::recursive);
        fs::copy(data_, run / "data", fs::copy_options::recursive);
        const std::string fault = (run / "fault").string();
        write("run" + std::to_string(n) + "/fault", "w " + std::to_string(n) + " 29\n");
        const std::vector<std::string> env = {"ZAV_DATA=" + (run / "data").string()};
        std::vector<std::string> faulty = env;
        faulty.push_back("ZAV_FAULT_FILE=" + fault);
        ZavResult r = zav({"document"}, faulty, (run / "proj").string());
        if (slurp(fault).rfind("w -1", 0) != 0) break;  // the run had fewer writes
        ++fired;
        if (fs::exists(run / "data" / "zav-document.run")) {
            EXPECT_NE(r.err.find("run zav analyse again"), std::string::npos) << "write " << n << ": " << r.err;
            continue;
        }
        std::string stored7 = lines("7", env, run / "proj"), stored5 = lines("5", env, run / "proj");
        ASSERT_EQ(zav({"analyse", "*.c"}, env, (run / "proj").string()).status, 0) << "write " << n;
        EXPECT_EQ(lines("7", env, run / "proj"), stored7) << "write " << n << ": " << r.err;
        EXPECT_EQ(lines("5", env, run / "proj"), stored5) << "write " << n << ": " << r.err;
    }
    EXPECT_GT(fired, 20);
}

// A write that fails anywhere in an analysis either leaves the analysis
// whole (the documentation job then boxes every function) or leaves it
// marked as not finished, and zav document refuses it: never the boxes of
// a part of the project, whose callers would be missing.
TEST_F(DocCommands, AnAnalysisCutOffByAWriteFaultIsNeverDocumented) {
    write("proj/main.c", kMain);
    write("proj/util.c", "int twice(int n)\n{\n\treturn helper(n) * 2;\n}\n");
    write("proj/more.c", "int thrice(int n) { return twice(n) + helper(n); }\n");
    ASSERT_EQ(zav({"init"}).status, 0);
    int fired = 0, refused = 0;
    for (int n = 1; n <= 200; ++n) {
        const fs::path run = root_ / ("run" + std::to_string(n));
        fs::create_directories(run);
        fs::copy(root_ / "proj", run / "proj", fs::copy_options::recursive);
        fs::copy(data_, run / "data", fs::copy_options::recursive);
        const std::string fault = (run / "fault").string();
        write("run" + std::to_string(n) + "/fault", "w " + std::to_string(n) + " 29\n");
        const std::vector<std::string> env = {"ZAV_DATA=" + (run / "data").string()};
        std::vector<std::string> faulty = env;
        faulty.push_back("ZAV_FAULT_FILE=" + fault);
        zav({"analyse", "*.c"}, faulty, (run / "proj").string());
        if (slurp(fault).rfind("w -1", 0) != 0) break;  // the analysis had fewer writes
        ++fired;
        ZavResult r = zav({"document"}, env, (run / "proj").string());
        if (r.status == 0) {
            EXPECT_EQ(r.out, "zav: comment boxes for 4 functions in 3 files; the originals are kept as .BAK files\n")
                << "write " << n;
            continue;
        }
        // Cut before its first record: no analysis at all, as before it.
        bool none = r.err.find("there is no analysis to document") != std::string::npos;
        refused += none ? 0 : 1;
        EXPECT_TRUE(none || r.err.find("the last zav analyse did not finish") != std::string::npos)
            << "write " << n << r.err;
        EXPECT_EQ(slurp(run / "proj/main.c"), kMain) << "write " << n;
    }
    EXPECT_GT(fired, 10);
    EXPECT_GT(refused, 5);
}

TEST_F(DocCommands, ADocumentationRunThatWasKilledAsksForANewAnalysis) {
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "int f" + std::to_string(i) + "(void) { return f" + std::to_string(i + 1) + "(); }\n";
    write("proj/big.c", big);
    const std::string proj = (root_ / "proj").string();
    ASSERT_EQ(zav({"analyse", "big.c"}, {}, proj).status, 0);
    // Killed once it has written the file through ZAV.HDR, at its copies:
    // the interpreter waits there until the test has killed srcdoc.
    write("gated", "#!/bin/sh\ntouch \"$WAITING\"\nwhile [ ! -e \"$GATE\" ]; do sleep 0.01; done\n"
                   "exec \"$REAL_ZAVSH\" \"$@\"\n");
    fs::permissions(root_ / "gated", fs::perms::owner_exec, fs::perm_options::add);
    const fs::path waiting = root_ / "waiting", gate = root_ / "gate";
    pid_t pid = start({"document"},
                      {"COMSPEC=C:" + (root_ / "gated").string(), "REAL_ZAVSH=" + std::string(ZAV_SUITE_DIR) + "/zavsh",
                       "WAITING=" + waiting.string(), "GATE=" + gate.string()},
                      proj);
    for (int i = 0; i < 10000 && !fs::exists(waiting); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(fs::exists(waiting));
    pid_t srcdoc = child_of(pid);
    ASSERT_GT(srcdoc, 0);
    pid_t copy = child_of(srcdoc);
    kill(srcdoc, SIGKILL);
    if (copy > 0) kill(copy, SIGKILL);
    write("gate", "");
    ZavResult r = finish(pid);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("run zav analyse again"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(root_ / "proj/ZAV.HDR"));

    r = zav({"document"}, {}, proj);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the last zav document was cut off"), std::string::npos) << r.err;
    // The new analysis also takes away the ZAV.HDR the killed run left.
    r = zav({"analyse", "big.c"}, {}, proj);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("zav: removed the ZAV.HDR that the cut-off documentation run left in "), std::string::npos)
        << r.err;
    r = zav({"document"}, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;

    // A ZAV.HDR of the user's own stops the job before it begins.
    write("proj/ZAV.HDR", "mine\n");
    r = zav({"document"}, {}, proj);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ZAV.HDR in " + proj + " is in the way of the documentation job"), std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(root_ / "proj/ZAV.HDR"), "mine\n");
}

// Runs zav document in proj with a command interpreter that waits at the
// first copy until the test opens the gate; returns zav's pid once it waits,
// and srcdoc's in *srcdoc.
class GatedDocument : public DocCommands {
protected:
    fs::path waiting_ = root_ / "waiting", gate_ = root_ / "gate";
    pid_t start_gated(pid_t* srcdoc, const std::vector<std::string>& more_env = {}) {
        write("gated", "#!/bin/sh\ntouch \"$WAITING\"\nwhile [ ! -e \"$GATE\" ]; do sleep 0.01; done\n"
                       "exec \"$REAL_ZAVSH\" \"$@\"\n");
        fs::permissions(root_ / "gated", fs::perms::owner_exec, fs::perm_options::add);
        std::vector<std::string> env = {"COMSPEC=C:" + (root_ / "gated").string(),
                                        "REAL_ZAVSH=" + std::string(ZAV_SUITE_DIR) + "/zavsh",
                                        "WAITING=" + waiting_.string(), "GATE=" + gate_.string()};
        env.insert(env.end(), more_env.begin(), more_env.end());
        pid_t pid = start({"document"}, env, (root_ / "proj").string());
        for (int i = 0; i < 10000 && !fs::exists(waiting_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *srcdoc = fs::exists(waiting_) ? child_of(pid) : 0;
        return pid;
    }
    void open_gate() { write("gate", ""); }
};

// zav killed alone while srcdoc goes on: srcdoc finishes the job, and the
// next zav document knows it (srcdoc told its end), where it took the run
// for one cut off and asked for a new analysis. The work file, which holds
// a copy of the source, is its owner's alone; the scratch files the killed
// zav left in the temporary directory go with the next command.
TEST_F(GatedDocument, ARunWhoseZavWasKilledIsToldFinished) {
    write("proj/main.c", kMain);
    write("proj/util.c", "int twice(int n) { return helper(n) * 2; }\n");
    ASSERT_EQ(zav({"analyse", "*.c"}, {}, (root_ / "proj").string()).status, 0);
    const fs::path tmp = root_ / "tmp";
    fs::create_directories(tmp);
    pid_t srcdoc = 0;
    pid_t pid = start_gated(&srcdoc, {"TMPDIR=" + tmp.string()});
    ASSERT_GT(srcdoc, 0);
    struct stat st = {};
    ASSERT_EQ(stat((root_ / "proj/ZAV.HDR").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    kill(pid, SIGKILL);
    finish(pid);
    open_gate();
    // The next command waits for srcdoc, which holds the data directory.
    ZavResult r = zav({"document"}, {"TMPDIR=" + tmp.string()}, (root_ / "proj").string());
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("zav: the last zav document ended before srcdoc did; srcdoc ran to the end of its job"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("cut off"), std::string::npos) << r.err;
    EXPECT_NE(slurp(root_ / "proj/util.c").find("twice() is called by:"), std::string::npos);
    EXPECT_FALSE(fs::exists(data_ / "zav-document.run"));
}

// Esc, a Ctrl-C typed at the module and a signal sent to it are each told
// as what they were.
TEST_F(GatedDocument, AStopIsToldAsWhatItWas) {
    write("proj/main.c", kMain);
    const std::string proj = (root_ / "proj").string();
    ASSERT_EQ(zav({"analyse", "main.c"}, {}, proj).status, 0);
    ZavResult r = zav({"document"}, {"ZAV_KEYS=<Esc>"}, proj);
    EXPECT_EQ(r.status, 130);
    EXPECT_NE(r.err.find("zav: srcdoc: stopped by Esc\n"), std::string::npos) << r.err;

    // A signal to srcdoc alone, while it copies: it ends for it.
    pid_t srcdoc = 0;
    pid_t pid = start_gated(&srcdoc);
    ASSERT_GT(srcdoc, 0);
    kill(srcdoc, SIGTERM);
    open_gate();
    r = finish(pid);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("zav: srcdoc was interrupted by signal 15 (Terminated)\n"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(root_ / "proj/main.c"), kMain);

    // One sent to zav, which passes it on.
    ASSERT_EQ(zav({"analyse", "main.c"}, {}, proj).status, 0);
    fs::remove(waiting_);
    fs::remove(gate_);
    pid = start_gated(&srcdoc);
    ASSERT_GT(srcdoc, 0);
    kill(pid, SIGINT);
    open_gate();
    r = finish(pid);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("zav: srcdoc was interrupted by Ctrl-C (SIGINT)\n"), std::string::npos)
        << r.err;
}

TEST_F(DocCommands, FileTimesGivesTheFilesTheClocksTime) {
    write("proj/a.c", "x\n");
    write("proj/b.h", "x\n");
    write("proj/c.txt", "x\n");
    ZavResult r = zav({"file-times", "*.c", "*.h"}, {"ZAV_CLOCK=2007-03-04 10:20:30"}, (root_ / "proj").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "zav: 2 files given the date and time\n");
    auto year = [&](const char* f) { return year_of(root_ / "proj" / f); };
    EXPECT_EQ(year("a.c"), 2007);
    EXPECT_EQ(year("b.h"), 2007);
    EXPECT_NE(year("c.txt"), 2007);
}

TEST_F(DocCommands, FileTimesTakesNamesWithBlanksAndMoreThanTheFormHolds) {
    write("proj/my file.c", "x\n");
    write("proj/my", "x\n");
    write("proj/file.c", "x\n");
    std::vector<std::string> args = {"file-times", "my file.c"};
    for (int i = 0; i < 12; ++i) {
        std::string name = "a_rather_long_name_" + std::to_string(i) + ".c";
        write("proj/" + name, "x\n");
        args.push_back(name);
    }
    ZavResult r = zav(args, {"ZAV_CLOCK=2007-03-04 10:20:30"}, (root_ / "proj").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "zav: 13 files given the date and time\n");
    auto year = [&](const char* f) { return year_of(root_ / "proj" / f); };
    EXPECT_EQ(year("my file.c"), 2007);
    EXPECT_EQ(year("a_rather_long_name_11.c"), 2007);
    // Not the files that the name's two halves would name.
    EXPECT_NE(year("my"), 2007);
    EXPECT_NE(year("file.c"), 2007);
}

// A name the job passes over without a word (no such file, a read-only
// one) or names that match nothing are told, and the status says so; the
// files that could be given the time are.
TEST_F(DocCommands, FileTimesTellsTheNamesItCouldNotServe) {
    write("proj/a.c", "x\n");
    write("proj/ro.c", "x\n");
    std::filesystem::permissions(root_ / "proj/ro.c", std::filesystem::perms::owner_read);
    const std::string proj = (root_ / "proj").string();
    ZavResult r = zav({"file-times", "A.C", "ro.c", "gone.c"}, {"ZAV_CLOCK=2007-03-04 10:20:30"}, proj);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "zav: 1 files given the date and time\n");
    EXPECT_NE(r.err.find("no file named gone.c"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ro.c is read-only"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("A.C"), std::string::npos) << r.err;
    EXPECT_EQ(year_of(root_ / "proj/a.c"), 2007);
    EXPECT_NE(year_of(root_ / "proj/ro.c"), 2007);

    r = zav({"file-times", "*.zz"}, {}, proj);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("zav: '*.zz' matches no file"), std::string::npos) << r.err;
}

TEST_F(DocCommands, DrivesPrintsTheTableWithoutATerminal) {
    ZavResult r = zav({"drives"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Drv Label          Total bytes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nC: "), std::string::npos) << r.out;
    EXPECT_EQ(zav({"setup"}).status, 2);
}

// Alt+X and Alt+M leave a module (srcdoc ends with 9 and 10): the user's
// way out, no failure, nothing said. Alt+C resets all data and leaves with
// 9: zav says so, and the viewer and editor are those zav init gives.
TEST_F(DocCommands, LeavingAModuleByItsHotKeysIsNoFailure) {
    write("proj/main.c", kMain);
    const std::string proj = (root_ / "proj").string();
    ASSERT_EQ(zav({"analyse", "main.c"}, {}, proj).status, 0);
    ASSERT_EQ(zav({"find", "helper", "main.c"}, {}, proj).status, 0);
    for (const char* keys : {"<A-x>", "<A-m>"}) {
        ZavResult r = zav({"setup"}, {std::string("ZAV_KEYS=") + keys});
        EXPECT_EQ(r.status, 0) << keys << r.err;
        EXPECT_EQ(r.err, "") << keys;
    }
    EXPECT_NE(zav({"show", "3"}).out, "");

    ZavResult r = zav({"setup"}, {"ZAV_KEYS=<A-c><Enter>"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "zav: all data were reset in srcdoc (Alt+C): every result and analysis is gone, the settings "
              "are the defaults again\n");
    EXPECT_EQ(zav({"show", "3"}).out, "");
    EXPECT_EQ(zav({"show", "7"}).out, "");
    auto launch_settings = [](const std::string& shown) {
        std::string kept;
        std::istringstream in(shown);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("viewer_", 0) == 0 || line.rfind("editor_", 0) == 0) kept += line + "\n";
        return kept;
    };
    const std::string fresh = "ZAV_DATA=" + (root_ / "fresh").string();
    ASSERT_EQ(zav({"init"}, {fresh}).status, 0);
    EXPECT_EQ(launch_settings(zav({"show", "0"}).out), launch_settings(zav({"show", "0"}, {fresh}).out));
    EXPECT_NE(launch_settings(zav({"show", "0"}).out), "");
}

}  // namespace
