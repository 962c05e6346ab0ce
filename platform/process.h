// Host processes: a program started with an argument vector and an
// environment and waited for, with SIGINT, SIGTERM and SIGHUP passed on to
// it meanwhile, the terminal handed over to it and taken back, and the disk
// buffers written back before it starts and dropped after it ends.
//
// Process groups: when this process holds the foreground of its terminal,
// the child gets a process group of its own. With `terminal` it gets the
// foreground at once; without, it gets it only when it stops to read or
// write the terminal. A child stopped by any other signal (Ctrl-Z) is
// continued: the programs of the suite know no suspended children. At the
// end the foreground comes back. When this process is not in the
// foreground (no terminal, a background job), the child stays in its
// process group, as every program of a job does.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct ProcessSpec {
    std::vector<std::string> argv;   // argv[0]: the program's host path (no PATH search)
    std::vector<std::string> env;    // "NAME=VALUE": exactly the child's environment
    std::string dir;                 // host working directory of the child; "" keeps ours
    std::string stdin_path;          // host file for standard input; "" inherits ours
    std::string stdout_path;         // host file for standard output; "" inherits ours
    bool append_stdout = false;      // stdout_path is appended to instead of replaced
    std::string stderr_path;         // host file for standard error; "" inherits ours
    bool terminal = false;           // the child uses the terminal (console suspended meanwhile)
    bool capture_output = false;     // standard output and error gathered into ProcessEnd::output
                                     // (stdout_path and stderr_path are then not used)
    int keep_fd = -1;                // one descriptor above 2 that the child inherits; -1 none
    // Called again and again while the child runs, for work of the caller
    // meanwhile (it paces itself: a call may wait a few milliseconds; the
    // child's end is looked at between calls). false asks the child to
    // stop: its process group gets SIGTERM, once, and the wait goes on
    // without further calls. Empty: a plain wait.
    std::function<bool()> while_running;
};

struct ProcessEnd {
    int status = 0;       // exit status 0..255; 128 + signal number when a signal ended it
    int signal = 0;       // the signal that ended the child; 0 when it exited
    int passed_on = 0;    // the last SIGINT, SIGTERM or SIGHUP that reached this
                          // process while it waited and was passed on; 0 none
    std::string output;   // with capture_output: what the child wrote on standard
                          // output and error, in order, the first PROCESS_OUTPUT_KEPT bytes
};

enum { PROCESS_OUTPUT_KEPT = 16384 };

// Starts spec.argv[0] and waits for it. Every descriptor of ours above 2
// except keep_fd is closed in the child; its signal mask is empty and the
// job-control signals have their default actions. Returns 0 with *end
// filled, or the errno that kept the program from starting (ENOENT,
// EACCES, ENOEXEC, E2BIG, ENOMEM, EAGAIN, or the failed chdir or
// redirection's errno); *end is then all zero. The signals this process
// received while waiting are not acted on here: the caller decides (see
// passed_on), and the handlers it had are back in place when this returns.
// One that comes once the child has ended (it went to nobody) is raised
// again when the caller's handlers are back: it is the caller's.
// REQUIRES: spec.argv not empty.
int process_run(const ProcessSpec& spec, ProcessEnd* end);

// Finds a host program: a name holding '/' is taken as a path as it
// stands; any other is looked for in each ':'-separated directory of
// `path_value` in turn (an empty entry is the working directory). 0 with
// the path in *found (a regular file we may execute), EACCES when the
// only files found cannot be executed, ENOENT when there is none.
int process_find_program(const std::string& name, const std::string& path_value, std::string* found);

// Holds back (true) or lets through again (false) SIGINT, SIGTERM and
// SIGHUP: a signal arriving while held is acted on when they are let
// through. For a step that must not be cut in two, such as replacing a
// file.
void process_hold_signals(bool hold);

// This process's environment as "NAME=VALUE" strings.
std::vector<std::string> process_environment();
