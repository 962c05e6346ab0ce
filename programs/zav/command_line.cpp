// zav's command line: command words, option letters, operands.
#include "programs/zav/command_line.h"

#include <cstring>

namespace {

const char kUsageHead[] =
    "usage: zav COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Commands:\n";

const char kUsageTail[] =
    "\n"
    "Options of the searches:\n"
    "  -c   match regardless of case\n"
    "  -i   follow #include files (along INCLUDE)\n"
    "  -t   do not trim blanks from both ends of each line\n"
    "  -w   do not normalise runs of blanks\n"
    "  -v   also print srcfind's own exit status\n"
    "Letters may be grouped (-ci); -- ends the options.\n"
    "\n"
    "Files: a FILE may hold the wildcards * and ?, or be @LISTFILE with one\n"
    "file name a line (78 characters at most). A name without an extension is\n"
    "also tried with .C. Wildcards follow DOS: name and extension are matched\n"
    "apart, * alone matches only names without an extension, *.* matches all,\n"
    "*.c matches every name ending in .c, long names included.\n"
    "\n"
    "A search runs srcfind from the suite directory and prints each hit as\n"
    "FILE:LINE:TEXT (FILE relative to the working directory where it lies\n"
    "in it), then the summary lines; messages go to standard error. On a\n"
    "terminal of at least 80x25 srcfind shows its progress screen and Esc or\n"
    "Ctrl-C interrupts; otherwise it runs without a screen.\n"
    "\n"
    "Limits of srcfind: a source path within the project (below the working\n"
    "directory) of 64 characters, a line of 255 characters, identifiers and\n"
    "texts of 80 characters. A search stops at an #include line whose name is\n"
    "not in <> or \"\" (a macro), and at a file it cannot open.\n"
    "\n"
    "Results kept: each search keeps only the newest ZAV_KEEP searches in the\n"
    "database (set 3), fewer when its index would have no room for another\n"
    "search like the newest; replace-search keeps its last run (set 8).\n"
    "\n"
    "Environment:\n"
    "  ZAV_DATA      directory of the user's database (default\n"
    "                $XDG_DATA_HOME/zav, else ~/.local/share/zav); a command\n"
    "                finding no database there runs init first; one\n"
    "                finding the sets without their dictionary ZAV.DB, or\n"
    "                with a damaged one, puts the suite's copy back and\n"
    "                repairs the sets\n"
    "  ZAV_KEEP      searches kept in the database, 1 to 1000 (default 10)\n"
    "  INCLUDE       directories searched for included files (-i)\n"
    "  ZAV_DRIVES    the DOS drive map; unset, zav maps W: the working\n"
    "                directory (the current drive), D: the data directory,\n"
    "                S: the suite directory and C: the host root\n"
    "  ZAV_CONSOLE   terminal or headless, for srcfind's screen\n"
    "\n"
    "One command runs at a time per data directory: a second one waits for\n"
    "the first (saying so), for up to 10 minutes.\n"
    "\n"
    "Exit status, as grep has it: 0 something found (find, text and\n"
    "replace-search: a hit; every other command: done); 1 nothing found (no\n"
    "hit; document: no analysis to document; replace: no hit in set 8;\n"
    "file-times: no file given the time); 2 an error, or a file that could\n"
    "not be searched (the hits found are still printed); 64 bad command line;\n"
    "130 interrupted by Esc or a signal. A module left with its hot keys\n"
    "(Alt+X, Alt+M, or Alt+C, which resets all data first: zav then says so\n"
    "on standard error) ends zav with 0.\n";

const ZavCommandDef* find_command(const char* word) {
    for (const ZavCommandDef* c = kZavCommands; c->word; ++c)
        if (std::strcmp(c->word, word) == 0) return c;
    return nullptr;
}

int usage_error(std::string* message, const std::string& text) {
    *message = text + " (zav --help lists the commands)";
    return ZAV_EXIT_USAGE;
}

// One "-LETTERS" argument into the options. 0, or a usage error.
int take_letters(const ZavCommandDef* cmd, const char* letters, ZavArgs* out, std::string* message) {
    for (const char* p = letters; *p; ++p) {
        if (*p == 'v') {
            out->verbose = true;
            continue;
        }
        if (!std::strchr(cmd->letters, *p) || *p < 'a' || *p > 'z')
            return usage_error(message, std::string(cmd->word) + ": unknown option '-" + *p + "'");
        char upper = static_cast<char>(*p - 'a' + 'A');
        if (out->options.find(upper) == std::string::npos) out->options += upper;
    }
    return 0;
}

}  // namespace

std::string zav_usage() {
    std::string text = kUsageHead;
    for (const ZavCommandDef* c = kZavCommands; c->word; ++c) {
        std::string synopsis = c->synopsis;
        const char* help = c->help;
        // The synopsis on its own line when it leaves no room for the help.
        if (synopsis.size() > 26) {
            text += "  " + synopsis + "\n";
            synopsis.clear();
        }
        bool first = true;
        for (const char* line = help; *line;) {
            const char* end = std::strchr(line, '\n');
            size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
            std::string left = first ? synopsis : "";
            text += "  " + left + std::string(27 - left.size(), ' ') + std::string(line, n) + "\n";
            first = false;
            line += n + (end ? 1 : 0);
        }
    }
    return text + kUsageTail;
}

int zav_parse_args(int argc, char** argv, ZavArgs* out, std::string* message) {
    *out = ZavArgs{};
    if (argc < 2) return usage_error(message, "no command given");
    const char* word = argv[1];
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) word = "help";
    const ZavCommandDef* cmd = find_command(word);
    if (!cmd) return usage_error(message, std::string("unknown command '") + argv[1] + "'");
    out->command = cmd;

    // Options first (grouped letters allowed), then the operands; "--"
    // ends the options so that an operand may begin with '-'.
    bool options_done = false;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (!options_done && std::strcmp(a, "--") == 0) {
            options_done = true;
            continue;
        }
        if (!options_done && a[0] == '-' && a[1] != 0) {
            if (int rc = take_letters(cmd, a + 1, out, message)) return rc;
            continue;
        }
        out->operands.push_back(a);
    }
    int n = static_cast<int>(out->operands.size());
    if (cmd->max_operands == 0 && n > 0) return usage_error(message, std::string(cmd->word) + " takes no arguments");
    if (cmd->max_operands >= 0 && n > cmd->max_operands) {
        int max = cmd->max_operands;
        return usage_error(message, std::string(cmd->word) + " takes at most " + std::to_string(max) +
                                        (max == 1 ? " argument" : " arguments") + "; '" + out->operands[max] +
                                        "' is one too many");
    }
    if (n < cmd->min_operands) return usage_error(message, std::string(cmd->word) + " needs " + cmd->operands_text);
    return 0;
}
