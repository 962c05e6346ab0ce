/*
 * Starts programs with the environment, directory and streams a call asks for, and collects their
 * exit status and output. program_start prepares the argument and environment arrays, forks, and
 * leaves the child to redirect its streams and exec; program_wait reaps it. program_output builds
 * on both and reads the caught files only after the program has ended.
 */
#include "tests/support/program_call.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/scratch_dir.h"

extern char** environ;

namespace {

// The child's environment, made before the fork.
std::vector<std::string> environment(const ProgramCall& call) {
    std::vector<std::string> env;
    if (!call.clean_env)
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& change : call.env) {
        size_t eq = change.find('=');
        std::string head = change.substr(0, eq) + "=";
        // Dropping earlier entries keeps one value per name: A=1 followed by A=2 leaves A=2, and a
        // bare A removes it. The "=" in head keeps AB=1 from matching A.
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, head.size(), head) == 0; });
        if (eq != std::string::npos) env.push_back(change);
    }
    return env;
}

// In the child: standard stream `target` from `fd`, else from `file`.
bool take_stream(int target, int fd, const fs::path& file, int flags) {
    if (fd < 0 && file.empty()) return true;
    int from = fd >= 0 ? fd : open(file.c_str(), flags, 0644);
    return from >= 0 && dup2(from, target) >= 0;
}

}  // namespace

pid_t program_start(const ProgramCall& call) {
    if (call.argv.empty()) return -1;
    std::vector<std::string> env = environment(call);
    std::vector<char*> argv, envp;
    for (const std::string& a : call.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    // The directory is entered first, so relative stream files and a relative program path are
    // looked up from there.
    if (!call.cwd.empty() && chdir(call.cwd.c_str()) != 0) _exit(120);
    const int out_flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (!take_stream(STDIN_FILENO, call.in_fd, call.in_file, O_RDONLY) ||
        !take_stream(STDOUT_FILENO, call.out_fd, call.out_file, out_flags) ||
        !take_stream(STDERR_FILENO, call.err_fd, call.err_file, out_flags))
        _exit(120);
    // Closed only after all three streams are in place, so one descriptor can serve both output
    // and error.
    for (int fd : {call.in_fd, call.out_fd, call.err_fd})
        if (fd > STDERR_FILENO) close(fd);
    // execvpe searches the PATH of the calling process, not one set in call.env.
    if (std::strchr(argv[0], '/')) execve(argv[0], argv.data(), envp.data());
    else execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

int program_wait(pid_t pid) {
    int status = 0;
    // waitpid would take 0 or -1 to mean some child of a group or any child, so such ids are
    // turned away.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int program_run(const ProgramCall& call) { return program_wait(program_start(call)); }

ProgramRun program_output(ProgramCall call, const fs::path& dir) {
    if (call.in_fd < 0 && call.in_file.empty()) call.in_file = "/dev/null";
    // A descriptor takes precedence over a file, so both are cleared to let the files catch the
    // output.
    call.out_fd = call.err_fd = -1;
    call.out_file = dir / "stdout.txt";
    call.err_file = dir / "stderr.txt";
    ProgramRun r;
    r.status = program_run(call);
    r.out = slurp(call.out_file);
    r.err = slurp(call.err_file);
    return r;
}
