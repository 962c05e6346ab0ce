/*
 * Drives next_option through whole command lines and compares the order and kind of its results.
 * The helper parse flattens a run into one string, so a test can state letters, arguments and
 * errors together. The parser keeps its place in an OptionParser between calls, which is why parse
 * starts with a new one and the last test resets its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/option_parser.h"

namespace {

// Runs the parser to its end and writes every result as a word: a letter as
// "-x", an error as "?x" (x: the first character of its result argument),
// a non-option argument in brackets.
std::string parse(std::vector<const char*> args, const char* letters, std::string* errors = nullptr) {
    std::vector<char*> argv;
    // Stands in the program name's place; it also heads the expected messages, as in "srcfind:
    // Illegal option (x)".
    argv.push_back(const_cast<char*>("srcfind"));
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    OptionParser p;
    p.messages = errors != nullptr;
    char* buf = nullptr;
    size_t len = 0;
    FILE* err = open_memstream(&buf, &len);
    p.err = err;
    std::string out;
    // Bounds the run, so a parser that never reports its end fails the comparison instead of
    // hanging.
    for (int guard = 0; guard < 100; ++guard) {
        int r = next_option(&p, (int)argv.size(), argv.data(), letters);
        // OPTION_END has two meanings: with result_arg set it delivers a non-option argument, with
        // null the command line is used up.
        if (r == OPTION_END && !p.result_arg) break;
        if (!out.empty()) out += ' ';
        if (r == OPTION_END) {
            out += std::string("[") + p.result_arg + "]";
        } else if (r == OPTION_ERROR) {
            out += std::string("?") + (p.result_arg ? std::string(1, p.result_arg[0]) : "");
        } else {
            out += std::string("-") + (char)r;
            if (p.result_arg) out += std::string("=") + p.result_arg;
        }
    }
    // Closing flushes the stream and settles buf and len, so it must come before they are read;
    // the buffer is then ours to free.
    fclose(err);
    if (errors) *errors = std::string(buf, len);
    free(buf);
    return out;
}

TEST(OptionParser, ResultsInCommandLineOrder) {
    struct Case {
        std::vector<const char*> args;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{"-ci", "main", "a.c"}, "-c -i [main] [a.c]"},
        {{"main", "-C", "a.c", "-t"}, "[main] -C [a.c] -t"},
        {{"-", "x"}, "[x]"},                          // a lone "-" is skipped
        {{"-c", "--", "-i", "--", "y"}, "-c [-i] [--] [y]"},  // after "--" nothing is an option
        {{"-cc", "-W"}, "-c -c -W"},
        {{"*ZAV*", "*GIP*", "-w", "id"}, "[*ZAV*] [*GIP*] -w [id]"},
    };
    for (const Case& c : cases) {
        std::string got = parse(c.args, "CITWcitw");
        EXPECT_EQ(got, c.expected) << "args " << c.args.size();
    }
}

TEST(OptionParser, IllegalLetterInsideGroup) {
    std::string errors;
    EXPECT_EQ(parse({"-cxi", "f"}, "CITWcitw", &errors), "-c ?x -i [f]");
    EXPECT_EQ(errors, "srcfind: Illegal option (x)\n");
    EXPECT_EQ(parse({"-I"}, "CTWctw"), "?I");
}

TEST(OptionParser, LettersTakingAnArgument) {
    std::string errors;
    EXPECT_EQ(parse({"-ofile", "x"}, "o:v"), "-o=file [x]");
    EXPECT_EQ(parse({"-vo", "file", "x"}, "o:v"), "-v -o=file [x]");
    // A missing argument is reported once and the parser moves on.
    EXPECT_EQ(parse({"-o", "-v", "x"}, "o:v", &errors), "? -v [x]");
    EXPECT_EQ(errors, "srcfind: Option requires an argument (o)\n");
    EXPECT_EQ(parse({"x", "-o"}, "o:v"), "[x] ?");
}

TEST(OptionParser, ResetStartsAgain) {
    char a0[] = "p", a1[] = "-c", a2[] = "f";
    char* argv[] = {a0, a1, a2};
    OptionParser p;
    EXPECT_EQ(next_option(&p, 3, argv, "c"), 'c');
    // Without the reset the next result would be "f", since "-c" is already used up.
    option_parser_reset(&p);
    EXPECT_EQ(next_option(&p, 3, argv, "c"), 'c');
    EXPECT_EQ(next_option(&p, 3, argv, "c"), OPTION_END);
    EXPECT_STREQ(p.result_arg, "f");
    EXPECT_EQ(next_option(&p, 3, argv, "c"), OPTION_END);
    EXPECT_EQ(p.result_arg, nullptr);
}

}  // namespace
