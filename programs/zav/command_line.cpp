// zav's command line: command words, option letters, operands.
#include "programs/zav/command_line.h"

#include "platform/ascii_case.h"

#include <cstring>

namespace {

// Turns the argument vector into a ZavArgs and builds the help text, both driven by kZavCommands.
// zav_parse_args looks the command word up first, because the entry found decides which letters
// and how many operands are accepted after it; take_letters then handles each group of letters,
// and the operand counts are checked last. A failure leaves through usage_error, whose text and
// status 64 are handed up unchanged. Nothing here prints or runs a command. Both walks over the
// table stop at the entry whose word is null, so that entry must stay last.
const char kUsageHead[] =
    "usage: zav COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Commands:\n";

// Fixed text that zav_usage appends after the command list. Nothing in it is derived from the
// table or from constants, so the limits, defaults and exit statuses it quotes have to be edited
// by hand when they change.
const char kUsageTail[] =
    "\n"
    "Options of the searches:\n"
    "  -c   match regardless of case\n"
    "  -i   follow #include files (along INCLUDE)\n"
    "  -t   do not trim blanks from both ends of each line\n"
    "  -w   do not normalise runs of blanks\n"
    "  -v   also print srcfind's own exit status\n"
    "Options of every command that takes FILEs:\n"
    "  -g GLOB      the files a directory gives: GLOB in place of *.c and *.h\n"
    "               (a GLOB with a / matches the path below the directory,\n"
    "               ** any depth; !GLOB leaves out files and directories)\n"
    "  --no-ignore  also the files git ignores\n"
    "Letters may be grouped (-ci); -- ends the options.\n"
    "\n"
    "Files: a FILE is a file (NAME.C when there is no NAME); a directory,\n"
    "which means its *.c and *.h files, recursively, in byte order of their\n"
    "paths, hidden ones and, inside a git work tree, what git ignores left\n"
    "out; a glob with a wildcard in a directory part (fs/*/inode.c), which\n"
    "zav expands as the shell would; a name with the wildcards * and ? in its\n"
    "last part, which follow DOS (name and extension matched apart, * alone\n"
    "matches only names without an extension, *.* all); or @LISTFILE with one\n"
    "FILE a line (looked for in the list's directory first), @- standard\n"
    "input, or a pipe (@<(git ls-files '*.c')). A FILE that names nothing is\n"
    "told, and the status is then 2.\n"
    "\n"
    "A search runs srcfind from the suite directory and prints each hit as\n"
    "FILE:LINE:TEXT (FILE relative to the working directory where it lies\n"
    "in it), then the summary lines; messages go to standard error. On a\n"
    "terminal of at least 80x25 srcfind shows its progress screen and Esc or\n"
    "Ctrl-C interrupts; otherwise it runs without a screen.\n"
    "\n"
    "A search goes through every file: srcfind stops at a line of more than\n"
    "254 characters and at an #include whose name is not in <> or \"\" (a\n"
    "macro); zav names the line, searches the file again but for that line's\n"
    "words, and goes on with the files after it, as one search with one\n"
    "summary. A file srcfind cannot open is named and passed over. Any path\n"
    "is searched: zav gives a deep directory a drive letter of its own, so\n"
    "that every DOS path stays within 64 characters (for replace-search and\n"
    "analyse within what the COPY commands of the later rewrite hold).\n"
    "Identifiers and texts hold at most 80 characters.\n"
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
    "  ZAV_THREADS   threads a search may use, 1 to 64 (1: none besides\n"
    "                its own; default: the cores available, at most 8)\n"
    "  INCLUDE       directories searched for included files (-i): a host\n"
    "                list (/usr/include:/opt/inc) or one with ';'\n"
    "  ZAV_DRIVES    the DOS drive map; unset, zav maps W: the working\n"
    "                directory (the current drive), D: the data directory,\n"
    "                S: the suite directory, C: the host root, and further\n"
    "                letters to directories whose files need them\n"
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

// Exact, case-sensitive match; the first entry wins if a word occurs twice. The pointer goes into
// the static table, so ZavArgs can keep it for the whole run.
const ZavCommandDef* find_command(const char* word) {
    for (const ZavCommandDef* c = kZavCommands; c->word; ++c)
        if (std::strcmp(c->word, word) == 0) return c;
    return nullptr;
}

// Sets the message and yields the non-zero status in one expression, so that callers can fail with
// a single return.
int usage_error(std::string* message, const std::string& text) {
    *message = text + " (zav --help lists the commands)";
    return ZAV_EXIT_USAGE;
}

// One "-LETTERS" argument into the options; a 'g' takes the rest of the
// argument as its GLOB, or the next argument (*next, moved on). 0, or a
// usage error.
int take_letters(const ZavCommandDef* cmd, const char* letters, int argc, char** argv, int* next, ZavArgs* out,
                 std::string* message) {
    for (const char* p = letters; *p; ++p) {
        // Tested before the table's letters, so -v works even for a command whose letters are
        // empty.
        if (*p == 'v') {
            out->verbose = true;
            continue;
        }
        if (!std::strchr(cmd->letters, *p) || *p < 'a' || *p > 'z')
            return usage_error(message, std::string(cmd->word) + ": unknown option '-" + *p + "'");
        if (*p == 'g') {
            if (p[1]) {
                out->globs.push_back(p + 1);
            } else if (*next + 1 < argc) {
                // Moves the caller's loop index onto the GLOB, so its own ++i then steps past it:
                // in "find -g *.h x a.c", i goes from 2 to 3 here and the loop resumes at 4 with
                // "x". The argument is taken as it stands, even when it begins with '-'.
                out->globs.push_back(argv[++*next]);
            } else {
                return usage_error(message, std::string(cmd->word) + ": -g needs a GLOB");
            }
            // Leaves instead of going on, since the characters after 'g' belong to the GLOB and
            // must not be read as letters.
            return 0;
        }
        char upper = ascii_upper(*p);
        // A repeated letter is kept once, in the order first given: "-ci -c" gives "CI".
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
            // Already printed, so the first help line gets the full padding like the lines after
            // it.
            synopsis.clear();
        }
        bool first = true;
        // One output line per '\n'-separated piece of the help. The synopsis is printed along with
        // the first piece, so an entry with a short synopsis and an empty help would not show up
        // at all.
        for (const char* line = help; *line;) {
            const char* end = std::strchr(line, '\n');
            size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
            std::string left = first ? synopsis : "";
            // Help text starts after 29 characters: two blanks and a field of 27. "init" gets 23
            // blanks after it. The subtraction is unsigned, so it relies on longer synopses having
            // been cleared above.
            text += "  " + left + std::string(27 - left.size(), ' ') + std::string(line, n) + "\n";
            first = false;
            // Skips the newline only if there was one; after the last piece the pointer must stop
            // on the terminating zero.
            line += n + (end ? 1 : 0);
        }
    }
    return text + kUsageTail;
}

// *out is reset first, but after a usage error it may be partly filled, so it is to be used only
// when 0 comes back.
int zav_parse_args(int argc, char** argv, ZavArgs* out, std::string* message) {
    *out = ZavArgs{};
    if (argc < 2) return usage_error(message, "no command given");
    const char* word = argv[1];
    // An alias only in the command's place, after which the help entry's own rules apply: "zav
    // --help x" fails because help takes no arguments, and "zav find --help" is an unknown option.
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) word = "help";
    const ZavCommandDef* cmd = find_command(word);
    if (!cmd) return usage_error(message, std::string("unknown command '") + argv[1] + "'");
    out->command = cmd;

    // Options first (grouped letters allowed), then the operands; "--"
    // ends the options so that an operand may begin with '-'.
    bool options_done = false;
    // Options are recognised between and after operands too, until "--" is met. A second "--" is
    // then an ordinary operand.
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (!options_done && std::strcmp(a, "--") == 0) {
            options_done = true;
            continue;
        }
        // Accepted only where the command has 'g'; for others it falls through to the unknown
        // option error below.
        if (!options_done && std::strcmp(a, "--no-ignore") == 0 && std::strchr(cmd->letters, 'g')) {
            out->no_ignore = true;
            continue;
        }
        // Has to come before the letters are taken, or a long option would be reported as the
        // unknown letter '-' instead of by its whole name.
        if (!options_done && a[0] == '-' && a[1] == '-' && a[2] != 0)
            return usage_error(message, std::string(cmd->word) + ": unknown option '" + a + "'");
        // A lone "-" is no option and becomes an operand, as in "report search -".
        if (!options_done && a[0] == '-' && a[1] != 0) {
            if (int rc = take_letters(cmd, a + 1, argc, argv, &i, out, message)) return rc;
            continue;
        }
        out->operands.push_back(a);
    }
    int n = static_cast<int>(out->operands.size());
    if (cmd->max_operands == 0 && n > 0) return usage_error(message, std::string(cmd->word) + " takes no arguments");
    // A negative maximum means no limit. Otherwise operands[max] is the first one too many:
    // "document lines block" has a maximum of 1, so 'block' is named.
    if (cmd->max_operands >= 0 && n > cmd->max_operands) {
        int max = cmd->max_operands;
        return usage_error(message, std::string(cmd->word) + " takes at most " + std::to_string(max) +
                                        (max == 1 ? " argument" : " arguments") + "; '" + out->operands[max] +
                                        "' is one too many");
    }
    // Only commands with a minimum above 0 can get here with too few, so only those need an
    // operands_text.
    if (n < cmd->min_operands) return usage_error(message, std::string(cmd->word) + " needs " + cmd->operands_text);
    return 0;
}
