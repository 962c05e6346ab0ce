// The menu in a real terminal: the same path as the headless tests (the
// kept searches, a view, the next file, the editor at a hit, the function
// browser to a caller, the review with a line left out, Alt+X), and jobs
// from their forms with the modules on the terminal, each screen read
// back from tmux and compared with the text it must show.
#include "tmux_fixture.h"

#include <fstream>
#include <sstream>

namespace {

using tmux_test::TmuxTerminal;
using tmux_test::run;
using tmux_test::split_lines;

std::string sq(const std::string& s) { return "'" + s + "'"; }

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class MenuTerminal : public TmuxTerminal {
protected:
    std::string dir_ = std::string(ZAV_BINARY_DIR) + "/" + socket_ + "-menu";
    std::string zav_ = std::string(ZAV_SUITE_DIR) + "/zav";
    std::string env_;

    void SetUp() override {
        TmuxTerminal::SetUp();
        if (IsSkipped()) return;
        int st = 0;
        run({"sh", "-c",
             "rm -rf " + sq(dir_) + " && mkdir -p " + sq(dir_ + "/bin") + " && cp -r " +
                 sq(std::string(ZAV_SOURCE_DIR) + "/data/sample") + " " + sq(dir_ + "/proj") +
                 " && printf '#!/bin/sh\\nprintf \"%%s\\\\n\" \"$@\" > " + dir_ + "/edited.txt\\n' > " +
                 sq(dir_ + "/bin/recedit") + " && chmod +x " + sq(dir_ + "/bin/recedit")},
            &st);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
        env_ = "cd " + sq(dir_ + "/proj") + " && ZAV_DATA=" + sq(dir_ + "/data") + " PATH=" +
               sq(dir_ + "/bin:" + std::getenv("PATH")) + " VISUAL=recedit ZAV_CLOCK='2024-05-01 10:15:00' ";
        for (const char* cmd : {"find 'list_find list_add' '*.c' 'include/*.h'", "analyse '*.c'",
                                "replace-search list_add '*.c' 'include/*.h'"}) {
            run({"sh", "-c", env_ + zav_ + " " + cmd + " >/dev/null 2>&1"}, &st);
            ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) <= 1) << cmd;
        }
    }
    void TearDown() override {
        TmuxTerminal::TearDown();
        run({"rm", "-rf", dir_});
    }

    // Sends the keys (tmux names, blank-separated) one by one.
    void press(const std::string& names) {
        for (size_t at = 0; at < names.size();) {
            size_t end = names.find(' ', at);
            if (end == std::string::npos) end = names.size();
            keys(names.substr(at, end - at));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            at = end + 1;
        }
    }

    // The pane's row, its trailing blanks cut.
    static std::string row(const std::string& pane, size_t n) {
        std::vector<std::string> rows = split_lines(pane);
        std::string r = n < rows.size() ? rows[n] : "";
        while (!r.empty() && r.back() == ' ') r.pop_back();
        return r;
    }
};

TEST_F(MenuTerminal, TheMainPathOfTheMenu) {
    start(env_ + "ZAV_CONSOLE= " + zav_, 80, 25);
    std::string pane = wait_for("Main Menu");
    auto times = [](const char* s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    EXPECT_EQ(row(pane, 3), times("\u2591", 14) + "\u2554" + times("\u2550", 19) + "\u2561 Main Menu \u255e" +
                                times("\u2550", 20) + "\u2557" + times("\u2591", 12))
        << pane;
    EXPECT_NE(row(pane, 12).find("Kept searches"), std::string::npos);
    EXPECT_EQ(row(pane, 24), " F1 Help  Alt+X Leave  Alt+M Main menu  Alt+S/F/R Results  Alt+H Keys");

    // The kept searches, the view, the next file.
    press("Enter");
    pane = wait_for("Kept Searches");
    EXPECT_NE(row(pane, 3).find("\u2551 2024-05-01 10:15 identifier [list_find] [list_add]            6             5\u2551"),
              std::string::npos)
        << pane;
    press("Enter");
    pane = wait_for("Search 2024-05-01 10:15  identifier");
    EXPECT_EQ(row(pane, 1), "LIST.C");
    EXPECT_EQ(row(pane, 2), "struct counter *list_find(struct counter *head, const char *name)");
    EXPECT_EQ(row(pane, 23), " line 1");
    press("C-Right");
    pane = wait_for("main.c:28");
    EXPECT_EQ(row(pane, 23), " main.c:28   line 6");
    // The editor at the hit: it ran and the view is back.
    press("M-F4");
    for (int i = 0; i < 100 && slurp(dir_ + "/edited.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slurp(dir_ + "/edited.txt"), "+28\nmain.c\n");
    wait_for("main.c:28");
    press("Escape Escape");
    wait_for("Main Menu");

    // The function browser: list_add, then its caller.
    press("M-f");
    wait_for("Functions");
    press("Down Down Enter");
    pane = wait_for("list_add   defined in list.c:13");
    EXPECT_EQ(row(pane, 3), "   count_file                      line 30      main.c");
    EXPECT_EQ(row(pane, 13), "   malloc                          line 15      list.c  (defined elsewhere)");
    press("Enter");
    pane = wait_for("count_file   defined in main.c:13");
    EXPECT_EQ(row(pane, 3), "   main                            line 45      main.c");
    press("Escape");
    wait_for("Main Menu");

    // The review: the first hit left out, the replacement typed.
    press("M-r");
    wait_for("Search and replace list_add");
    press("Down Space F2");
    wait_for("Replace with");
    keys("list_insert");
    press("Enter");
    pane = wait_for("list_add -> list_insert");
    EXPECT_EQ(row(pane, 2), "struct counter *list_add(struct counter **head, const char *name)");
    EXPECT_EQ(row(pane, 5), "                c = list_insert(&words, word);");
    press("Escape");
    pane = wait_for("Messages");
    EXPECT_NE(pane.find("zav replace list_add list_insert list.c:13"), std::string::npos) << pane;
    press("Enter");
    wait_for("Main Menu");
    press("M-x");
    pane = wait_for("done");
    EXPECT_NE(pane.find("demo ended 0"), std::string::npos) << pane;
    EXPECT_NE(pane.find("zav:   zav replace list_add list_insert list.c:13"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\nicanon"), std::string::npos) << pane;
}

TEST_F(MenuTerminal, JobsFromTheirFormsRunTheModulesOnTheTerminal) {
    start(env_ + "ZAV_CONSOLE= " + zav_, 80, 25);
    wait_for("Main Menu");
    // A text search from its form: the texts, the files, the options left.
    press("Home Down Enter");
    wait_for("New search...");
    press("Enter");
    std::string pane = wait_for("Texts: up to ten");
    EXPECT_EQ(row(pane, 15), "\u2591\u2551 F2 picks files, Enter on the last field searches, Esc goes back, F1 help.  "
                             "\u2551\u2591");
    keys("list_*");
    press("Enter");
    keys("*.c");
    press("Enter Enter Enter Enter Enter");
    pane = wait_for("text  [list_*]");
    EXPECT_EQ(row(pane, 1), "LIST.C");
    EXPECT_EQ(row(pane, 2), "struct counter *list_find(struct counter *head, const char *name)");
    press("Escape Escape");
    wait_for("Main Menu");

    // A search and replace from its form: the review, one line left out,
    // the replacement, F10: the replace phase on the terminal, then the
    // files it rewrote.
    press("Down Enter");
    wait_for("New search...");
    press("Enter");
    wait_for("Identifier to replace");
    keys("list_find");
    press("Enter");
    keys("*.c include/*.h");
    press("Enter Enter Enter");
    pane = wait_for("Search and replace list_find -> ?");
    EXPECT_EQ(row(pane, 1), "LIST.C");
    EXPECT_EQ(row(pane, 7), "INCLUDE\\LIST.H");
    press("Down Space F2");
    wait_for("Replace with");
    keys("list_lookup");
    press("Enter");
    pane = wait_for("list_find -> list_lookup");
    EXPECT_EQ(row(pane, 2), "struct counter *list_find(struct counter *head, const char *name)");
    EXPECT_NE(row(pane, 5).find("struct counter *c = list_lookup(words, word);"), std::string::npos) << pane;
    EXPECT_EQ(row(pane, 8), "struct counter *list_lookup(struct counter *head, const char *name);");
    press("F10");
    wait_for("Replace in 2 lines of 2 files now (originals kept)?");
    press("y");
    wait_for("Press any key.");
    press("Enter");
    pane = wait_for("The replace phase rewrote these files, each original kept as named:");
    EXPECT_EQ(row(pane, 5), "\u2591\u2551   main.c (original kept in MAIN.BAK)" + std::string(39, ' ') + "\u2551\u2591")
        << pane;
    EXPECT_EQ(row(pane, 6), "\u2591\u2551   include/list.h (original kept in include/LIST.BAK)" + std::string(23, ' ') +
                                "\u2551\u2591");
    EXPECT_EQ(slurp(dir_ + "/proj/list.c").find("list_lookup"), std::string::npos);
    EXPECT_NE(slurp(dir_ + "/proj/main.c").find("list_lookup(words, word)"), std::string::npos);
    EXPECT_NE(slurp(dir_ + "/proj/include/list.h").find("list_lookup(struct counter *head"), std::string::npos);
    press("Enter Escape M-x");
    pane = wait_for("done");
    EXPECT_NE(pane.find("demo ended 0"), std::string::npos) << pane;
}

}  // namespace
