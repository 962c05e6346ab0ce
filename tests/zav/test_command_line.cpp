// zav's command line as it is taken apart: the options of a command (and
// those it refuses), its globs, and the operands after "--".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/zav/command_line.h"

namespace {

// What one parse gave: the return code, the parsed arguments, and the message that explains a
// refusal.
struct Parsed {
    int rc = 0;
    ZavArgs args;
    std::string message;
};

// Runs the parser as main would: "zav" goes in as argv[0], and a null pointer ends the array
// without being counted in argc. The words are taken by value because the parser gets writable
// pointers into them.
Parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "zav");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Parsed p;
    p.rc = zav_parse_args(static_cast<int>(words.size()), argv.data(), &p.args, &p.message);
    return p;
}

TEST(CommandLine, OptionsGlobsAndOperandsOfACommand) {
    struct Case {
        std::vector<std::string> words;
        std::string command, options;
        bool verbose, no_ignore;
        std::vector<std::string> globs, operands;
    };
    // Option letters are expected in upper case and once each: -ci followed by -c gives "CI". In a
    // cluster, g takes the rest of the word as its glob, so -vg*.c sets verbose and adds "*.c",
    // while a g at the end takes the next word. Options may follow an operand, a lone "-" is an
    // operand, and after "--" even -c is one.
    const Case cases[] = {
        {{"find", "-ci", "-c", "x", "a.c"}, "find", "CI", false, false, {}, {"x", "a.c"}},
        {{"find", "x", "-t", "a.c"}, "find", "T", false, false, {}, {"x", "a.c"}},
        {{"find", "-vg*.c", "-g", "*.h", "x", "d"}, "find", "", true, false, {"*.c", "*.h"}, {"x", "d"}},
        {{"find", "-cgsrc/*", "x", "d"}, "find", "C", false, false, {"src/*"}, {"x", "d"}},
        {{"analyse", "--no-ignore", "d"}, "analyse", "", false, true, {}, {"d"}},
        {{"find", "--", "-c", "-"}, "find", "", false, false, {}, {"-c", "-"}},
        {{"text", "-", "a.c"}, "text", "", false, false, {}, {"-", "a.c"}},
        {{"--help"}, "help", "", false, false, {}, {}},
        {{"replace", "-a"}, "replace", "A", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.words);
        std::string what = c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : "");
        // A failed parse stops the test here, before the command pointer is followed.
        ASSERT_EQ(p.rc, 0) << what << ": " << p.message;
        EXPECT_EQ(p.args.command->word, c.command) << what;
        EXPECT_EQ(p.args.options, c.options) << what;
        EXPECT_EQ(p.args.verbose, c.verbose) << what;
        EXPECT_EQ(p.args.no_ignore, c.no_ignore) << what;
        EXPECT_EQ(p.args.globs, c.globs) << what;
        EXPECT_EQ(p.args.operands, c.operands) << what;
    }
}

TEST(CommandLine, WhatACommandDoesNotTakeIsRefusedByName) {
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // The same option can be good for one command and refused by another: find takes -g, init does
    // not. Letters are matched by case, so -C is unknown to find although -c is reported as "C".
    const Case cases[] = {
        {{"find", "-g"}, "find: -g needs a GLOB"},
        {{"init", "-g", "*.c"}, "init: unknown option '-g'"},
        {{"init", "--no-ignore"}, "init: unknown option '--no-ignore'"},
        {{"find", "-C", "x", "a.c"}, "find: unknown option '-C'"},
        {{"find", "--case", "x", "a.c"}, "find: unknown option '--case'"},
        {{"find", "x"}, "find needs identifiers and at least one FILE"},
        {{"nosuch"}, "unknown command 'nosuch'"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.words);
        EXPECT_EQ(p.rc, ZAV_EXIT_USAGE) << c.message;
        // The whole text is compared, with the hint that ends every refusal in the table.
        EXPECT_EQ(p.message, c.message + " (zav --help lists the commands)");
    }
}

}  // namespace
