// The table of zav's commands. A command in a file of its own adds its
// entry here.
#include <cstdio>

#include "programs/zav/command_line.h"
#include "programs/zav/data_commands.h"
#include "programs/zav/replace_command.h"
#include "programs/zav/doc_commands.h"
#include "programs/zav/menu/menu_command.h"
#include "programs/zav/menu/report_command.h"
#include "programs/zav/repair_command.h"
#include "programs/zav/search_command.h"

namespace {

// Ties each command word to its syntax, its help and the function that carries it out. The parser
// reads an entry to check the command line, the help text is built from the same entries in the
// order they stand, and the run function receives the parsed ZavArgs and returns an exit status.
// Adding a command therefore means adding one entry, with no second list to keep in step. run_help
// is declared ahead because the table needs its address before its definition at the end.
int run_help(const ZavArgs&);

}  // namespace

// The extern declaration in command_line.h gives this const array external linkage; without that
// include it would be private to this file. The initialisers go by position: word, letters,
// minimum, maximum, synopsis, help, function, operands text. Letters are lower case and leave out
// 'v', which the parser accepts itself; a 'g' also admits --no-ignore. An entry with a minimum
// above 0 needs its last text: "zav find main" has one operand where two are needed and is
// answered "find needs identifiers and at least one FILE". New entries go before the null one,
// which ends every walk.
const ZavCommandDef kZavCommands[] = {
    {"init", "", 0, 0, "init",
     "make a working database in the data directory\n"
     "whatever state it is in: a fresh ZAV.DB from the\n"
     "suite directory, every set empty, the\n"
     "configuration record at its defaults (it deletes\n"
     "all results); the viewer and editor become less\n"
     "and $VISUAL, $EDITOR or vi where the defaults\n"
     "(list.com, b.exe) are not on PATH",
     zav_run_init, ""},
    {"find", "citwg", 2, -1, "find [-citw] [-g GLOB] IDENTIFIERS FILE...",
     "identifier search: up to ten C identifiers (one\n"
     "argument, separated by blanks, or @LISTFILE),\n"
     "found as whole words outside comments and literals",
     zav_run_find, "identifiers and at least one FILE"},
    {"text", "ctwg", 2, -1, "text [-ctw] [-g GLOB] TEXTS FILE...",
     "text search: up to ten texts (one argument,\n"
     "separated by blanks, or @LISTFILE with one text a\n"
     "line, blanks kept) with the wildcards * and ?",
     zav_run_text, "texts and at least one FILE"},
    {"replace-search", "ig", 2, -1, "replace-search [-i] [-g GLOB] IDENTIFIER FILE...",
     "search phase of search and replace: records every\n"
     "occurrence with its columns in set 8",
     zav_run_replace_search, "an identifier and at least one FILE"},
    {"analyse", "g", 1, -1, "analyse [-g GLOB] FILE...",
     "function analysis (srcfunc): every function\n"
     "definition and every call between functions of\n"
     "the C files, in place of the analysis before",
     zav_run_analyse, "at least one FILE"},
    {"document", "", 0, 1, "document [lines|block|remove]",
     "a comment box before every function of the last\n"
     "analysis, naming its callers: \"//\" lines, or one\n"
     "\"/*\" comment (block); remove takes the boxes out.\n"
     "The originals are kept as .BAK files (beside an\n"
     "earlier backup as NAME.1.BAK, NAME.2.BAK ...)",
     zav_run_document, ""},
    {"file-times", "g", 0, -1, "file-times [-g GLOB] [FILE...]",
     "gives the files (wildcards, @LISTFILE) the current\n"
     "date and time; without FILE the form asks for the\n"
     "files, the date and the time",
     zav_run_file_times, ""},
    {"drives", "", 0, 0, "drives",
     "the drive space display of the set-up's drive\n"
     "scenarios; printed when no terminal shows it",
     zav_run_drives, ""},
    {"setup", "", 0, 0, "setup",
     "the set-up menu: viewer and editor, drive\n"
     "scenarios, other options (needs the terminal)",
     zav_run_setup, ""},
    {"replace", "a", 0, -1, "replace [-a] [IDENTIFIER REPLACEMENT [FILE:LINE...]]",
     "replace phase of search and replace: rewrites\n"
     "the files where the last replace-search found\n"
     "IDENTIFIER, keeping each original as NAME.BAK\n"
     "(beside an earlier one as NAME.1.BAK ...);\n"
     "the lines the menu's review left out and the\n"
     "hits FILE:LINE named (as replace-search printed\n"
     "them) are left as they are. Without operands,\n"
     "the identifier and the replacement the review\n"
     "stored. REPLACEMENT is a C identifier; -a takes\n"
     "any text, an empty one too (which deletes\n"
     "IDENTIFIER)",
     zav_run_replace, "the identifier and its replacement"},
    {"show", "", 1, 1, "show SET",
     "print a set of the database: 0 the configuration\n"
     "record field by field, any other set record by\n"
     "record",
     zav_run_show, "one set number from 0 to 63"},
    {"repair", "", 0, 0, "repair",
     "check every set of the database and repair what\n"
     "can be repaired, keeping the results of completed\n"
     "searches; any command does this by itself after\n"
     "one was killed",
     zav_run_repair, ""},
    {"menu", "", 0, 0, "menu",
     "the full-screen menu (zav alone opens it on a\n"
     "terminal of at least 80x25): the kept searches,\n"
     "their views, the function browser, the review of\n"
     "a search and replace, the reports, and the jobs",
     zav_run_menu, ""},
    {"report", "", 1, 2, "report search|functions|replace [DEVICE]",
     "print a report of the database: the newest\n"
     "search, the function analysis, or the search and\n"
     "replace of set 8, to DEVICE (a file, - for\n"
     "standard output, LPT1 for lpr, or |PROGRAM ARGS)\n"
     "or else to the device of the report's settings",
     zav_run_report, "search, functions or replace"},
    {"help", "", 0, 0, "help, --help", "print this text", run_help, ""},
    {nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

namespace {

// The ZavArgs parameter stays unnamed because nothing in it matters here: the entry allows no
// operands, and -v changes nothing.
int run_help(const ZavArgs&) {
    // fputs takes the text literally, so a '%' in some command's help could not act as a format.
    // The temporary string lives until the call is over, which keeps c_str() valid.
    std::fputs(zav_usage().c_str(), stdout);
    // Help that was asked for counts as done and gives 0, unlike a bad command line, which gives
    // 64.
    return ZAV_EXIT_OK;
}

}  // namespace
