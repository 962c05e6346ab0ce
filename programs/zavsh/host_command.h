// zavsh running a host program: found along PATH, its words handed over
// as the argument vector, standard input and output redirected as the
// command line says.
#pragma once
#include "runner/command_text.h"

// Runs words[0] with the other words as its arguments and waits for it.
// The program is found as process_find_program finds it along PATH (a
// path list in DOS form is read through the drive map). Returns its exit
// status (128 + signal when a signal ended it), and reports that status to
// the runner that started zavsh. When a signal was passed on to it, or
// Ctrl-C typed at it ended it, zavsh ends by that signal itself after the
// report. 127 with a message when no such program
// is found, 126 when it cannot be executed, 1 when a redirection file
// cannot be opened.
int host_command(const CommandLine& line);

// The host file that a DOS redirection names: "/dev/null" for NUL, else
// the DOS path resolved (the last component may be new). 0, or the DOS
// error code.
int redirect_host_path(const std::string& dos_path, std::string* host);
