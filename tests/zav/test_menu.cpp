// The menu end to end, headless with a key script: the kept searches, a
// view, the next file, the editor at a hit, the function browser from a
// function to its caller, the review with a line left out, the reports,
// and leaving with Alt+X.
#include <sys/stat.h>

#include "zav_fixture.h"

namespace {

const char kSampleDir[] = ZAV_SOURCE_DIR "/data/sample";

// The snapshots of a headless screen log: each its 25 rows.
std::vector<std::vector<std::string>> snapshots(const fs::path& log) {
    std::vector<std::vector<std::string>> all;
    std::istringstream in(slurp(log));
    std::string line;
    int take = 0;
    while (std::getline(in, line)) {
        if (take > 0) {
            all.back().push_back(line);
            --take;
        } else if (line.rfind("--- screen ", 0) == 0) {
            all.emplace_back();
            take = 25;
        }
    }
    return all;
}

// The first snapshot from `from` on that shows `text`; -1 when none does.
int showing(const std::vector<std::vector<std::string>>& snaps, const std::string& text, int from = 0) {
    for (size_t i = static_cast<size_t>(from); i < snaps.size(); ++i)
        for (const std::string& row : snaps[i])
            if (row.find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

std::string screen_text(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

class Menu : public ZavRun {
protected:
    fs::path proj_ = root_ / "proj";
    fs::path log_ = root_ / "screens.log";
    fs::path edited_ = root_ / "edited.txt";

    void SetUp() override {
        ZavRun::SetUp();
        fs::copy(kSampleDir, proj_, fs::copy_options::recursive);
        // The editor records how it was started.
        write("bin/recedit", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + edited_.string() + "'\n");
        fs::permissions(root_ / "bin/recedit", fs::perms::owner_all);
    }

    std::vector<std::string> env(const std::vector<std::string>& more = {}) {
        std::vector<std::string> e = {"PATH=" + (root_ / "bin").string() + ":" + std::getenv("PATH"), "VISUAL=recedit",
                                      "INCLUDE=" + (proj_ / "include").string(), "ZAV_CLOCK=2024-05-01 10:15:00"};
        e.insert(e.end(), more.begin(), more.end());
        return e;
    }

    ZavResult in_proj(const std::vector<std::string>& args, const std::vector<std::string>& more = {}) {
        return zav(args, env(more), proj_.string());
    }

    // The menu with the key script; its snapshots in *snaps.
    ZavResult menu(const std::string& keys, std::vector<std::vector<std::string>>* snaps) {
        fs::remove(log_);
        ZavResult r = in_proj({}, {"ZAV_CONSOLE=headless", "ZAV_KEYS=" + keys, "ZAV_SCREEN_LOG=" + log_.string(),
                                   "ZAV_CLOCK=2024-05-01 10:30:00"});
        *snaps = snapshots(log_);
        return r;
    }

    void searches() {
        ASSERT_EQ(in_proj({"find", "list_find list_add", "*.c", "include/*.h"}).status, 0);
        ASSERT_EQ(in_proj({"text", "-c", "count*", "*.c"}, {"ZAV_CLOCK=2024-05-01 10:20:00"}).status, 0);
    }
};

TEST_F(Menu, FromTheKeptSearchesToTheEditorAtAHit) {
    searches();
    std::vector<std::vector<std::string>> snaps;
    // The kept searches (the first item), the older search, its view, the
    // next file, the editor, back, back, leave.
    ZavResult r = menu("<Enter><Down><Enter><C-Right><A-F4><Esc><Esc><A-x>", &snaps);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    int list = showing(snaps, "Kept Searches");
    ASSERT_GE(list, 0);
    std::string listed = screen_text(snaps[list]);
    size_t text_row = listed.find(" 2024-05-01 10:20 text       [count*]                         23             3");
    size_t find_row = listed.find(" 2024-05-01 10:15 identifier [list_find] [list_add]            6             5");
    ASSERT_NE(text_row, std::string::npos) << listed;
    ASSERT_NE(find_row, std::string::npos) << listed;
    EXPECT_LT(text_row, find_row);   // newest first

    int view = showing(snaps, "Search 2024-05-01 10:15  identifier  [list_find] [list_add]", list);
    ASSERT_GE(view, 0);
    EXPECT_EQ(snaps[view][1].rfind("LIST.C ", 0), 0u) << screen_text(snaps[view]);   // the header as stored
    EXPECT_NE(snaps[view][2].find("struct counter *list_find(struct counter *head, const char *name)"),
              std::string::npos);
    // Ctrl+Right: the first hit of the next file under the bar.
    ASSERT_LT(view + 1, int(snaps.size()));
    EXPECT_NE(snaps[view + 1][23].find("main.c:28"), std::string::npos) << screen_text(snaps[view + 1]);
    // Alt+F4: the editor's template of zav init (VISUAL) with the line.
    EXPECT_EQ(slurp(edited_), "+28\nmain.c\n");
    // Esc: the list as it was under the view, frame and all.
    int back = showing(snaps, "Kept Searches", view + 1);
    ASSERT_GE(back, 0);
    EXPECT_EQ(screen_text(snaps[back]).substr(0, 81 * 4), screen_text(snaps[list]).substr(0, 81 * 4));
}

TEST_F(Menu, TheFunctionBrowserGoesFromAFunctionToItsCaller) {
    ASSERT_EQ(in_proj({"analyse", "*.c"}).status, 0);
    std::vector<std::vector<std::string>> snaps;
    // Alt+F: the list of the functions; list_add is the third. Enter
    // browses it; Enter on its one caller browses that; Alt+F3 there views
    // the line of its call of list_add... in the other pane.
    ZavResult r = menu("<A-f><Down><Down><Enter><Enter><Esc><A-x>", &snaps);
    ASSERT_EQ(r.status, 0) << r.err;
    int browsed = showing(snaps, " list_add   defined in list.c:13");
    ASSERT_GE(browsed, 0);
    std::string shown = screen_text(snaps[browsed]);
    EXPECT_NE(shown.find("   count_file                      line 30      main.c"), std::string::npos) << shown;
    EXPECT_NE(shown.find("   malloc                          line 15      list.c  (defined elsewhere)"),
              std::string::npos);
    int caller = showing(snaps, " count_file   defined in main.c:13", browsed);
    ASSERT_GE(caller, 0);
    EXPECT_NE(screen_text(snaps[caller]).find("   main "), std::string::npos);   // count_file's caller
}

TEST_F(Menu, TheReviewKeepsALineLeftOutAndTheReplacement) {
    ASSERT_EQ(in_proj({"replace-search", "list_add", "*.c", "include/*.h"}).status, 0);
    std::vector<std::vector<std::string>> snaps;
    // Alt+R: the review; the second line (list.c:13) left out, the
    // replacement typed, the review left (its summary, Enter), Alt+X.
    ZavResult r = menu("<A-r><Down> <F2>list_insert<Enter><Esc><Enter><A-x>", &snaps);
    ASSERT_EQ(r.status, 0) << r.err;

    // Each line as it will read: the replaced one, and the one left out.
    int after = showing(snaps, "Search and replace list_add -> list_insert");
    ASSERT_GE(after, 0);
    std::string shown = screen_text(snaps[after]);
    EXPECT_NE(shown.find("struct counter *list_add(struct counter **head, const char *name)  "), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("c = list_insert(&words, word);"), std::string::npos) << shown;
    EXPECT_NE(shown.find("struct counter *list_insert(struct counter **head, const char *name);"), std::string::npos);

    // The review is in the database: the flag of the one line, the texts.
    std::string set8 = in_proj({"show", "8"}).out;
    EXPECT_NE(set8.find("line=13 "), std::string::npos);
    for (std::istringstream in(set8); in;) {
        std::string rec;
        std::getline(in, rec);
        if (rec.find(" line=") == std::string::npos || rec.find(" line=0 ") != std::string::npos) continue;
        bool list_c = rec.find("LIST.C\"") != std::string::npos && rec.find("INCLUDE") == std::string::npos;
        EXPECT_NE(rec.find(list_c ? "excluded=1" : "excluded=0"), std::string::npos) << rec;
    }
    std::string config = in_proj({"show", "0"}).out;
    EXPECT_NE(config.find("replace_identifier = \"list_add\""), std::string::npos) << config;
    EXPECT_NE(config.find("replacement = \"list_insert\""), std::string::npos);

    // The menu said how to apply it; the command does what the review shows.
    const std::string apply = "zav replace list_add list_insert list.c:13";
    ASSERT_NE(r.err.find(apply), std::string::npos) << r.err;
    ZavResult applied = in_proj({"replace", "list_add", "list_insert", "list.c:13"});
    EXPECT_EQ(applied.status, 0) << applied.err;
    std::string list_c = slurp(proj_ / "list.c");
    EXPECT_NE(list_c.find("struct counter *list_add(struct counter **head"), std::string::npos);
    EXPECT_NE(slurp(proj_ / "main.c").find("c = list_insert(&words, word);"), std::string::npos);
}

TEST_F(Menu, TheReviewAppliedLeavesTheLineLeftOutByteForByte) {
    // Line ends, tabs, blanks at the ends and a last line without its end
    // are what the phase must keep; the second line of w.c is left out.
    const std::string w = "int wc;\r\nint f(void)\t{ return wc;   }  \r\nint g(void) { return wc + wc; }\r\n/* end */";
    const std::string v = "extern int wc;\nint h(void) { return wc; }";
    write("proj/w.c", w);
    write("proj/v.c", v);
    ASSERT_EQ(in_proj({"replace-search", "wc", "w.c", "v.c"}).status, 0);
    std::vector<std::vector<std::string>> snaps;
    ZavResult r = menu("<A-r><Down><Down> <F2>word_count<Enter><F10>y<Enter><A-x>", &snaps);
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(slurp(proj_ / "w.c"),
              "int word_count;\r\nint f(void)\t{ return wc;   }  \r\nint g(void) { return word_count + word_count; }"
              "\r\n/* end */");
    EXPECT_EQ(slurp(proj_ / "W.BAK"), w);
    EXPECT_EQ(slurp(proj_ / "v.c"), "extern int word_count;\nint h(void) { return word_count; }");
    EXPECT_EQ(slurp(proj_ / "V.BAK"), v);
    // Asked first, then the files rewritten and their backups shown.
    EXPECT_GE(showing(snaps, "Replace in 4 lines of 2 files now (originals kept)?"), 0);
    int done = showing(snaps, "The replace phase rewrote these files, each original kept as named:");
    ASSERT_GE(done, 0);
    std::string shown = screen_text(snaps[done]);
    EXPECT_NE(shown.find("   w.c (original kept in W.BAK) "), std::string::npos) << shown;
    EXPECT_NE(shown.find("   v.c (original kept in V.BAK) "), std::string::npos) << shown;
    EXPECT_NE(r.err.find("zav:   w.c (original kept in W.BAK)"), std::string::npos) << r.err;

    // A file changed since the search: nothing is replaced, and the menu
    // says so.
    write("proj/v.c", v);
    ASSERT_EQ(in_proj({"replace-search", "wc", "v.c"}).status, 0);
    write("proj/v.c", "extern long wc;\nint h(void) { return wc; }");
    ASSERT_EQ(menu("<A-r><F10>y<Enter><A-x>", &snaps).status, 0);
    int refused = showing(snaps, "Nothing was replaced; every file is as it was:");
    ASSERT_GE(refused, 0);
    EXPECT_NE(screen_text(snaps[refused]).find("v.c:1: the line has changed since replace-search"), std::string::npos)
        << screen_text(snaps[refused]);
    EXPECT_EQ(slurp(proj_ / "v.c"), "extern long wc;\nint h(void) { return wc; }");

    // The lines left out stay out for the command line too: a second
    // search, the flag set in the review, applied by zav replace alone.
    write("proj/v.c", v);
    ASSERT_EQ(in_proj({"replace-search", "wc", "v.c"}).status, 0);
    ASSERT_EQ(menu("<A-r><Down> <Esc><Enter><A-x>", &snaps).status, 0);
    ZavResult applied = in_proj({"replace"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(slurp(proj_ / "v.c"), "extern int wc;\nint h(void) { return word_count; }");
}

TEST_F(Menu, EveryJobRunsFromItsFormAndGoesOnAsItsModuleEnded) {
    const std::string list_c = slurp(proj_ / "list.c");
    fs::last_write_time(proj_ / "util.c", fs::last_write_time(proj_ / "util.c") - std::chrono::hours(24 * 400));
    auto util_time = fs::last_write_time(proj_ / "util.c");
    std::vector<std::vector<std::string>> snaps;
    std::string keys =
        // Identifier search: the form, two names from the picker (the
        // directory include and main.c), the view, the next file, the editor.
        "<Home><Enter><Enter>list_add<Enter><F2><Down> <Down> <F10><Enter><Enter><Enter><Enter><Enter><Enter>"
        "<C-Right><A-F4><Esc><Esc>"
        // Text search: no files given, said in the form; then given.
        "<Down><Enter><Enter>count*<Enter><Enter><Enter><Enter><Enter><Enter>*.c<Enter><Enter><Enter><Enter><Enter>"
        "<Esc><Esc>"
        // Search and replace: the review follows the search phase; list.c
        // left out, the replacement set, applied.
        "<Down><Enter><Enter>list_add<Enter>.<Enter><Enter><Enter><Down><Down><Down><Down> <F2>list_insert<Enter>"
        "<F10>y<Enter><Esc>"
        // Analysis: srcfunc's summary in the Messages window, then the
        // functions of the new analysis.
        "<Down><Enter><Enter>*.c<Enter><Enter><Enter><Esc><Esc>"
        // File times of util.c; then the drive table, and leave.
        "<Down><Enter>util.c<Enter><Enter><Enter><Down><Enter><Enter><A-x>";
    ZavResult r = menu(keys, &snaps);
    ASSERT_EQ(r.status, 0) << r.err;

    int picker = showing(snaps, "Directory: .   (2 marked)");
    ASSERT_GE(picker, 0);
    EXPECT_NE(screen_text(snaps[picker]).find(" main.c                                                      file       *"),
              std::string::npos)
        << screen_text(snaps[picker]);
    int view = showing(snaps, "identifier  [list_add]", picker);
    ASSERT_GE(view, 0);
    EXPECT_EQ(snaps[view][1].rfind("INCLUDE\\LIST.H ", 0), 0u) << screen_text(snaps[view]);
    EXPECT_EQ(slurp(edited_), "+30\nmain.c\n");

    int asked = showing(snaps, "Give the files (names, directories, wildcards, @LIST; F2 picks them)", view);
    ASSERT_GE(asked, 0);
    EXPECT_GE(showing(snaps, "text  [count*]", asked), 0);

    int review = showing(snaps, "Search and replace list_add -> list_insert", asked);
    ASSERT_GE(review, 0);
    EXPECT_EQ(slurp(proj_ / "list.c"), list_c);
    EXPECT_NE(slurp(proj_ / "main.c").find("c = list_insert(&words, word);"), std::string::npos);
    EXPECT_NE(slurp(proj_ / "include/list.h").find("list_insert(struct counter **head"), std::string::npos);
    int done = showing(snaps, "main.c (original kept in MAIN.BAK)", review);
    ASSERT_GE(done, 0);

    // What srcfunc prints shows in the menu, never behind it.
    int summary = showing(snaps, "srcfunc: analysis ", done);
    ASSERT_GE(summary, 0);
    EXPECT_NE(screen_text(snaps[summary]).find("3 files, "), std::string::npos) << screen_text(snaps[summary]);
    EXPECT_EQ(r.out.find("srcfunc"), std::string::npos) << r.out;
    int functions = showing(snaps, "╡ Functions ╞", summary);
    ASSERT_GE(functions, 0);
    // list.c kept its list_add, and main.c calls list_insert now.
    EXPECT_NE(screen_text(snaps[functions]).find("║ list_add                        list.c            13      2      0"),
              std::string::npos)
        << screen_text(snaps[functions]);
    EXPECT_GE(showing(snaps, "1 files given the date and time", functions), 0);
    EXPECT_NE(fs::last_write_time(proj_ / "util.c"), util_time);   // the clock is ZAV_CLOCK's

    // The forms keep what they were given: the next menu shows it.
    ZavResult again = menu("<Home><Enter><Enter><Esc><Esc><A-x>", &snaps);
    ASSERT_EQ(again.status, 0) << again.err;
    int form = showing(snaps, "Identifiers: up to ten");
    ASSERT_GE(form, 0);
    std::string shown = screen_text(snaps[form]);
    EXPECT_NE(shown.find("║ list_add "), std::string::npos) << shown;
    EXPECT_NE(shown.find("║ include main.c "), std::string::npos) << shown;
}

TEST_F(Menu, PickedNamesThatDoNotFitTheFieldGoIntoAListFile) {
    // Three names of 29 characters, marked one after the other: more than
    // the field holds (74) together.
    const std::vector<std::string> names = {"a_rather_long_source_name_1.c", "a_rather_long_source_name_2.c",
                                            "a_rather_long_source_name_3.c"};
    fs::remove_all(proj_);
    for (const std::string& n : names) write("proj/" + n, "int shared_counter;\n");
    std::vector<std::vector<std::string>> snaps;
    ZavResult r = menu("<Home><Enter><Enter>shared_counter<Enter><F2><Down>   <F10>"
                       "<Enter><Enter><Enter><Enter><Enter><Enter><Esc><Esc><A-x>",
                       &snaps);
    ASSERT_EQ(r.status, 0) << r.err;
    fs::path list = data_ / "ZAVPICK.LST";
    ASSERT_TRUE(fs::exists(list));
    std::string listed = slurp(list);
    for (const std::string& n : names) EXPECT_NE(listed.find((proj_ / n).string() + "\n"), std::string::npos) << listed;
    int view = showing(snaps, "identifier  [shared_counter]");
    ASSERT_GE(view, 0);
    EXPECT_NE(screen_text(snaps[view]).find("    3 occurrences of [shared_counter] in 3 files"), std::string::npos)
        << screen_text(snaps[view]);

    // Two more picked, which do not fit beside the list either: they go
    // into the same list, beside what it holds.
    write("proj/a_rather_long_source_name_4.c", "int shared_counter;\n");
    write("proj/a_rather_long_source_name_5.c", "int shared_counter;\n");
    r = menu("<Home><Enter><Enter><Enter><F2><End> <Up> <F10><Enter><Enter><Enter><Enter><Enter><Enter><Esc><Esc><A-x>",
             &snaps);
    ASSERT_EQ(r.status, 0) << r.err;
    listed = slurp(list);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NE(listed.find((proj_ / ("a_rather_long_source_name_" + std::to_string(i) + ".c")).string()),
                  std::string::npos)
            << listed;
    EXPECT_GE(showing(snaps, "    5 occurrences of [shared_counter] in 5 files"), 0);
}

TEST_F(Menu, ZavAloneOffATerminalPrintsTheUsageAsBefore) {
    ZavResult r = in_proj({});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err, "zav: no command given (zav --help lists the commands)\n");
    r = in_proj({"menu"});
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("the menu needs standard input and output on a terminal"), std::string::npos) << r.err;
    // A terminal too small for the menu.
    pty_size_ = {24, 80, 0, 0};
    pty_input_ = true;
    r = zav({}, env(), proj_.string(), true);
    EXPECT_EQ(r.status, 64);
}

}  // namespace
