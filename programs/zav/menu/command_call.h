// Running one of zav's commands from the menu, as the command line runs it:
// the database is closed for it (the command opens it itself), what it
// prints on standard output and error is gathered instead of going over
// the screen, and a module it starts on the terminal takes the terminal
// for its run, as from the command line.
#pragma once
#include <string>
#include <vector>

#include "programs/zav/command_line.h"
#include "programs/zav/module_run.h"

struct CommandOutcome {
    int status = 0;                   // the command's exit status (command_line.h)
    std::vector<std::string> lines;   // what it printed, line by line, in order
    bool module_ran = false;          // it ran a module; then how the last one ended:
    int module_status = 0;            // its exit status
    ModuleEndKind module_end = MODULE_ENDED_BY_ITSELF;
    int module_signal = 0;            // a signal passed on to it
};

// Runs the command `word` of kZavCommands with `args` (its options, globs
// and operands; the command member is set here), then `after` as below.
// With `keep_output` false what the command prints on standard output (a
// search's hits) is dropped and only its standard error is gathered.
CommandOutcome menu_call(const char* word, ZavArgs args, void (*after)(), bool keep_output);

// Runs the command `word` of kZavCommands with `operands` and the option
// letters `options` (upper case, as ZavArgs has them), then `after` (may
// be null: the menu opens its database again there), what both print
// gathered. REQUIRES: the menu's database closed
// (the command opens and closes it), the console open. In the headless
// console the command's modules get no key script of ours (they answer
// their message boxes with Enter, as from a script): the menu's keys stay
// the menu's.
CommandOutcome menu_call_command(const char* word, const std::vector<std::string>& operands, void (*after)() = nullptr,
                                 const char* options = "");

// The lines of `text` split at line ends (a last line without one kept),
// control characters shown in caret form.
std::vector<std::string> menu_output_lines(const std::string& text);
