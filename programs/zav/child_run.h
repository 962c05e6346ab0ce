// Running srcfind as a child process for one search job.
#pragma once
#include <string>
#include <vector>

#include "programs/zav/command_line.h"

// The job markers of the search commands.
const char* zav_job_marker(ZavCommand command);

// The argument vector of srcfind for a search command: the program path,
// the suite marker, the job marker, the options as one "-LETTERS"
// argument (none when there are none), "--" so that no later argument is
// taken for options, the identifier or text list as one argument, and the
// file arguments (absolute host paths turned into DOS form through the
// drive map; "@" list file names likewise).
std::vector<std::string> zav_child_argv(const std::string& srcfind_path, const ZavArgs& args);

// How the child's console is set up.
struct ChildConsole {
    bool headless = true;
    std::string screen_log;   // our own screen log ("" when the user set one)
};

// The environment of the child: ours, with DBPATH led by `dos_data_dir`,
// COMSPEC naming zavsh when unset, and, when the child runs headless, the
// headless console with a key script that answers a message box with Enter
// (unless the user gave one) and our own screen log (unless the user set
// one; `screen_log` names the file to use).
std::vector<std::string> zav_child_env(const std::string& dos_data_dir, const std::string& suite_dir,
                                       const ChildConsole& console);

// Whether the child runs headless: always when our standard output is not
// a terminal; else as ZAV_CONSOLE says; else when standard input is not a
// terminal.
bool zav_child_headless();

// Starts the program argv[0] with the arguments and environment (no shell
// involved), waits for it and returns its exit status (128 + signal number
// when a signal ended it). Returns -1 with a message when it cannot start.
int zav_spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              std::string* message);

// The message box of the last key wait in a headless screen log: the two
// lines of the error box when it is on the screen, else every non-blank
// row without its frame. Empty when the log holds no wait.
std::vector<std::string> zav_last_message(const std::string& screen_log);
