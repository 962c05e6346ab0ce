// Starting one of the suite's programs from the menu program.
#include "runner/program_start.h"

#include <cerrno>
#include <cstdlib>

#include "platform/process.h"

int runner_start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         bool terminal, ProcessEnd* end, int keep_fd,
                         const std::function<bool()>& while_running, const std::string& stdout_path) {
    *end = ProcessEnd{};
    if (argv.empty()) return ENOENT;
    ProcessSpec spec;
    spec.argv = argv;
    spec.env = env;
    spec.terminal = terminal;
    spec.keep_fd = keep_fd;
    spec.while_running = while_running;
    spec.stdout_path = stdout_path;
    return process_run(spec, end);
}

int runner_run_tool(const std::vector<std::string>& argv, const std::string& dir, const std::string& stdout_path,
                    ProcessEnd* end) {
    *end = ProcessEnd{};
    if (argv.empty()) return ENOENT;
    ProcessSpec spec;
    spec.argv = argv;
    const char* path = std::getenv("PATH");
    int err = process_find_program(argv[0], path ? path : "/usr/bin:/bin", &spec.argv[0]);
    if (err) return err;
    spec.env = process_environment();
    spec.dir = dir;
    spec.stdin_path = "/dev/null";
    spec.stdout_path = stdout_path;
    spec.stderr_path = "/dev/null";
    return process_run(spec, end);
}
