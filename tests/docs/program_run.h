// Running a program of the suite as a child process with an environment of
// its own, standard input from /dev/null, and its standard output and
// error caught in files of a scratch directory.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct ProgramRun {
    int status = -1;        // exit status; -1 when a signal ended it
    std::string out, err;
};

inline std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs `program` with `args` after its name, in the current directory,
// with exactly the variables of `env`. `scratch` holds the output files.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<std::pair<std::string, std::string>>& env,
                              const std::filesystem::path& scratch) {
    const std::filesystem::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        clearenv();
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::freopen("/dev/null", "r", stdin);
        std::freopen(out.c_str(), "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return ProgramRun{WIFEXITED(st) ? WEXITSTATUS(st) : -1, file_text(out), file_text(err)};
}
