// Child programs as the tests start them: fork and exec, never a shell in
// between (a test that wants one names "sh" itself).
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// What the child gets. Each standard stream is a descriptor of the test's
// (taken over in the child, then closed there), else a file (input read,
// output and error written anew), else the test's own. Other descriptors
// of the test are inherited unless they are close-on-exec: make pipes with
// pipe2(fds, O_CLOEXEC).
struct ProgramCall {
    std::vector<std::string> argv;  // argv[0]: a path, or a name looked for along PATH
    bool clean_env = false;         // start from an empty environment, else the test's own
    std::vector<std::string> env;   // NAME=VALUE set over it in order; a NAME alone unsets it
    fs::path cwd;                   // empty: the test's own
    int in_fd = -1, out_fd = -1, err_fd = -1;
    fs::path in_file, out_file, err_file;
};

// Starts the program: its process id, or -1 when there is no argv or no
// fork. A child that cannot enter `cwd` or open a file exits with 120,
// one that cannot start the program with 127.
pid_t program_start(const ProgramCall& call);

// Waits for a started program: its exit status, or -1 when a signal ended
// it or it is no child of the test.
int program_wait(pid_t pid);

// program_start, then program_wait.
int program_run(const ProgramCall& call);

// A finished run with what it wrote.
struct ProgramRun {
    int status = -1;  // as program_wait gives it
    std::string out, err;
};

// Runs the program with standard input from /dev/null (unless the call
// gives one) and its output and error caught in the files stdout.txt and
// stderr.txt of directory `dir`, read back into the result.
ProgramRun program_output(ProgramCall call, const fs::path& dir);
