// Host names that no DOS name carries as they are (names alike but for
// case, a ':', a tab, a '?', nul) and names longer than a record holds:
// every file is searched, analysed and documented, and named by its own
// host name wherever zav prints it.
#include "zav_fixture.h"

namespace {

using HostNames = ZavRun;

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(HostNames, NamesAlikeButForCaseAreSearchedAndPrintedUnderTheirOwnNames) {
    write("proj/xt_DSCP.h", "struct upper_one;\nint both;\n");
    write("proj/xt_dscp.h", "struct lower_one;\nint both;\n");
    const std::string proj = (root_ / "proj").string();

    ZavResult r = zav({"find", "upper_one lower_one", "*.h"}, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("xt_DSCP.h:1:struct upper_one;\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("xt_dscp.h:1:struct lower_one;\n"), std::string::npos) << r.out;
    r = zav({"find", "lower_one", "xt_dscp.h"}, {}, proj);
    EXPECT_EQ(r.out.find("xt_dscp.h:1:struct lower_one;\n"), 0u) << r.out;
    r = zav({"text", "upper", "xt_DSCP.h", "xt_dscp.h"}, {}, proj);
    EXPECT_EQ(r.out.find("xt_DSCP.h:1:struct upper_one;\n"), 0u) << r.out;

    // Both are rewritten, each from its own lines, each original kept.
    ASSERT_EQ(zav({"replace-search", "both", "*.h"}, {}, proj).status, 0);
    r = zav({"replace", "both", "every"}, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(root_ / "proj/xt_DSCP.h"), "struct upper_one;\nint every;\n");
    EXPECT_EQ(slurp(root_ / "proj/xt_dscp.h"), "struct lower_one;\nint every;\n");
    EXPECT_NE(r.out.find("xt_DSCP.h (original kept in XT_DSCP.BAK)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("xt_dscp.h (original kept in XT_D~LPC.BAK)"), std::string::npos) << r.out;
    EXPECT_EQ(slurp(root_ / "proj/XT_D~LPC.BAK"), "struct lower_one;\nint both;\n");
}

// Names with a character a DOS path cannot carry, and names DOS reads as
// a device, are searched through wildcards, as arguments and from a list.
TEST_F(HostNames, NamesNoDosPathCarriesAreSearched) {
    const std::vector<std::string> names = {"a:b.c", "ta\tb.c", "cr\rx.c", "l\nf.c", "q?.c", "nul", "nul.c", "con"};
    std::string list;
    for (const std::string& n : names) {
        write("proj/" + n, "int both; /* " + std::to_string(n.size()) + " */\n");
        if (n.find_first_of("\r\n") == std::string::npos) list += n + "\n";
    }
    write("proj/names.lst", list);
    const std::string proj = (root_ / "proj").string();
    auto printed = [&names](const ZavResult& r, bool with_line_ends) {
        for (const std::string& n : names) {
            if (!with_line_ends && n.find_first_of("\r\n") != std::string::npos) continue;
            EXPECT_NE(r.out.find(n + ":1:int both; /* " + std::to_string(n.size()) + " */\n"), std::string::npos)
                << n << " in\n" << r.out;
        }
    };
    ZavResult r = zav({"find", "both", "*.c", "*"}, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    printed(r, true);
    EXPECT_NE(r.out.find("8 files  -  8 lines scanned"), std::string::npos) << r.out;

    std::vector<std::string> args = {"find", "both"};
    args.insert(args.end(), names.begin(), names.end());
    r = zav(args, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;
    printed(r, true);

    r = zav({"find", "both", "@names.lst"}, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;
    printed(r, false);
}

// NUL is the device in every directory: the documentation job's copies
// write their messages there, never into a file named nul, which is read
// as a file.
TEST_F(HostNames, AFileNamedNulIsAFileAndNulStaysTheDevice) {
    const std::string nul_text = "int from_nul(void) { return 0; }\n";
    write("proj/nul", nul_text);
    write("proj/main.c", "int main(void) { return from_nul(); }\n");
    const std::string proj = (root_ / "proj").string();
    ASSERT_EQ(zav({"analyse", "main.c"}, {}, proj).status, 0);
    ZavResult r = zav({"document"}, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(root_ / "proj/nul"), nul_text);
    EXPECT_NE(slurp(root_ / "proj/main.c").find("Begin VizeRuv Doc"), std::string::npos);
    r = zav({"find", "from_nul", "nul", "main.c"}, {}, proj);
    EXPECT_NE(r.out.find("nul:1:int from_nul(void) { return 0; }\n"), std::string::npos) << r.out;
}

// An analysis of files of one name in two directories, a name longer than
// the 12 characters of a module, names alike but for case and a name with
// a ':' documents every file: each box lists its callers under their
// module names, a second run changes nothing, and taking the boxes out
// gives every file back byte for byte.
TEST_F(HostNames, AnAnalysisOfNamesARecordCannotHoldDocumentsEveryFile) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a/inode.c", "int a_fn(void)\n{\n\treturn b_fn();\n}\n"},
        {"b/inode.c", "int b_fn(void)\n{\n\treturn a_fn() + long_one();\n}\n"},
        {"b/twenty_chars_name1.c", "int long_one(void)\n{\n\treturn a_fn();\n}\n"},
        {"c/xt_DSCP.h", "static int up(void) { return lo(); }\n"},
        {"c/xt_dscp.h", "static int lo(void) { return up(); }\n"},
        {"c/a:b.c", "int colon(void) { return up(); }\n"},
    };
    for (const auto& [name, text] : files) write("proj/" + name, text);
    const std::string proj = (root_ / "proj").string();
    ZavResult r = zav({"analyse", "a/inode.c", "b/*.c", "c/*.h", "c/a:b.c"}, {}, proj);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("analysis 1: 6 files, 6 functions, 7 calls"), std::string::npos) << r.out;

    r = zav({"document"}, {}, proj);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("comment boxes for 6 functions in 6 files"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the original of c/xt_dscp.h, whose name no DOS name carries, is kept as c/XT_D~LPC.BAK"),
              std::string::npos)
        << r.out;
    std::vector<std::string> documented;
    for (const auto& [name, text] : files) {
        documented.push_back(slurp(root_ / "proj" / name));
        EXPECT_EQ(count_of(documented.back(), "Begin VizeRuv Doc"), 1u) << name;
        EXPECT_NE(documented.back().find(text), std::string::npos) << name;
    }
    EXPECT_NE(documented[0].find(" //   INODE~2.C         b_fn                                  /\n"
                                 " //   TWEN~SMM.C        long_one                              /\n"),
              std::string::npos)
        << documented[0];
    EXPECT_NE(documented[1].find(" //   INODE.C           a_fn                                  /\n"),
              std::string::npos)
        << documented[1];
    // The originals sit beside their files, under names made of theirs.
    EXPECT_EQ(slurp(root_ / "proj/b/INODE.BAK"), files[1].second);
    EXPECT_EQ(slurp(root_ / "proj/b/TWENTY_CHARS_NAME1.BAK"), files[2].second);
    EXPECT_EQ(slurp(root_ / "proj/c/XT_DSCP.BAK"), files[3].second);

    // The stored lines followed each file: a second run writes the same.
    ASSERT_EQ(zav({"document"}, {}, proj).status, 0);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(slurp(root_ / "proj" / files[i].first), documented[i]);
    r = zav({"document", "remove"}, {}, proj);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [name, text] : files) EXPECT_EQ(slurp(root_ / "proj" / name), text) << name;
}

// Ten directories each holding s_lrint.c and s_lrintf.c: the tenth of each
// name has no module name left, since every numbered spelling of 12
// characters ("S_LRINT~10.C") could be made of either file of its
// directory. The two are left out, named, at once; the others analysed.
TEST_F(HostNames, AFileNoModuleNameCanNameIsLeftOutAtOnce) {
    std::vector<std::string> args = {"analyse"};
    for (int i = 1; i <= 10; ++i) {
        const std::string dir = "d" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        write("proj/" + dir + "/s_lrint.c", "long lrint_" + dir + "(double x)\n{\n\treturn 0;\n}\n");
        write("proj/" + dir + "/s_lrintf.c", "long lrintf_" + dir + "(float x)\n{\n\treturn 0;\n}\n");
        args.push_back(dir + "/s_lrint.c");
        args.push_back(dir + "/s_lrintf.c");
    }
    ZavResult r = zav(args, {}, (root_ / "proj").string());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.out.find("analysis 1: 18 files, 18 functions"), std::string::npos) << r.out;
    for (const char* name : {"d10/s_lrint.c", "d10/s_lrintf.c"})
        EXPECT_NE(r.err.find(std::string("zav: srcfunc: ") + name +
                             ": no module name of at most 12 characters is free for it in this analysis"),
                  std::string::npos)
            << r.err;
}

}  // namespace
