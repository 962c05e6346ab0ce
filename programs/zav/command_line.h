// zav's command line: the command words, their options and operands.
#pragma once
#include <string>
#include <vector>

// Exit statuses of zav itself. A search command ends with the module's own
// status instead (0 done, 1 error, 2 identifier found by replace-search).
// Usage errors get a status of their own, so that a mistyped replace-search
// is never taken for "found".
enum {
    ZAV_EXIT_OK = 0,
    ZAV_EXIT_ERROR = 1,
    ZAV_EXIT_USAGE = 64,
};

enum class ZavCommand {
    help,
    init,
    find,            // identifier search, job marker *GIP*
    text,            // text string search, *GTS*
    replace_search,  // search phase of search and replace, *SAR*
    show,
};

struct ZavArgs {
    ZavCommand command = ZavCommand::help;
    std::string options;              // option letters for srcfind, e.g. "CI"
    std::string list;                 // identifiers or texts, one argument
    std::vector<std::string> files;   // file arguments as the user gave them
    int set_number = -1;              // show
};

// Parses argv[1..]. Returns 0 with *out filled, or ZAV_EXIT_USAGE with a
// one-line message (without "zav: ") in *message.
int zav_parse_args(int argc, char** argv, ZavArgs* out, std::string* message);

// The text of `zav --help`.
const char* zav_usage();
