// The suite installed like any program: cmake --install puts it under a
// prefix where the zav of PREFIX/bin finds its suite directory, and the
// manual page and the bash completion know every command of zav.
#include "zav_fixture.h"

namespace {

// The command words of `zav --help`.
std::vector<std::string> command_words(const std::string& help) {
    std::vector<std::string> words;
    // The stream is read line by line, and nothing counts until the line "Commands:" itself has
    // been met, so usage text above it adds no words.
    std::istringstream in(help);
    std::string line;
    bool in_commands = false;
    while (std::getline(in, line)) {
        if (line == "Commands:") {
            in_commands = true;
            continue;
        }
        // The first empty line after the heading ends the list, so indented lines of later
        // sections are not taken for commands.
        if (in_commands && line.empty()) break;
        // A command stands at index 2, after a two-column indent; a line indented deeper has a
        // blank there and is passed over. The size test comes first because it guards the index.
        if (in_commands && line.size() > 2 && line[2] != ' ') {
            // The position found counts from the start of the line, hence the minus 2: in "  find,
            // f" the comma is at 6, which leaves 4 characters, "find". With neither blank nor
            // comma the length is huge and substr takes the rest of the line.
            std::string w = line.substr(2, line.find_first_of(" ,", 2) - 2);
            words.push_back(w);
        }
    }
    return words;
}

TEST_F(ZavRun, TheManualPageAndTheCompletionKnowEveryCommand) {
    std::vector<std::string> words = command_words(zav({"--help"}).out);
    // Without this the loop below would pass over an empty list and prove nothing, for instance if
    // the heading in the help were reworded.
    ASSERT_GT(words.size(), 10u);
    std::string manual = slurp(fs::path(ZAV_SOURCE_DIR) / "data/install/zav.1");
    std::string bash = slurp(fs::path(ZAV_SOURCE_DIR) / "data/install/zav.bash");
    size_t list = bash.find("commands=\"");
    ASSERT_NE(list, std::string::npos);
    list += std::strlen("commands=\"");
    // A blank is put at both ends so that the first and last words can be found as " word " like
    // the others; a word that is only part of a longer one does not match.
    std::string completion = " " + bash.substr(list, bash.find('"', list) - list) + " ";
    for (const std::string& w : words) {
        std::string roff = w;
        // The manual writes a hyphen as "\-", so file-times is looked for as "file\-times". The
        // next search starts at + 2, past the inserted backslash and the hyphen it moved; from at
        // + 1 it would find the same hyphen for ever.
        for (size_t at = roff.find('-'); at != std::string::npos; at = roff.find('-', at + 2)) roff.insert(at, "\\");
        bool in_manual = manual.find("\n.B " + roff + "\n") != std::string::npos ||
                         manual.find("\n.B " + roff + " ") != std::string::npos ||
                         manual.find("\n.BR " + roff + " ") != std::string::npos ||
                         manual.find("\n.BI " + roff + " ") != std::string::npos;
        EXPECT_TRUE(in_manual) << w << " is not in zav.1";
        EXPECT_NE(completion.find(" " + w + " "), std::string::npos) << w << " is not in the completion";
    }
}

TEST_F(ZavRun, AnInstalledZavFindsItsSuite) {
    fs::path prefix = root_ / "prefix";
    int rc = run_program({"/usr/bin/env", "cmake", "--install", ZAV_BINARY_DIR, "--prefix", prefix.string()}, root_ / "install.err");
    ASSERT_EQ(rc, 0) << slurp(root_ / "install.err");
    for (const char* f : {"bin/zav", "lib/zav/zav", "lib/zav/srcfind", "lib/zav/srcdoc", "lib/zav/srcfunc",
                          "lib/zav/zavsh", "lib/zav/ZAV.DB", "lib/zav/ZAV.SCN", "lib/zav/PROMPT.ANS",
                          "share/man/man1/zav.1", "share/bash-completion/completions/zav"})
        EXPECT_TRUE(fs::exists(prefix / f)) << f;
    // The check above follows links, so it proved that the link leads to a file; this one looks at
    // the entry itself.
    EXPECT_TRUE(fs::is_symlink(prefix / "bin/zav"));

    // The installed zav, started through its link, over the sample it ships.
    fs::copy(prefix / "share/doc/zav/sample", root_ / "sample", fs::copy_options::recursive);
    const fs::path out = root_ / "out.txt";
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(o, 0);
    // One descriptor takes both output streams, so a failure below shows messages and hits
    // together.
    const int status = program_run({.argv = {(prefix / "bin/zav").string(), "find", "list_find", "*.c"},
                                    .clean_env = true,
                                    .env = environment({}),
                                    .cwd = root_ / "sample",
                                    .out_fd = o,
                                    .err_fd = o});
    close(o);
    EXPECT_EQ(status, 0) << slurp(out);
    EXPECT_NE(slurp(out).find("main.c:28:struct counter *c = list_find(words, word);"), std::string::npos) << slurp(out);
}

}  // namespace
