// The documentation job end to end: srcfunc analyses a fixture project,
// srcdoc writes the boxes, and the stored lines follow the sources.
#include <sys/stat.h>

#include "docjobs/doc_module.h"
#include "tests/docjobs/srcdoc_fixture.h"

namespace {

const char kA[] =
    "/* a.c */\n"
    "int shared(int n)\n"
    "{\n"
    "\treturn n + 1;\n"
    "}\n"
    "\n"
    "static int\n"
    "lonely(void)\n"
    "{\n"
    "\treturn 0;\n"
    "}\n";
const char kB[] =
    "int shared(int n);\n"
    "int twice(int n)\n"
    "{\n"
    "\treturn shared(n) * 2;\n"
    "}\n"
    "int other(void) { return shared(1); }\n";

// The two boxes of a.c in the "//" style.
const char kLinesBoxesOfA[] =
    "/* a.c */\n"
    " ////////////////////  Begin VizeRuv Doc  /////////////////////\n"
    " //                                                           /\n"
    " //      shared() is called by:                               /\n"
    " //                                                           /\n"
    " //   MODULE            FUNCTION                              /\n"
    " //   ------------      --------                              /\n"
    " //   B.C               twice                                 /\n"
    " //   B.C               other                                 /\n"
    " //                                                           /\n"
    " /////////////////////  End VizeRuv Doc  //////////////////////\n"
    "int shared(int n)\n"
    "{\n"
    "\treturn n + 1;\n"
    "}\n"
    "\n"
    " ////////////////////  Begin VizeRuv Doc  /////////////////////\n"
    " //                                                           /\n"
    " //      lonely() is called by:                               /\n"
    " //                                                           /\n"
    " //   MODULE            FUNCTION                              /\n"
    " //   ------------      --------                              /\n"
    " //   This function is not directly called                    /\n"
    " //                                                           /\n"
    " /////////////////////  End VizeRuv Doc  //////////////////////\n"
    "static int\n"
    "lonely(void)\n"
    "{\n"
    "\treturn 0;\n"
    "}\n";

const char kBlockBoxOfShared[] =
    "/* a.c */\n"
    " /*------------------- Begin VizeRuv Doc --------------------+\n"
    " |                                                           |\n"
    " |     shared() is called by:                                |\n"
    " |                                                           |\n"
    " |  MODULE            FUNCTION                               |\n"
    " |  ------------      --------                               |\n"
    " |  B.C               twice                                  |\n"
    " |  B.C               other                                  |\n"
    " |                                                           |\n"
    " +--------------------- End VizeRuv Doc --------------------*/\n"
    "int shared(int n)\n";

const std::string kStyleBlock(1, '\x02'), kStyleLines(1, '\x03'), kStyleRemove(1, '\x01');
const char kSummaryKeys[] = "<idle 100000><Enter>";

class DocJob : public SrcdocRun {
protected:
    void SetUp() override {
        SrcdocRun::SetUp();
        write("a.c", kA);
        write("b.c", kB);
        analyse({"a.c", "b.c"});
    }
    SuiteRun document(const std::string& style, const std::string& keys = kSummaryKeys) {
        return srcdoc("*FNCHDRS*", {style}, keys);
    }
    std::vector<std::string> definitions() {
        std::vector<std::string> d;
        with_database([&] { d = lines(SET_DEFINITIONS); });
        return d;
    }
    // A new analysis of the documented sources finds the lines the
    // correction gave (the analysis numbers aside).
    void expect_a_new_analysis_agrees() {
        std::vector<std::string> moved = definitions();
        analyse({"a.c", "b.c"});
        std::vector<std::string> fresh = definitions();
        ASSERT_EQ(fresh.size(), moved.size());
        for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i].substr(2), moved[i].substr(2));
    }
    std::vector<std::string> calls() {
        std::vector<std::string> c;
        with_database([&] { c = lines(SET_CALLS); });
        return c;
    }
};

TEST_F(DocJob, WritesBoxesKeepsBackupsAndMovesTheStoredLines) {
    SuiteRun r = document(kStyleLines);
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_EQ(slurp(root_ / "a.c"), kLinesBoxesOfA);
    EXPECT_EQ(slurp(root_ / "A.BAK"), kA);
    EXPECT_EQ(slurp(root_ / "B.BAK"), kB);
    EXPECT_FALSE(fs::exists(root_ / "ZAV.HDR"));
    EXPECT_NE(r.screens.find("the extension .BAK"), std::string::npos) << r.screens;
    // Each box of a.c is 10 and 9 lines, each of b.c 9 lines.
    EXPECT_EQ(definitions(), (std::vector<std::string>{"1 A.C lonely@26", "1 A.C shared@12", "1 B.C other@24",
                                                       "1 B.C twice@11"}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"1 B.C shared@13", "1 B.C shared@24"}));

    // A second run leaves every file as it is, and a new analysis of the
    // documented sources finds the lines the correction gave.
    const std::string a = slurp(root_ / "a.c"), b = slurp(root_ / "b.c");
    ASSERT_EQ(document(kStyleLines).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c"), a);
    EXPECT_EQ(slurp(root_ / "b.c"), b);
    expect_a_new_analysis_agrees();

    // Style 1 takes every box out again and the lines move back up.
    ASSERT_EQ(document(kStyleRemove).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c"), kA);
    EXPECT_EQ(slurp(root_ / "b.c"), kB);
    EXPECT_EQ(definitions(), (std::vector<std::string>{"2 A.C lonely@7", "2 A.C shared@2", "2 B.C other@6",
                                                       "2 B.C twice@2"}));
}

TEST_F(DocJob, TheBlockStyleReplacesTheLineStyle) {
    ASSERT_EQ(document(kStyleLines).status, 0);
    ASSERT_EQ(document(kStyleBlock).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c").substr(0, strlen(kBlockBoxOfShared)), kBlockBoxOfShared);
    EXPECT_EQ(definitions()[1], "1 A.C shared@12");
}

// Sources with CR LF line ends keep them: the copied lines and the boxes
// written into them.
TEST_F(DocJob, LineEndsOfTheSourceAreKept) {
    auto crlf = [](std::string text) {
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, 1, '\r');
        return text;
    };
    write("a.c", crlf(kA));
    analyse({"a.c", "b.c"});
    ASSERT_EQ(document(kStyleLines).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c"), crlf(kLinesBoxesOfA));
    EXPECT_EQ(slurp(root_ / "b.c").find('\r'), std::string::npos);
    ASSERT_EQ(document(kStyleRemove).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c"), crlf(kA));
}

// Every byte of a source stays: a zero byte in a line, and what follows a
// Ctrl-Z (the end of the text for the analysis, not for the copy).
TEST_F(DocJob, EveryByteOfTheSourceIsKept) {
    const std::string head = std::string("// a zero \0 byte\n", 17);
    const std::string tail = "\x1A\nint after_the_end(void) { return shared(2); }\n\x1A\x1A";
    write("a.c", head + kA + tail);
    analyse({"a.c", "b.c"});
    ASSERT_EQ(document(kStyleLines).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c"), head + kLinesBoxesOfA + tail);
    EXPECT_EQ(slurp(root_ / "A.BAK"), head + kA + tail);
    ASSERT_EQ(document(kStyleRemove).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c"), head + kA + tail);
}

TEST_F(DocJob, FailuresLeaveTheSourcesAsTheyWere) {
    // An existing ZAV.HDR is never written over.
    write("ZAV.HDR", "mine\n");
    SuiteRun r = document(kStyleLines, "<Enter>");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screens.find("Can't open temporary file ZAV.HDR"), std::string::npos) << r.screens;
    EXPECT_EQ(slurp(root_ / "ZAV.HDR"), "mine\n");
    EXPECT_EQ(slurp(root_ / "a.c"), kA);
    fs::remove(root_ / "ZAV.HDR");

    // A missing module: the one before it is finished, the job stops.
    fs::rename(root_ / "b.c", root_ / "b.keep");
    r = document(kStyleLines, "<idle 100000><Enter>");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screens.find("Can't open source module B.C"), std::string::npos) << r.screens;
    EXPECT_EQ(slurp(root_ / "a.c"), kLinesBoxesOfA);
    EXPECT_FALSE(fs::exists(root_ / "ZAV.HDR"));
    fs::rename(root_ / "b.keep", root_ / "b.c");

    // Esc while the boxes are written: the module under way stays as it was.
    r = document(kStyleLines, "<Esc>");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(slurp(root_ / "b.c"), kB);
    EXPECT_FALSE(fs::exists(root_ / "ZAV.HDR"));
}

TEST_F(DocJob, AFailedBackupLeavesTheModuleAndItsLines) {
    // An interpreter whose copy to a backup fails, as on a full disk.
    write("fakesh", "#!/bin/sh\ncase \"$*\" in *\".BAK > NUL\") echo 'no room' >&2; exit 1;; esac\n"
                    "exec \"$REAL_ZAVSH\" \"$@\"\n");
    fs::permissions(root_ / "fakesh", fs::perms::owner_exec, fs::perm_options::add);
    more_env_ = {{"COMSPEC", "C:\\FAKESH"}, {"REAL_ZAVSH", std::string(ZAV_SUITE_DIR) + "/zavsh"}};
    SuiteRun r = document(kStyleLines, "<idle 100000><Enter><idle 100000><Enter><idle 100000><Enter>");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.screens.find("The copy failed; A.C is left as it was."), std::string::npos) << r.screens;
    EXPECT_EQ(slurp(root_ / "a.c"), kA);
    EXPECT_EQ(slurp(root_ / "b.c"), kB);
    EXPECT_EQ(definitions(), (std::vector<std::string>{"1 A.C lonely@7", "1 A.C shared@2", "1 B.C other@6",
                                                       "1 B.C twice@2"}));
}

// A second run whose modules come out as they are copies nothing: the
// backups keep the originals and the sources their times. A backup of
// other bytes than the source's is an earlier original, kept: the new one
// goes beside it. A private source gets a private backup. A link at the
// backup's name is never written through: that module is left as it was.
TEST_F(DocJob, BackupsKeepTheOriginalsAndNeverGoThroughALink) {
    fs::permissions(root_ / "b.c", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(document(kStyleLines).status, 0);
    struct stat st = {};
    ASSERT_EQ(stat((root_ / "B.BAK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string a = slurp(root_ / "a.c"), b = slurp(root_ / "b.c");
    const auto a_time = fs::last_write_time(root_ / "a.c"), bak_time = fs::last_write_time(root_ / "A.BAK");
    SuiteRun r = document(kStyleLines);
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_EQ(slurp(root_ / "a.c"), a);
    EXPECT_EQ(slurp(root_ / "A.BAK"), kA);
    EXPECT_EQ(slurp(root_ / "B.BAK"), kB);
    EXPECT_EQ(fs::last_write_time(root_ / "a.c"), a_time);
    EXPECT_EQ(fs::last_write_time(root_ / "A.BAK"), bak_time);
    EXPECT_FALSE(fs::exists(root_ / "A.1.BAK"));

    // The boxes taken out: the documented text is kept beside the original.
    ASSERT_EQ(document(kStyleRemove).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c"), kA);
    EXPECT_EQ(slurp(root_ / "A.BAK"), kA);
    EXPECT_EQ(slurp(root_ / "A.1.BAK"), a);
    EXPECT_EQ(slurp(root_ / "B.1.BAK"), b);

    write("victim", "not yours\n");
    fs::remove(root_ / "A.BAK");
    fs::create_symlink("victim", root_ / "A.BAK");
    r = document(kStyleLines, "<idle 100000><Enter><idle 100000><Enter>");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.screens.find("The backup is a link or no file; A.C is left as it was."), std::string::npos)
        << r.screens;
    EXPECT_EQ(slurp(root_ / "victim"), "not yours\n");
    EXPECT_EQ(slurp(root_ / "a.c"), kA);
    EXPECT_EQ(slurp(root_ / "b.c"), b);
}

// A module whose COPY commands would not fit the command tail is left as
// it was: cut short, a command names other files (its output went to a
// file "NU" of the working directory).
TEST_F(DocJob, AModuleWhoseCopyWouldBeCutIsLeftAsItWas) {
    const std::string dir = std::string(44, 'd') + "/";
    write(dir + "some_long_name_x.c", kA);
    analyse({dir + "some_long_name_x.c"});
    SuiteRun r = document(kStyleLines, "<idle 100000><Enter><idle 100000><Enter>");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.screens.find("Name too long for the COPY command; DDDD"), std::string::npos) << r.screens;
    EXPECT_NE(r.screens.find("\\SOME_LONG_NAME_X.BAK]"), std::string::npos) << r.screens;
    EXPECT_EQ(slurp(root_ / dir / "some_long_name_x.c"), kA);
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / dir), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(root_ / "NU"));
}

TEST_F(DocJob, ASourceReplacedWithoutTheCopyReportedMovesItsLinesToo) {
    // An interpreter that makes each copy and then ends with 1 after the
    // copy over a source, as one ended by a signal once the copy was done.
    write("fakesh", "#!/bin/sh\n\"$REAL_ZAVSH\" \"$@\" || exit\ncase \"$1\" in *\" ZAV.HDR \"*) exit 1;; esac\n");
    fs::permissions(root_ / "fakesh", fs::perms::owner_exec, fs::perm_options::add);
    more_env_ = {{"COMSPEC", "C:\\FAKESH"}, {"REAL_ZAVSH", std::string(ZAV_SUITE_DIR) + "/zavsh"}};
    SuiteRun r = document(kStyleLines, "<idle 100000><Enter><idle 100000><Enter><idle 100000><Enter>");
    EXPECT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_EQ(r.screens.find("The copy failed"), std::string::npos) << r.screens;
    EXPECT_EQ(slurp(root_ / "a.c"), kLinesBoxesOfA);
    EXPECT_EQ(definitions(), (std::vector<std::string>{"1 A.C lonely@26", "1 A.C shared@12", "1 B.C other@24",
                                                       "1 B.C twice@11"}));
}

TEST_F(DocJob, ABeginMarkerWithoutItsEndBeforeTheFunctionIsNoBox) {
    // A stray begin marker (a box cut by hand, a mention in a comment): the
    // lines after it are the user's and stay, with the new box after them.
    const std::string stray = "/* Begin VizeRuv Doc, then nothing */\nint keep_me = 1;\n";
    std::string a = kA;
    a.insert(a.find("int shared"), stray);
    write("a.c", a);
    analyse({"a.c", "b.c"});
    ASSERT_EQ(document(kStyleLines).status, 0);
    std::string expected = kLinesBoxesOfA;
    expected.insert(expected.find(" ////////////////////  Begin"), stray);
    EXPECT_EQ(slurp(root_ / "a.c"), expected);
    // The stored lines moved with the boxes only; a new analysis agrees.
    expect_a_new_analysis_agrees();
    ASSERT_EQ(document(kStyleRemove).status, 0);
    EXPECT_EQ(slurp(root_ / "a.c"), a);
}

TEST_F(DocJob, ALineOverTheLimitStopsTheJob) {
    // 254 characters on the line before the last function: the analysis of
    // the file as it was still stands.
    std::string wide = std::string(kA);
    wide.insert(wide.find("static"), "/*" + std::string(250, 'x') + "*/\n");
    write("a.c", wide);
    SuiteRun r = document(kStyleLines, "<idle 100000><Enter>");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screens.find("Can't process line with more than 255 characters."), std::string::npos);
    EXPECT_EQ(slurp(root_ / "a.c"), wide);
    EXPECT_FALSE(fs::exists(root_ / "ZAV.HDR"));
}

// Modules of one run whose backups would be one file (x.c and x.h) each
// keep their original under the whole name; the others keep NAME.BAK.
TEST_F(DocJob, ModulesThatWouldShareABackupEachKeepTheirOriginal) {
    const std::string x_c = "int x_one(void) { return 1; }\n", x_h = "int x_two(void) { return 2; }\n";
    write("x.c", x_c);
    write("x.h", x_h);
    analyse({"a.c", "b.c", "x.c", "x.h"});
    SuiteRun r = document(kStyleLines);
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_EQ(slurp(root_ / "X.C.BAK"), x_c);
    EXPECT_EQ(slurp(root_ / "X.H.BAK"), x_h);
    EXPECT_FALSE(fs::exists(root_ / "X.BAK"));
    EXPECT_EQ(slurp(root_ / "A.BAK"), kA);
    EXPECT_NE(slurp(root_ / "x.c").find("x_one() is called by:"), std::string::npos);
    EXPECT_NE(slurp(root_ / "x.h").find("x_two() is called by:"), std::string::npos);

    // A whole name that is still another module's backup (q.c's would be
    // Q.C.BAK, q.c.c's too): neither has one of its own, both stay as
    // they were, each named; q.h is documented.
    write("q.c", x_c);
    write("q.h", x_h);
    write("q.c.c", x_c);
    analyse({"q.c", "q.h", "q.c.c"});
    r = document(kStyleLines, "<idle 100000><Enter><idle 100000><Enter><idle 100000><Enter>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_NE(r.screens.find("No backup name of its own for this source"), std::string::npos) << r.screens;
    EXPECT_EQ(slurp(root_ / "q.c"), x_c);
    EXPECT_EQ(slurp(root_ / "q.c.c"), x_c);
    EXPECT_EQ(slurp(root_ / "Q.H.BAK"), x_h);
    EXPECT_FALSE(fs::exists(root_ / "Q.C.BAK"));
}

}  // namespace
