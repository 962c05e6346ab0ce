// zav replace end to end: the files replace-search found rewritten with
// their backups, hits left out by FILE:LINE, and the refusals that leave
// every file as it was.
#include "tests/zav/zav_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ZavReplace : public ZavRun {
protected:
    void SetUp() override {
        ZavRun::SetUp();
        write("a.c", "int count;\nvoid f(void) { count = count + 1; }\n");
        write("b.c", "extern int count;\n");
        write("sub/my file;1.c", "int g(void) { return count; }\n");
        ZavResult r = zav({"replace-search", "count", "a.c", "b.c", "sub/my file;1.c"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string read(const std::string& name) { return slurp(root_ / name); }
};

TEST_F(ZavReplace, RewritesEveryHitButTheOnesNamedAndKeepsTheOriginals) {
    ZavResult r = zav({"replace", "count", "total_count", "b.c:1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("a.c"), "int total_count;\nvoid f(void) { total_count = total_count + 1; }\n");
    EXPECT_EQ(read("A.BAK"), "int count;\nvoid f(void) { count = count + 1; }\n");
    EXPECT_EQ(read("b.c"), "extern int count;\n");
    EXPECT_FALSE(fs::exists(root_ / "B.BAK"));
    EXPECT_EQ(read("sub/my file;1.c"), "int g(void) { return total_count; }\n");
    EXPECT_EQ(read("sub/MY FILE;1.BAK"), "int g(void) { return count; }\n");
    EXPECT_TRUE(contains(r.out, "a.c (original kept in A.BAK)\n"));
    EXPECT_TRUE(contains(r.out, "sub/my file;1.c (original kept in sub/MY FILE;1.BAK)\n"));
    EXPECT_FALSE(contains(r.out, "b.c"));
    EXPECT_EQ(r.err, "");
}

TEST_F(ZavReplace, RefusesWhenTheFilesNoLongerMatchTheSearch) {
    // Another identifier than the one searched for.
    ZavResult r = zav({"replace", "cnt", "x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "a.c:1: cnt does not stand at column 5; replace-search looked for another identifier"))
        << r.err;
    // A file changed since the search.
    write("b.c", "extern long count;\n");
    r = zav({"replace", "count", "x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "b.c:1: the line has changed since replace-search")) << r.err;
    EXPECT_EQ(read("a.c"), "int count;\nvoid f(void) { count = count + 1; }\n");
    EXPECT_FALSE(fs::exists(root_ / "A.BAK"));
    // A hit named that replace-search did not find; texts too long.
    EXPECT_EQ(zav({"replace", "count", "x", "a.c:7"}).status, 64);
    EXPECT_EQ(zav({"replace", "count", std::string(81, 'x')}).status, 64);
    EXPECT_EQ(zav({"replace", "", "x"}).status, 64);
    // No operands takes the texts a review stored, and there are none.
    r = zav({"replace"});
    EXPECT_EQ(r.status, 64);
    EXPECT_TRUE(contains(r.err, "no replacement is stored")) << r.err;
    EXPECT_EQ(zav({"replace", "count"}).status, 64);
    // Nothing found by the last replace-search.
    ASSERT_EQ(zav({"replace-search", "nowhere", "a.c"}).status, 1);
    r = zav({"replace", "nowhere", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "set 8 holds no hits")) << r.err;
}

TEST_F(ZavReplace, AReplacementThatIsNoIdentifierIsRefusedUnlessAsked) {
    struct Case {
        const char* replacement;
        const char* said;
    } cases[] = {
        {"", "the replacement is empty, which would delete count wherever it was found; -a does that"},
        {"1bad", "'1bad' is not a C identifier"},
        {"bad name", "'bad name' is not a C identifier"},
        {"a.b", "'a.b' is not a C identifier"},
        {"caf\xc3\xa9", "'caf\xc3\xa9' is not a C identifier"},
    };
    for (const Case& c : cases) {
        ZavResult r = zav({"replace", "count", c.replacement});
        EXPECT_EQ(r.status, 64) << c.replacement;
        EXPECT_TRUE(contains(r.err, std::string("zav: replace: ") + c.said)) << r.err;
    }
    EXPECT_EQ(read("a.c"), "int count;\nvoid f(void) { count = count + 1; }\n");
    EXPECT_FALSE(fs::exists(root_ / "A.BAK"));
    // Asked for: the empty replacement deletes the identifier.
    ZavResult r = zav({"replace", "-a", "count", ""});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("a.c"), "int ;\nvoid f(void) {  =  + 1; }\n");
    EXPECT_EQ(read("A.BAK"), "int count;\nvoid f(void) { count = count + 1; }\n");
}

TEST_F(ZavReplace, ALineWithMoreOccurrencesThanColumnsIsNamedAndNothingChanges) {
    // 13 occurrences on one line (set 8 holds ten columns), ten on another.
    std::string many = "int f(int xx) { return g(xx";
    for (int i = 1; i < 12; ++i) many += ",xx";
    many += "); }\n";
    std::string ten = "int h(void) { return k(xx,xx,xx,xx,xx,xx,xx,xx,xx,xx); }\n";
    write("m.c", "int xx;\n" + many);
    write("t.c", ten);
    ASSERT_EQ(zav({"replace-search", "xx", "m.c", "t.c"}).status, 0);
    ZavResult r = zav({"replace", "xx", "yy"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "zav: replace: m.c:2: xx occurs 13 times on the line, and replace-search could "
                                "record the columns of 10\n"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "nothing was changed")) << r.err;
    EXPECT_TRUE(contains(r.err, "(zav replace xx yy m.c:2)")) << r.err;
    EXPECT_FALSE(contains(r.err, "t.c")) << "ten occurrences fit: " << r.err;
    EXPECT_EQ(read("m.c"), "int xx;\n" + many);
    EXPECT_EQ(read("t.c"), ten);
    EXPECT_FALSE(fs::exists(root_ / "M.BAK"));
    EXPECT_FALSE(fs::exists(root_ / "T.BAK"));
    // The line named is left out; every other occurrence is replaced.
    r = zav({"replace", "xx", "yy", "m.c:2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("m.c"), "int yy;\n" + many);
    std::string renamed = ten;
    for (size_t at; (at = renamed.find("xx")) != std::string::npos;) renamed.replace(at, 2, "yy");
    EXPECT_EQ(read("t.c"), renamed);
}

TEST_F(ZavReplace, AFailedCopyIsToldWithTheInterpretersWordsAndTheSourceStays) {
    // The backups cannot be written: the interpreter says why.
    ZavResult r = zav({"replace", "count", "total_count"}, failing_backup_copies("zavsh: COPY: disk full"));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "zav: srcfind: Can't make the backup copy: the source module is left unchanged."))
        << r.err;
    EXPECT_TRUE(contains(r.err, "zav: srcfind: zavsh: COPY: disk full")) << r.err;
    EXPECT_EQ(read("a.c"), "int count;\nvoid f(void) { count = count + 1; }\n");
    EXPECT_EQ(read("b.c"), "extern int count;\n");
    EXPECT_EQ(r.out, "");
}

// A link where a backup would go is never written through (a tree may
// ship one aimed at any file of the user's); an earlier backup of other
// bytes is kept, the new one going beside it; a private source keeps a
// private backup. zav names each backup made.
TEST_F(ZavReplace, BackupsNeverGoThroughALinkNorOverAnEarlierOriginal) {
    write("outside/victim.txt", "not yours\n");
    fs::create_symlink("outside/victim.txt", root_ / "A.BAK");
    write("B.BAK", "an earlier original\n");
    fs::permissions(root_ / "b.c", fs::perms::owner_read | fs::perms::owner_write);
    ZavResult r = zav({"replace", "count", "total"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(contains(r.err, "zav: srcfind: The backup is a link or no file: source module left unchanged.\n"
                                "zav: srcfind: [A.BAK]\n"))
        << r.err;
    EXPECT_EQ(read("outside/victim.txt"), "not yours\n");
    EXPECT_EQ(read("a.c"), "int count;\nvoid f(void) { count = count + 1; }\n");
    EXPECT_EQ(read("b.c"), "extern int total;\n");
    EXPECT_EQ(read("B.BAK"), "an earlier original\n");
    EXPECT_EQ(read("B.1.BAK"), "extern int count;\n");
    EXPECT_TRUE(contains(r.out, "b.c (original kept in B.1.BAK)\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "a.c")) << r.out;
    EXPECT_EQ(fs::status(root_ / "B.1.BAK").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A function declared in x.h and defined in x.c: both rewritten, and each
// original kept apart (both backups would be X.BAK); a file searched under
// two names is rewritten once.
TEST_F(ZavReplace, EveryOriginalIsKeptAndEveryFileRewrittenOnce) {
    write("x.c", "int count(void) { return 0; }\n");
    write("x.h", "int count(void);\n");
    ASSERT_EQ(zav({"replace-search", "count", "x.c", "x.h", "./x.c", "a.c"}).status, 0);
    ZavResult r = zav({"replace", "count", "total_count"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("x.c"), "int total_count(void) { return 0; }\n");
    EXPECT_EQ(read("x.h"), "int total_count(void);\n");
    EXPECT_EQ(read("X.C.BAK"), "int count(void) { return 0; }\n");
    EXPECT_EQ(read("X.H.BAK"), "int count(void);\n");
    EXPECT_FALSE(fs::exists(root_ / "X.BAK"));
    EXPECT_EQ(read("a.c"), "int total_count;\nvoid f(void) { total_count = total_count + 1; }\n");
    EXPECT_EQ(read("A.BAK"), "int count;\nvoid f(void) { count = count + 1; }\n");
    EXPECT_TRUE(contains(r.out, "x.c (original kept in X.C.BAK)\nx.h (original kept in X.H.BAK)\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "a.c (original kept in A.BAK)\n")) << r.out;
}

// Esc during the phase: the files done stay rewritten, the others as they
// were; zav says so, ends with 130 and takes the phase's copy away.
TEST_F(ZavReplace, AnInterruptedPhaseSaysWhatItLeftAndRemovesItsCopy) {
    ZavResult r = zav({"replace", "count", "total"}, {"ZAV_KEYS=<idle 2><Esc>"});
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_TRUE(contains(r.err, "zav: replace: interrupted by Esc: the files listed were rewritten, every other source is as "
                                "it was; run replace-search again for the hits that are left"))
        << r.err;
    EXPECT_EQ(read("a.c"), "int total;\nvoid f(void) { total = total + 1; }\n");
    EXPECT_EQ(r.out, "a.c (original kept in A.BAK)\n");
    EXPECT_EQ(read("b.c"), "extern int count;\n");
    EXPECT_FALSE(fs::exists(root_ / "ZAV.RPL"));
}

// A search phase that did not run to its end (Esc, killed) is not replaced
// from: its hits may be a part of the project's only.
TEST_F(ZavReplace, ASearchThatDidNotFinishIsNotReplacedFrom) {
    const std::string a = read("a.c");
    ZavResult r = zav({"replace-search", "count", "a.c", "b.c"}, {"ZAV_KEYS=<idle 6><Esc>"});
    ASSERT_EQ(r.status, 130) << r.err;
    ASSERT_TRUE(contains(r.out, "a.c:1:")) << r.out;
    r = zav({"replace", "count", "total"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "zav: replace: the last replace-search did not finish")) << r.err;
    EXPECT_EQ(read("a.c"), a);
    EXPECT_FALSE(fs::exists(root_ / "A.BAK"));

    // A search ended on the way by a failed write of the database (as one
    // killed): the hits written before it stay, the totals are missing.
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "int count" + std::to_string(i % 10) + " = count;\n";
    write("big.c", big);
    write("fault", "w 40 29\n");
    r = zav({"replace-search", "count", "a.c", "big.c"}, {"ZAV_FAULT_FILE=" + (root_ / "fault").string()});
    ASSERT_EQ(r.status, 2) << r.err;
    ASSERT_TRUE(contains(read("fault"), "w -1")) << "the fault did not fire";
    r = zav({"replace", "count", "total"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "zav: replace: the last replace-search did not finish")) << r.err;
    EXPECT_EQ(read("a.c"), a);
    EXPECT_FALSE(fs::exists(root_ / "A.BAK"));
}

// Two jobs that rewrite files in one directory, each with a database of its
// own, would delete and remake each other's work file: while one runs, a
// second replace, and a documentation job, are refused, saying why, and
// nothing of theirs is written.
TEST_F(ZavReplace, ASecondJobInTheSameDirectoryIsRefusedWhileOneRuns) {
    const std::vector<std::string> other = {"ZAV_DATA=" + (root_ / "other").string()};
    ASSERT_EQ(zav({"replace-search", "count", "b.c"}, other).status, 0);
    ASSERT_EQ(zav({"analyse", "a.c"}, other).status, 0);
    // The first job's interpreter waits at its first copy until the gate opens.
    write("gated", "#!/bin/sh\ntouch \"$WAITING\"\nwhile [ ! -e \"$GATE\" ]; do sleep 0.01; done\n"
                   "exec \"$REAL_ZAVSH\" \"$@\"\n");
    fs::permissions(root_ / "gated", fs::perms::owner_exec, fs::perm_options::add);
    const fs::path waiting = root_ / "waiting", gate = root_ / "gate";
    pid_t first = start({"replace", "count", "total"},
                        {"COMSPEC=C:" + (root_ / "gated").string(), "REAL_ZAVSH=" + std::string(ZAV_SUITE_DIR) + "/zavsh",
                         "WAITING=" + waiting.string(), "GATE=" + gate.string()},
                        "", "first");
    for (int i = 0; i < 5000 && !fs::exists(waiting); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(fs::exists(waiting));
    const std::string rpl = read("ZAV.RPL");
    // A copy of the source: its owner's alone.
    EXPECT_EQ(fs::status(root_ / "ZAV.RPL").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"replace", "count", "other_name"}, std::vector<std::string>{"document"}}) {
        ZavResult r = zav(args, other);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_TRUE(contains(r.err, "another zav replace or zav document is rewriting files in " + root_.string()))
            << r.err;
    }
    EXPECT_EQ(read("ZAV.RPL"), rpl);
    EXPECT_FALSE(fs::exists(root_ / "ZAV.HDR"));
    write("gate", "");
    ZavResult r = finish(first, "first");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("a.c"), "int total;\nvoid f(void) { total = total + 1; }\n");
    EXPECT_EQ(read("b.c"), "extern int total;\n");
    EXPECT_FALSE(fs::exists(root_ / "ZAV.RPL"));
    // Once it has ended, the other database's replace runs.
    r = zav({"replace", "count", "other_name"}, other);
    EXPECT_EQ(r.status, 2) << r.err;   // b.c changed since that search
    EXPECT_TRUE(contains(r.err, "the line has changed since replace-search")) << r.err;
}

// Every message box of a headless phase is answered, however many files
// ask: here each read-only source refuses the copy over it with one box.
TEST_F(ZavReplace, AHeadlessPhaseAnswersAMessageBoxForEveryFile) {
    const int files = 80;
    std::vector<std::string> args = {"replace-search", "count"};
    for (int i = 0; i < files; ++i) {
        std::string name = "r" + std::to_string(i) + ".c";
        write(name, "int count;\n");
        fs::permissions(root_ / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        args.push_back(name);
    }
    ASSERT_EQ(zav(args).status, 0);
    ZavResult r = zav({"replace", "count", "total"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(contains(r.err, "key script exhausted")) << r.err;
    size_t told = 0;
    for (size_t at = r.err.find("Can't copy ZAV.RPL over the source module"); at != std::string::npos;
         at = r.err.find("Can't copy ZAV.RPL over the source module", at + 1))
        ++told;
    EXPECT_EQ(told, static_cast<size_t>(files));
    EXPECT_EQ(read("r79.c"), "int count;\n");
    EXPECT_FALSE(fs::exists(root_ / "ZAV.RPL"));
}

// Sources deep in a tree are rewritten with their backups beside them:
// one whose path a module may open but whose two names overflow the COPY
// command, and one whose path is longer than a module may open, which the
// search reaches through a drive letter that zav replace gives back.
// Nothing else in the tree changes.
TEST_F(ZavReplace, DeepSourcesAreRewrittenWithTheirBackupsBesideThem) {
    const std::string tree = "drivers/gpu/drm/amd/display/dc/dml/";
    const std::string near = tree + "dcn32/display_mode_util.c";     // 60 characters
    const std::string far = tree + "dcn32/display_rq_dlg_calc_32.c";  // 65
    write("proj/" + near, "int count;\n");
    write("proj/" + far, "void g(void) { count++; }\n");
    write("proj/" + tree + "other.c", "int count_of;\n");
    write("proj/top.c", "extern int count;\n");
    const fs::path proj = root_ / "proj";
    const std::map<std::string, std::string> before = tree_files(proj);
    ASSERT_EQ(zav({"replace-search", "count", "."}, {}, proj.string()).status, 0);

    // The user's map in place of zav's, which named the far file: refused.
    ZavResult r = zav({"replace", "count", "total"}, {"ZAV_DRIVES=W:" + proj.string() + ";C:/"}, proj.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "ZAV_DRIVES is set now")) << r.err;
    EXPECT_EQ(tree_files(proj), before);

    r = zav({"replace", "count", "total"}, {}, proj.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> after = before;
    after[near] = "int total;\n";
    after[tree + "dcn32/DISPLAY_MODE_UTIL.BAK"] = "int count;\n";
    after[far] = "void g(void) { total++; }\n";
    after[tree + "dcn32/DISPLAY_RQ_DLG_CALC_32.BAK"] = "void g(void) { count++; }\n";
    after["top.c"] = "extern int total;\n";
    after["TOP.BAK"] = "extern int count;\n";
    EXPECT_EQ(tree_files(proj), after);
    EXPECT_TRUE(contains(r.out, near + " (original kept in " + tree + "dcn32/DISPLAY_MODE_UTIL.BAK)")) << r.out;
}

// More deep directories than drive letters: every file is searched all
// the same (a letter goes first to each file a module could not open
// otherwise), the letters left serve as many rewrites as they can, and the
// files no letter serves are named when searched and left as they are.
TEST_F(ZavReplace, WithTooFewLettersEveryFileIsSearchedAndTheRestNamed) {
    std::vector<std::string> near;
    for (int i = 0; i < 23; ++i) {
        char top[8];
        std::snprintf(top, sizeof top, "p%02d/", i);
        near.push_back(top + std::string(52, 'n') + "/f.c");   // 60 characters
        write("proj/" + near.back(), "int count;\n");
    }
    // Outside the working directory: its full path is too long to open.
    const fs::path far = root_ / "outside" / std::string(40, 'a') / "g.c";
    write("outside/" + std::string(40, 'a') + "/g.c", "int count;\n");
    const fs::path proj = root_ / "proj";
    ZavResult r = zav({"replace-search", "count", ".", far.string()}, {}, proj.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, far.string() + ":1:int count;")) << r.out << r.err;
    size_t named = 0;
    for (size_t at = r.err.find("zav replace would leave it as it is"); at != std::string::npos;
         at = r.err.find("zav replace would leave it as it is", at + 1))
        ++named;
    EXPECT_EQ(named, 2u) << r.err;

    r = zav({"replace", "count", "total"}, {}, proj.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(slurp(far), "int total;\n");
    size_t rewritten = 0;
    for (const std::string& n : near) rewritten += slurp(proj / n) == "int total;\n";
    EXPECT_EQ(rewritten, near.size() - 2);
    EXPECT_TRUE(contains(r.err, "Name too long for the COPY command: source module left unchanged.")) << r.err;
}

}  // namespace
