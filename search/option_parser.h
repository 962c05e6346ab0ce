// The command-line option parser of the scanners.
//
// Returns, call by call, the next option letter or the next argument that is
// not an option, in command-line order, so that options and other arguments
// may be mixed freely. Letters may be grouped behind one '-' ("-ci"); a lone
// "-" is skipped; "--" ends the options: every later argument is returned
// as a non-option argument even when it begins with '-'.
#pragma once
#include <cstdio>

// The parser's state. A zero-initialised parser (or one after
// option_parser_reset) starts at argument 1.
struct OptionParser {
    int next_index = 0;       // argument being examined; 0 = not started
    int last_index = 0;       // next_index as the previous call left it
    int option_pos = 1;       // next letter within the current option argument
    int end_of_options = 0;   // index of a "--" argument, 0 when none seen
    const char* result_arg = nullptr;  // the non-option argument, or the rest
                                       // of an option argument (see below)
    bool messages = true;     // write error messages to `err`
    FILE* err = nullptr;      // null: standard error
};

enum { OPTION_END = -1, OPTION_ERROR = '?' };

void option_parser_reset(OptionParser* p);

// Returns the next option letter, OPTION_ERROR ('?') or OPTION_END (-1).
// `letters` lists the valid letters, each followed by ':' when it takes an
// argument.
// - a letter: result_arg is the option's argument (letters taking one) or
//   null;
// - '?': an unknown letter (result_arg: the rest of its argument from the
//   letter on) or a letter missing its argument; with messages on,
//   "%s: Illegal option (%c)\n" or "%s: Option requires an argument (%c)\n"
//   has been written with argv[0];
// - OPTION_END: result_arg is the next non-option argument, or null when the
//   arguments are used up. Each non-option argument is returned once.
// The caller keeps calling until OPTION_END with a null result_arg.
int next_option(OptionParser* p, int argc, char* const* argv, const char* letters);
