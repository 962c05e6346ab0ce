// Command texts: how the interpreter splits them, how names are quoted
// into them, and the command tail the runner builds.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "runner/child_command.h"
#include "runner/command_text.h"

namespace {

using Words = std::vector<std::string>;

TEST(CommandText, SplitsWordsQuotesAndRedirections) {
    // An empty input or output means no redirection. In the quoting cases a doubled quote inside
    // quotes stands for one quote, so "say ""hi""" is the single word say "hi", and an empty pair
    // still makes a word. Shell syntax such as $(rm is ordinary text.
    struct Case {
        const char* text;
        Words words;
        const char* input;
        const char* output;
        bool append;
    } cases[] = {
        {"COPY a.c b.c > NUL", {"COPY", "a.c", "b.c"}, "", "NUL", false},
        {"  copy\ta.c   b.c  ", {"copy", "a.c", "b.c"}, "", "", false},
        {"x \"a b\" c", {"x", "a b", "c"}, "", "", false},
        {"x \"say \"\"hi\"\"\"", {"x", "say \"hi\""}, "", "", false},
        {"x \"\" y", {"x", "", "y"}, "", "", false},
        {"x pre\"mid dle\"post", {"x", "premid dlepost"}, "", "", false},
        {"x a>out.txt", {"x", "a"}, "", "out.txt", false},
        {"x >> log <in", {"x"}, "in", "log", true},
        {"x \"a>b|c<d\"", {"x", "a>b|c<d"}, "", "", false},
        {"x $(rm -rf ~) ; `id`", {"x", "$(rm", "-rf", "~)", ";", "`id`"}, "", "", false},
        {"", {}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CommandLine line;
        std::string error;
        ASSERT_EQ(command_split(c.text, &line, &error), 0) << error;
        EXPECT_EQ(line.words, c.words);
        EXPECT_EQ(line.input, c.input);
        EXPECT_EQ(line.output, c.output);
        EXPECT_EQ(line.append, c.append);
    }
    // These must be refused with a message: a pipe, a quote left open, and a redirection with no
    // name after it. "x > > y" is among them because only two adjacent signs mean append.
    for (const char* bad : {"a | b", "x \"open", "x >", "x > > y", "x <"}) {
        CommandLine line;
        std::string error;
        EXPECT_EQ(command_split(bad, &line, &error), 1) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(CommandText, QuotedNamesComeBackWhole) {
    // The empty name is here because it must be written as a pair of quotes; unquoted it would
    // vanish from the word list.
    Words names = {"plain.c", "a b.c", "semi;colon.c", "$(touch x).c", "quo\"te.c", "\"", "-lead.c",
                   "gt>lt<.c", "pi|pe.c", "tab\there.c", "", "C:\\DIR\\X.C", "'single'"};
    for (const std::string& n : names) {
        CommandLine line;
        std::string error;
        // The name appears twice so that a quoted form that runs into its neighbour would show,
        // and the unquoted "> NUL" after it must still be read as a redirection.
        ASSERT_EQ(command_split("COPY " + command_quote(n) + " " + command_quote(n) + " > NUL", &line, &error), 0) << n;
        EXPECT_EQ(line.words, (Words{"COPY", n, n})) << n;
        EXPECT_EQ(line.output, "NUL");
    }
    // Names without a blank, a double quote or a redirection stay as they are.
    EXPECT_EQ(command_quote("plain.c"), "plain.c");
    // Backslashes are ordinary characters to both the quoting and the splitting, so DOS paths need
    // no change.
    EXPECT_EQ(command_quote("C:\\DIR\\X.C"), "C:\\DIR\\X.C");
    EXPECT_EQ(command_quote("a b"), "\"a b\"");
    // The result is an opening quote, q, the name's own quote doubled, and a closing quote.
    EXPECT_EQ(command_quote("q\""), "\"q\"\"\"");
}

TEST(CommandText, CommandTailHasSlashCAndAtMost126Characters) {
    EXPECT_EQ(runner_command_tail(nullptr), "");
    EXPECT_EQ(runner_command_tail(""), "");
    // A line end as the very first character leaves no command at all, so the tail is empty rather
    // than a bare "/c ".
    EXPECT_EQ(runner_command_tail("\rCOPY A B"), "");
    EXPECT_EQ(runner_command_tail("\nCOPY A B"), "");
    EXPECT_EQ(runner_command_tail("COPY A B > NUL"), "/c COPY A B > NUL");
    // Further in, the two line ends differ: the line feed is dropped and the text goes on, while
    // the carriage return cuts off the rest.
    EXPECT_EQ(runner_command_tail("COPY A\n B\rrest"), "/c COPY A B");
    std::string long_command(200, 'x');
    std::string tail = runner_command_tail(long_command.c_str());
    EXPECT_EQ(tail.size(), 126u);
    // The "/c " prefix counts towards the limit, which leaves 126 - 3 = 123 characters of the
    // command.
    EXPECT_EQ(tail, "/c " + std::string(123, 'x'));
}

TEST(CommandText, OnlyARedirectedInternalCommandRunsWithoutTheTerminal) {
    // Both conditions must hold to do without the terminal: CLS alone still needs it, and so does
    // sh even with its output redirected.
    struct Case {
        const char* tail;
        bool terminal;
    } cases[] = {
        {"/c COPY A.C A.BAK > NUL", false},
        {"/c copy \"my file.c\" x.bak >>log.txt", false},
        {"/c CLS > NUL", false},
        {"/c COPY \"open", false},           // only the interpreter's message
        {"/c COPY A.C A.BAK", true},         // "1 file(s) copied" on the screen
        {"/c CLS", true},
        {"/c COPY.EXE A B > NUL", true},     // a host program, whatever its output
        {"/c less +3 a.c", true},
        {"/c sh -c \"x\" > out.txt", true},
        {"/c \"COPY\" A B > NUL", false},     // quotes do not make it another word
        {"", true},                          // the interactive interpreter
    };
    for (const Case& c : cases) EXPECT_EQ(runner_tail_needs_terminal(c.tail), c.terminal) << c.tail;
}

TEST(CommandText, EnvironmentBlockSizeAndTheLongStringRule) {
    // The byte counts include the zero that ends each string: 3 + 1 and 9 + 1.
    const char* env[] = {"A=1", "PATH=/bin", nullptr};    // 4 + 10 bytes
    RunnerEnv e = runner_child_env(env);
    EXPECT_TRUE(e.usable);
    EXPECT_EQ(e.strings, (Words{"A=1", "PATH=/bin"}));
    EXPECT_EQ(e.paragraphs, 2);                            // 14 bytes: one paragraph, plus one
    std::string huge = "X=" + std::string(4095, 'y');      // 4097 characters
    const char* too_long[] = {"A=1", huge.c_str(), nullptr};
    // A single overlong string makes the whole environment unusable, even though "A=1" before it
    // would fit.
    EXPECT_FALSE(runner_child_env(too_long).usable);
    // A null list is reported as unusable too, not as an empty environment.
    EXPECT_FALSE(runner_child_env(nullptr).usable);
}

}  // namespace
