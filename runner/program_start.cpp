// Starting one of the suite's programs from the menu program.
#include "runner/program_start.h"

#include <cerrno>

#include "platform/process.h"

// Hands argv, environment and terminal choice to the platform's process service, waits, and copies
// the ending into *end; *end is cleared first, so a failed start leaves zeros beside the returned
// errno.
int runner_start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         bool terminal, RunnerProgramEnd* end, int keep_fd) {
    *end = RunnerProgramEnd{};
    if (argv.empty()) return ENOENT;
    ProcessSpec spec;
    spec.argv = argv;
    spec.env = env;
    spec.terminal = terminal;
    spec.keep_fd = keep_fd;
    ProcessEnd pe;
    int err = process_run(spec, &pe);
    if (err) return err;
    end->status = pe.status;
    end->passed_on = pe.passed_on;
    end->signal = pe.signal;
    return 0;
}
