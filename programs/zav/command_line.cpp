// zav's command line: command words, option letters, operands.
#include "programs/zav/command_line.h"

#include <cstdlib>
#include <cstring>

namespace {

struct CommandWord {
    const char* word;
    ZavCommand command;
    const char* letters;   // option letters the command takes (lower case)
    const char* list;      // what the first operand of a search holds
};

const CommandWord kCommands[] = {
    {"help", ZavCommand::help, "", ""},
    {"init", ZavCommand::init, "", ""},
    {"find", ZavCommand::find, "citw", "identifiers"},
    {"text", ZavCommand::text, "ctw", "texts"},
    {"replace-search", ZavCommand::replace_search, "i", "an identifier"},
    {"show", ZavCommand::show, "", ""},
};

const char kUsage[] =
    "usage: zav COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  init                       create the data directory when missing, copy the\n"
    "                             suite's ZAV.DB into it and reset all data: every\n"
    "                             set empty, the configuration record at its defaults\n"
    "  find [-citw] IDENTIFIERS FILE...\n"
    "                             identifier search: up to ten C identifiers (one\n"
    "                             argument, separated by blanks, or @LISTFILE), found\n"
    "                             as whole words outside comments and literals\n"
    "  text [-ctw] TEXTS FILE...  text search: up to ten texts (one argument, or\n"
    "                             @LISTFILE) with the wildcards * and ?\n"
    "  replace-search [-i] IDENTIFIER FILE...\n"
    "                             search phase of search and replace: records every\n"
    "                             occurrence with its columns in set 8\n"
    "  show SET                   print a set of the database: 0 the configuration\n"
    "                             record field by field, any other set record by record\n"
    "  help, --help               print this text\n"
    "\n"
    "Options of the searches:\n"
    "  -c   match regardless of case\n"
    "  -i   follow #include files (along INCLUDE)\n"
    "  -t   do not trim blanks from both ends of each line\n"
    "  -w   do not normalise runs of blanks\n"
    "Letters may be grouped (-ci); -- ends the options. A FILE may hold the\n"
    "wildcards * and ?, or be @LISTFILE with one file name a line; a name\n"
    "without an extension is also tried with .C.\n"
    "\n"
    "A search runs srcfind from the suite directory and prints each hit as\n"
    "FILE:LINE:TEXT, then the summary lines. The matched characters are\n"
    "highlighted when standard output is a terminal; then srcfind also shows\n"
    "its progress screen, and Esc interrupts the search.\n"
    "\n"
    "Environment:\n"
    "  ZAV_DATA      directory of the user's database (default\n"
    "                $XDG_DATA_HOME/zav, else ~/.local/share/zav); a command\n"
    "                finding no database there runs init first\n"
    "  INCLUDE       directories searched for included files (-i)\n"
    "  ZAV_DRIVES    the DOS drive map (default C:/)\n"
    "\n"
    "Exit status: 0 done; 1 error (a message says which); 2 replace-search\n"
    "found the identifier; 64 bad command line. Any other status is the one\n"
    "srcfind ended with.\n";

const CommandWord* find_command(const char* word) {
    for (const CommandWord& c : kCommands)
        if (std::strcmp(c.word, word) == 0) return &c;
    return nullptr;
}

int usage_error(std::string* message, const std::string& text) {
    *message = text + " (zav --help lists the commands)";
    return ZAV_EXIT_USAGE;
}

// Parses a set number 0..63.
bool parse_set(const char* text, int* set) {
    if (!text[0] || std::strlen(text) > 2) return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    *set = std::atoi(text);
    return *set < 64;
}

}  // namespace

const char* zav_usage() { return kUsage; }

int zav_parse_args(int argc, char** argv, ZavArgs* out, std::string* message) {
    *out = ZavArgs{};
    if (argc < 2) return usage_error(message, "no command given");
    const char* word = argv[1];
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) word = "help";
    const CommandWord* cmd = find_command(word);
    if (!cmd) return usage_error(message, std::string("unknown command '") + argv[1] + "'");
    out->command = cmd->command;

    // Options first (grouped letters allowed), then the operands; "--"
    // ends the options so that an operand may begin with '-'.
    std::vector<std::string> operands;
    bool options_done = false;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (!options_done && std::strcmp(a, "--") == 0) {
            options_done = true;
            continue;
        }
        if (!options_done && a[0] == '-' && a[1] != 0) {
            for (const char* p = a + 1; *p; ++p) {
                if (!std::strchr(cmd->letters, *p))
                    return usage_error(message, std::string(cmd->word) + ": unknown option '-" + *p + "'");
                char upper = static_cast<char>(*p - 'a' + 'A');
                if (out->options.find(upper) == std::string::npos) out->options += upper;
            }
            continue;
        }
        operands.push_back(a);
    }

    switch (out->command) {
    case ZavCommand::help:
    case ZavCommand::init:
        if (!operands.empty()) return usage_error(message, std::string(cmd->word) + " takes no arguments");
        return 0;
    case ZavCommand::show:
        if (operands.size() != 1 || !parse_set(operands[0].c_str(), &out->set_number))
            return usage_error(message, "show needs one set number from 0 to 63");
        return 0;
    case ZavCommand::find:
    case ZavCommand::text:
    case ZavCommand::replace_search:
        break;
    }
    if (operands.size() < 2)
        return usage_error(message, std::string(cmd->word) + " needs " + cmd->list + " and at least one FILE");
    if (operands[0].find_first_not_of(" \t") == std::string::npos)
        return usage_error(message, std::string(cmd->word) + ": no identifier or text given, only blanks");
    out->list = operands[0];
    out->files.assign(operands.begin() + 1, operands.end());
    return 0;
}
