// What the child of a run is: the command interpreter's path, the command
// tail, the environment block, and the EXEC with its terminate calls
// counted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum {
    RUNNER_TAIL_MAX = 126,        // characters of a command tail before its carriage return
    RUNNER_ENV_STRING_MAX = 4096, // a longer environment string discards the environment
    RUNNER_PATH_MAX = 64,         // characters of a path in the memory file name
};

// The interpreter named by COMSPEC= in the environment, else
// "C:\COMMAND.COM".
std::string runner_interpreter();

// The command tail for `command` (the characters before its carriage
// return): empty for an empty or null command and for one that starts with
// a carriage return or line feed; else "/c " and the command up to its end
// or its first carriage return, line feeds dropped, cut to 126 characters
// in all.
std::string runner_command_tail(const char* command);

// The environment strings set with runner_set_env, and the size of their
// block in paragraphs (the lengths plus one each, rounded up, plus one).
// *usable is false when there is none or a string is longer than 4096
// characters (then no environment is passed: the child gets ours).
struct RunnerEnv {
    std::vector<std::string> strings;
    bool usable = false;
    uint16_t paragraphs = 0;
};
RunnerEnv runner_child_env(const char* const* env);

// The result of an EXEC with its terminate calls counted.
struct RunnerExec {
    int error = 0;                 // DOS error of the EXEC, 0 when it ran
    uint16_t exit_code = 0xFFFF;   // the program's code; FFFFh when only the interpreter ended
    uint16_t shell_code = 0xFFFF;  // the interpreter's own code; FFFFh when nothing ran
    int passed_on = 0;             // a signal passed on to the child, 0 none
    std::string output;            // what a child run without the terminal wrote
};

// Whether the child of this tail may use the terminal: the interactive
// interpreter (an empty tail) does; the command of "/c COMMAND" as
// command_needs_terminal says.
bool runner_tail_needs_terminal(const std::string& tail);

// Runs the interpreter with the tail and the environment (null: ours),
// counting the terminate calls: the code of the first of each pair is kept
// (the program, then the interpreter that ran it); exactly one call means
// no external program ran. The terminal is handed to the child only when
// runner_tail_needs_terminal says so; otherwise the screen stays as it is
// and what the child writes comes back in `output`.
RunnerExec runner_exec(const std::string& program, const std::string& tail,
                       const std::vector<std::string>* env);

// True when `command` fits a command tail whole ("/c " and at most 123
// characters, without carriage returns or line feeds): a longer one would
// be cut, and a cut command may name another file than the one meant.
bool runner_command_fits(const char* command);
