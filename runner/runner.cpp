// The child runner's options and the run itself.
#include "runner/runner.h"

#include <csignal>

#include "platform/dos_search.h"
#include "runner/child_command.h"

namespace {

struct Options {
    int use_ems = 1;
    int use_keeper = 1;
    int overwrite_temp = 0;
    int restore_dir = 0;
    int save_screen = 0;
    const char* const* env = nullptr;
};

Options g_options;
uint16_t g_exit_code = RUNNER_NO_EXIT_CODE;
uint16_t g_shell_code = RUNNER_NO_EXIT_CODE;

enum { INTERPRETER_SEARCH_ATTRS = 0x27 };

bool file_exists(const std::string& path) {
    DosFindData dta;
    return dos_find_first(path.c_str(), INTERPRETER_SEARCH_ATTRS, &dta) == 0;
}

}  // namespace

int run_child(const char* path_list, uint16_t kilobytes, const char* command) {
    (void)path_list;
    (void)kilobytes;
    g_exit_code = RUNNER_NO_EXIT_CODE;
    g_shell_code = RUNNER_NO_EXIT_CODE;
    RunnerEnv env = runner_child_env(g_options.env);
    std::string program = runner_interpreter();
    if (!file_exists(program)) return RUNNER_NO_INTERPRETER;
    std::string tail = runner_command_tail(command);

    RunnerExec ran = runner_exec(program, tail, env.usable ? &env.strings : nullptr);
    g_exit_code = ran.exit_code;
    g_shell_code = ran.shell_code;
    int result = ran.error == 8 ? RUNNER_NO_MEMORY : ran.error;
    if (ran.passed_on) raise(ran.passed_on);
    return result;
}

void runner_set_env(const char* const* env) { g_options.env = env; }

void runner_use_ems(int flag) { g_options.use_ems = flag != 0 ? 1 : 0; }

int runner_ems_flag() { return g_options.use_ems; }

void runner_use_keeper(int flag) { g_options.use_keeper = flag != 0 ? 1 : 0; }

void runner_overwrite_temp(int flag) { g_options.overwrite_temp = flag != 0 ? 1 : 0; }

void runner_restore_dir(int flag) { g_options.restore_dir = flag; }

void runner_save_screen(int flag) { g_options.save_screen = flag; }

uint16_t runner_exit_code() { return g_exit_code; }

uint16_t runner_shell_code() { return g_shell_code; }
