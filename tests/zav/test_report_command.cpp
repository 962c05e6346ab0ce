// zav report: the three reports to each kind of device, their settings as
// the menu's set-up forms leave them, and what is refused.
#include "zav_fixture.h"

namespace {

const char kSampleDir[] = ZAV_SOURCE_DIR "/data/sample";

class Report : public ZavRun {
protected:
    fs::path proj_ = root_ / "proj";

    void SetUp() override {
        ZavRun::SetUp();
        fs::copy(kSampleDir, proj_, fs::copy_options::recursive);
        // lpr, as LPT1 finds it: the report it got on its standard input.
        write("bin/lpr", "#!/bin/sh\ncat > '" + (root_ / "printed.txt").string() + "'\n");
        fs::permissions(root_ / "bin/lpr", fs::perms::owner_all);
    }

    ZavResult in_proj(const std::vector<std::string>& args, const std::vector<std::string>& more = {}) {
        std::vector<std::string> e = {"PATH=" + (root_ / "bin").string() + ":" + std::getenv("PATH"),
                                      "ZAV_CLOCK=2024-05-01 10:15:00"};
        e.insert(e.end(), more.begin(), more.end());
        return zav(args, e, proj_.string());
    }
};

TEST_F(Report, TheSearchReportGoesToAFileTheStandardOutputAProgramOrThePrinter) {
    ASSERT_EQ(in_proj({"find", "list_find", "*.c"}).status, 0);
    ZavResult r = in_proj({"report", "search", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = r.out;
    // The title centred, the date and page, the search, its hits with their
    // lines, its summary; every line after the margin of five.
    EXPECT_EQ(text.substr(0, text.find('\n')), std::string(5 + 21, ' ') + "TEXT / C IDENTIFIER SEARCH REPORT");
    EXPECT_NE(text.find("\n     2024-05-01 10:15" + std::string(75 - 16 - 6, ' ') + "Page 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n     Search of 2024-05-01 10:15 (identifier): [list_find]\n"), std::string::npos);
    EXPECT_NE(text.find("\n     LIST.C\n          6  struct counter *list_find(struct counter *head, const char "
                        "*name)\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n         2 occurrences of [list_find] in 2 files\n"), std::string::npos);

    // The same report in a file, through a program, on the printer.
    r = in_proj({"report", "search", "reports.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("was written to reports.txt"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(proj_ / "reports.txt"), text);
    r = in_proj({"report", "search", "|tee \"copy of it.txt\""});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(proj_ / "copy of it.txt"), text);
    r = in_proj({"report", "search"});   // the settings' device: LPT1
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("went to the printer"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(root_ / "printed.txt"), text);
}

TEST_F(Report, TheFunctionAndReplaceReportsSayWhatTheSetsHold) {
    ASSERT_EQ(in_proj({"analyse", "*.c"}).status, 0);
    ZavResult r = in_proj({"report", "functions", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The call tree from main, four levels deep, and the three lists.
    EXPECT_NE(r.out.find("\n     main                                        main.c:39\n"
                         "         count_file                              main.c:13\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n                     isalnum                     (defined elsewhere)\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n     list_add                        list.c:13   calls: 2, called: 1\n"
                         "         called by count_file in main.c:30\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\n     Functions not called\n\n     main                            main.c:39\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("\n     malloc                          called in list.c:15\n"), std::string::npos);

    ASSERT_EQ(in_proj({"replace-search", "list_add", "*.c"}).status, 0);
    r = in_proj({"report", "replace", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Replace list_add by (no replacement set yet)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 hit lines, 0 of them left as they are"), std::string::npos);
}

TEST_F(Report, TheSettingsFormsDecideThePagesAndTheDevice) {
    ASSERT_EQ(in_proj({"find", "list_find list_add", "*.c", "include/*.h"}).status, 0);
    // Set-up, the search report's settings: the title, a file as the
    // device, 12 lines a page, no margin, the title on the first page only.
    // (The menu starts on its item Kept searches; a field typed into
    // starts afresh.)
    std::string keys = "<Up><Enter><Down><Enter>My Search<Enter>pages.txt<Enter>12<Enter>0<Enter>N<Esc><A-x>";
    ZavResult r = in_proj({}, {"ZAV_CONSOLE=headless", "ZAV_KEYS=" + keys});
    ASSERT_EQ(r.status, 0) << r.err;
    r = in_proj({"report", "search"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = slurp(proj_ / "pages.txt");
    ASSERT_FALSE(text.empty()) << r.err;
    EXPECT_EQ(text.substr(0, text.find('\n')), std::string(35, ' ') + "My Search");
    std::vector<std::string> pages(1);
    for (char c : text) {
        if (c == '\f') pages.emplace_back();
        else pages.back() += c;
    }
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(std::count(pages[0].begin(), pages[0].end(), '\n'), 12);
    EXPECT_EQ(pages[1].find("My Search"), std::string::npos);
    EXPECT_NE(text.find("\nMAIN.C\n"), std::string::npos) << text;   // no margin
}

TEST_F(Report, NothingToReportAndDevicesThatAreRefused) {
    ZavResult r = in_proj({"report", "functions", "-"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("there is no analysis"), std::string::npos) << r.err;
    EXPECT_EQ(in_proj({"report", "replace", "-"}).status, 1);
    EXPECT_EQ(in_proj({"report", "search", "-"}).status, 1);
    EXPECT_EQ(in_proj({"report", "everything"}).status, 64);

    ASSERT_EQ(in_proj({"find", "list_find", "*.c"}).status, 0);
    // A link is not written through, a directory is no file, and a device
    // that would need a shell is refused before anything is written.
    write("target.txt", "keep me\n");
    fs::create_symlink(root_ / "target.txt", proj_ / "link.txt");
    r = in_proj({"report", "search", "link.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("link.txt: a symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(root_ / "target.txt"), "keep me\n");
    EXPECT_EQ(in_proj({"report", "search", "include"}).status, 2);
    r = in_proj({"report", "search", "|sort > out.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(proj_ / "out.txt"));
    r = in_proj({"report", "search", "|no-such-program-here"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no-such-program-here is not on PATH"), std::string::npos) << r.err;
    r = in_proj({"report", "search", "|false"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ended with status 1"), std::string::npos) << r.err;
}

}  // namespace
