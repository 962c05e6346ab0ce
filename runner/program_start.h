// Starting one of the suite's programs as a child of the menu program,
// through the platform's process service: the argument vector and the
// environment as given, no command interpreter, no swapping.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"

// Starts argv[0] (a host path) with `env` as its whole environment and
// waits for it (*end: its exit status, the signal that ended it, the
// signal passed on to it). `terminal`: the program draws on the terminal, which it
// gets for its run. SIGINT, SIGTERM and SIGHUP that reach the caller
// meanwhile go on to the program; the caller learns of them through
// end->passed_on and decides what they mean for itself. `keep_fd`, when
// not -1, is a descriptor above 2 that the program inherits (every other
// one of ours is closed in it). Returns 0, or the errno that kept the
// program from starting. `while_running`, when given, is called again and
// again while the program runs (platform/process.h,
// ProcessSpec::while_running). `stdout_path`, when not empty, is the host
// file (replaced) that gets the program's standard output in place of ours.
int runner_start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         bool terminal, ProcessEnd* end, int keep_fd = -1,
                         const std::function<bool()>& while_running = {}, const std::string& stdout_path = "");

// Runs a host tool without the terminal and waits for it: argv[0] is
// looked for along PATH unless it holds a '/'; the working directory is
// `dir`, standard input /dev/null, standard output goes to the host file
// `stdout_path` (replaced), standard error is dropped; the environment is
// ours. SIGINT, SIGTERM and SIGHUP that reach the caller meanwhile go on
// to it. Returns 0 with *end filled, or the errno that kept it from
// starting (ENOENT when the tool is not installed).
int runner_run_tool(const std::vector<std::string>& argv, const std::string& dir, const std::string& stdout_path,
                    ProcessEnd* end);
