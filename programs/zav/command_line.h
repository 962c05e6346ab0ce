// zav's command line: the table of commands, their options and operands,
// and zav's exit statuses.
//
// A command is one entry of the table in commands.cpp: its word, option
// letters, operand counts, help lines and the function that runs it. A
// command kept in a file of its own needs only its entry there.
#pragma once
#include <string>
#include <vector>

// Exit statuses of zav, as grep has them: 0 something found (a search
// with a hit) or the command done; 1 nothing found (a search without a
// hit, nothing to document, to replace or to give a time); 2 an error or
// a stop message, whatever status the module ended with (the hits found
// are still printed); 64 a bad command line; 130 interrupted by Esc or a
// signal.
enum {
    ZAV_EXIT_OK = 0,
    ZAV_EXIT_NOTHING = 1,
    ZAV_EXIT_ERROR = 2,
    ZAV_EXIT_USAGE = 64,
    ZAV_EXIT_INTERRUPTED = 130,
};

struct ZavArgs;

struct ZavCommandDef {
    const char* word;
    const char* letters;      // option letters (lower case); -v is every command's; 'g'
                              // (-g GLOB) comes with --no-ignore
    int min_operands;
    int max_operands;         // -1: no limit
    const char* synopsis;     // "find [-citw] IDENTIFIERS FILE..."
    const char* help;         // what it does, lines of at most 50 characters
    int (*run)(const ZavArgs& args);
    const char* operands_text;   // for "needs ..." when too few operands
};

struct ZavArgs {
    const ZavCommandDef* command = nullptr;
    std::string options;              // the command's option letters given, upper case ("CI")
    bool verbose = false;             // -v: the module's own status on standard error
    std::vector<std::string> globs;   // -g GLOB, in order
    bool no_ignore = false;           // --no-ignore
    std::vector<std::string> operands;
};

// The table of commands (commands.cpp), ended by an entry whose word is null.
extern const ZavCommandDef kZavCommands[];

// Parses argv[1..]. Returns 0 with *out filled, or ZAV_EXIT_USAGE with a
// one-line message (without "zav: ") in *message.
int zav_parse_args(int argc, char** argv, ZavArgs* out, std::string* message);

// The text of `zav --help`, built from the table.
std::string zav_usage();
