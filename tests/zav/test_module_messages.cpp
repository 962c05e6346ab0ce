// Every message box of the modules, run through zav without a terminal:
// its text reaches standard error, prefixed by the module's name; a stop
// at a file that zav goes on past is told by zav in its own words.
#include "tests/zav/zav_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One row of the table below. The rows are filled by position, so the order of the members
// matters; the last two have defaults, and a row may stop after the expected lines.
struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;   // made in the case's own directory
    // The words "chmod" and "rm" are carried out by the test itself on the file named next;
    // anything else is run as a zav command.
    std::vector<std::vector<std::string>> before;              // commands run first
    std::vector<std::string> args;
    // Given only to the command under test; the commands run first get no additions.
    std::vector<std::string> env;
    // Each must start with the five characters "zav: ", which the loop cuts off for its second
    // check. An empty list leaves only the exit status to be compared.
    std::vector<std::string> said;                             // lines of standard error, in part
    int status = 2;                                            // zav's exit status
    // A directory with the name of a file that a module wants to write, such as A.BAK or ZAV.RPL,
    // stands in its way and brings up the message.
    std::vector<std::string> dirs = {};                        // made in the case's directory
};

// The names count from 0, so includes(301) ends with h300.h, the first beyond 300 lines. None of
// these headers is created, which is why the row expects that one to be reported as not found.
std::string includes(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "#include \"h" + std::to_string(i) + ".h\"\n";
    return out;
}

TEST_F(ZavRun, EveryMessageBoxOfTheModulesReachesStandardError) {
    const std::string a = "int alpha;\nint f(void) { return alpha; }\n";
    // The file made has 56 letters before its suffix while the row asks for 70, so the name asked
    // for starts with the same letters but is not on disk.
    const std::string deep = "d/" + std::string(56, 'q') + ".c";
    const std::string long_name = std::string(57, 'q') + ".c";
    // 34 times "d/" makes 68 characters, and 71 with x.c. The row that uses it expects exit status
    // 0 and names no message.
    const std::string long_dir = [] {
        std::string d;
        for (int i = 0; i < 34; ++i) d += "d/";
        return d;
    }();
    // The text given here comes back in the "no backup copy" row, where it is expected on standard
    // error behind "zav: srcfind: ".
    const std::vector<std::string> failing_copies = failing_backup_copies("zavsh: COPY: disk full");
    // Many rows lie just past a limit: a to k are eleven names where ten are allowed, and 81
    // letters stand against 80. In long.c the second line has 300 characters, over the 254
    // allowed, hence "long.c:2" in its message. A row that expects no 2 as exit status has to say
    // so, as the viewer row does with 0.
    const Case cases[] = {
        {"more than ten identifiers", {{"a.c", a}}, {}, {"find", "a b c d e f g h i j k", "a.c"}, {},
         {"zav: srcfind: Can't search for more than 10 identifiers in one pass\n"}},
        {"more than ten texts", {{"a.c", a}}, {}, {"text", "a b c d e f g h i j k", "a.c"}, {},
         {"zav: srcfind: Can't search for more than 10 text strings in one pass\n"}},
        {"a text too long", {{"a.c", a}}, {}, {"text", std::string(81, 't'), "a.c"}, {},
         {"zav: srcfind: Can't search for a text string of more than 80 characters\n"}},
        {"an identifier list that is missing", {{"a.c", a}}, {}, {"find", "@names.lst", "a.c"}, {},
         {"zav: srcfind: Can't open @file [names.lst]\n"}},
        {"an invalid identifier", {{"a.c", a}}, {}, {"replace-search", "x..y", "a.c"}, {},
         {"zav: srcfind: Invalid identifier [x..y]\n"}},
        {"plain and qualified identifiers together", {{"a.c", a}}, {}, {"find", "inode->i_sb alpha", "a.c"}, {},
         {"zav: srcfind: Plain and qualified identifiers cannot be searched together.\n",
          "zav: srcfind: Search the plain identifiers in one run and the qualified ones (with \".\" or \"->\") in "
          "another.\n"}},
        {"a source line too long", {{"long.c", "int alpha;\n" + std::string(300, 'x') + "\n"}}, {},
         {"find", "alpha", "long.c"}, {},
         {"zav: long.c:2: line not searched: it holds more than 254 characters; every other line of the file "
          "was\n"}},
        {"a file that is missing", {{"a.c", a}}, {}, {"find", "alpha", "a.c", "missing.c"}, {},
         {"zav: missing.c: not searched: it does not exist\n"}},
        {"a path too long that names no file", {{deep, a}}, {}, {"find", "alpha", "d/" + std::string(70, 'q') + ".c"}, {},
         {"zav: d/" + std::string(70, 'q') + ".c: not searched: it does not exist\n"}},
        {"an include line without delimiters", {{"inc.c", "#include FOO\nint alpha;\n"}}, {},
         {"find", "-i", "alpha", "inc.c"}, {},
         {"zav: inc.c:1: line not searched: it is an #include whose name is in neither <> nor \"\"; every other line "
          "of the file was\n"}},
        // zav follows the include lines itself, past srcfind's 300.
        {"more than 300 include files", {{"many.c", includes(301)}}, {}, {"find", "-i", "alpha", "many.c"}, {},
         {"zav: h300.h is included (by many.c) but was found neither"}},
        {"no temporary file for the rewrite", {{"a.c", a}}, {{"replace-search", "alpha", "a.c"}},
         {"replace", "alpha", "beta"}, {}, {"zav: srcfind: Can't open temporary file ZAV.RPL\n"}, 2, {"ZAV.RPL"}},
        {"no backup copy", {{"a.c", a}}, {{"replace-search", "alpha", "a.c"}}, {"replace", "alpha", "beta"},
         failing_copies, {"zav: srcfind: Can't make the backup copy: the source module is left unchanged.\n",
                          "zav: srcfind: zavsh: COPY: disk full\n"}},
        {"a backup name that is no file", {{"a.c", a}}, {{"replace-search", "alpha", "a.c"}},
         {"replace", "alpha", "beta"}, {},
         {"zav: srcfind: The backup is a link or no file: source module left unchanged.\n", "zav: srcfind: [A.BAK]\n"},
         2, {"A.BAK"}},
        // A name that alone makes the command too long: no drive letter helps.
        {"a COPY command too long", {{long_name, a}}, {{"replace-search", "alpha", long_name}},
         {"replace", "alpha", "beta"},
         {}, {"zav: srcfind: Name too long for the COPY command: source module left unchanged.\n"}},
        {"no command interpreter", {{"a.c", a}}, {{"replace-search", "alpha", "a.c"}}, {"replace", "alpha", "beta"},
         {"COMSPEC=C:\\NOSUCH\\ZAVSH"}, {"zav: srcfind: Can't locate command interpreter\n"}},
        {"a source that cannot be rewritten", {{"s.c", a}}, {{"analyse", "s.c"}, {"chmod", "s.c"}},
         {"document"}, {}, {"zav: srcdoc: The copy failed; S.C is left as it was.\n"}},
        {"a backup of a module that is no file", {{"s.c", a}}, {{"analyse", "s.c"}}, {"document"}, {},
         {"zav: srcdoc: The backup is a link or no file; S.C is left as it was.\n"}, 2, {"S.BAK"}},
        {"a source gone since the analysis", {{"s.c", a}}, {{"analyse", "s.c"}, {"rm", "s.c"}}, {"document"}, {},
         {"zav: srcdoc: Can't open source module S.C\n"}},
        // zav reads the lists itself and hands srcdoc one of short paths.
        {"a file list that is missing", {}, {}, {"file-times", "@times.lst"}, {},
         {"zav: the list file times.lst does not exist\n"}},
        {"a file list line too long", {{"times.lst", std::string(100, 'x') + "\n"}}, {}, {"file-times", "@times.lst"},
         {}, {"zav: " + std::string(100, 'x') + ": no such file\n"}},
        {"a directory too long for the file times", {{long_dir + "x.c", a}}, {}, {"file-times", long_dir + "x.c"},
         {}, {}, 0},
        {"a viewer not on PATH", {{"a.c", a}}, {}, {"drives"},
         {"PATH=/nonexistent", "ZAV_KEYS=<A-F3>a.c<Enter><idle 1000><Enter><idle 1000><Esc>"},
         {"zav: srcdoc: Can't find editor/viewer program.  Please check your path.\n"}, 0},
    };
    // Raised before use, so the directories are case1, case2 and so on. Several rows use the same
    // names, a.c above all, and a backup or a blocking directory left by one must not be met by
    // the next.
    int n = 0;
    for (const Case& c : cases) {
        // Names the row in every failure reported from this pass of the loop, the only way to tell
        // the cases apart.
        SCOPED_TRACE(c.what);
        std::string dir = "case" + std::to_string(++n);
        fs::create_directories(root_ / dir);
        for (const auto& [name, text] : c.files) write(dir + "/" + name, text);
        for (const std::string& d : c.dirs) fs::create_directories(root_ / dir / d);
        // These run in the order of the row, after its files and directories exist. In {"analyse",
        // "s.c"}, {"rm", "s.c"} the analysis must come first, since the case is about a source
        // that the analysis knew and that is gone afterwards.
        for (const std::vector<std::string>& b : c.before) {
            // The permissions are replaced, not added to: the owner may still read the source, but
            // nobody may write it. A zav command run here may end with 0 or 1; a higher status
            // ends the whole test, and the remaining rows are not tried.
            if (b[0] == "chmod") fs::permissions(root_ / dir / b[1], fs::perms::owner_read);
            else if (b[0] == "rm") fs::remove(root_ / dir / b[1]);
            else ASSERT_LE(zav(b, {}, (root_ / dir).string()).status, 1) << b[0];
        }
        ZavResult r = zav(c.args, c.env, (root_ / dir).string());
        EXPECT_EQ(r.status, c.status) << r.err;
        // The lines are looked for one by one, so neither their order nor further text between
        // them matters.
        for (const std::string& line : c.said) {
            EXPECT_TRUE(contains(r.err, line)) << line << "\n" << r.err;
            // The search leaves out "zav: ", so that "long.c:2: line not searched" on standard
            // output is caught even without the prefix. The expected text belongs on standard
            // error alone.
            EXPECT_FALSE(contains(r.out, line.substr(5))) << r.out;
        }
        // Checked for rows without a key script too: a message has to reach standard error without
        // the run ending up short of keys.
        EXPECT_FALSE(contains(r.err, "key script exhausted")) << r.err;
    }
}

}  // namespace
