// Running srcfind as a child process: argument vector, environment, spawn,
// and the message a headless run left on its screen.
#include "programs/zav/child_run.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/dos_drives.h"
#include "platform/dos_env.h"
#include "runner/program_start.h"

extern char** environ;

namespace {

enum { SCREEN_ROWS = 25, ERROR_LINE_OFFSET = 2 };

// A key script for a headless child: key polls during the scan find
// nothing, and the first waiting read (a message box) gets Enter.
const char kHeadlessKeys[] = "<idle 999999999><Enter>";

// The title of the error box as the screen file draws it.
const char kErrorTitle[] = "\xE2\x95\xA1 Error \xE2\x95\x9E";

// An absolute host path in DOS form; every other argument as it is.
std::string dos_argument(const std::string& arg) {
    bool list = !arg.empty() && arg[0] == '@';
    std::string path = list ? arg.substr(1) : arg;
    if (path.empty() || path[0] != '/') return arg;
    std::string dos = dos_from_host(path);
    if (dos.empty()) return arg;
    return list ? "@" + dos : dos;
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Replaces or adds NAME=VALUE in `env`.
void env_set(std::vector<std::string>* env, const std::string& name, const std::string& value) {
    std::string head = name + "=";
    for (std::string& e : *env)
        if (starts_with(e, head.c_str())) {
            e = head + value;
            return;
        }
    env->push_back(head + value);
}

void env_unset(std::vector<std::string>* env, const std::string& name) {
    std::string head = name + "=";
    for (size_t i = 0; i < env->size(); ++i)
        if (starts_with((*env)[i], head.c_str())) {
            env->erase(env->begin() + static_cast<long>(i));
            return;
        }
}

bool is_set(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0];
}

// The row without the frame and shadow characters of a window (the box
// drawing and block ranges U+2500..U+259F, three bytes E2 94..96 in
// UTF-8), trimmed.
std::string row_text(const std::string& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(row[i]);
        if (c == 0xE2 && i + 2 < row.size()) {
            unsigned char c1 = static_cast<unsigned char>(row[i + 1]);
            if (c1 >= 0x94 && c1 <= 0x96) {
                i += 2;
                out += ' ';
                continue;
            }
        }
        out += row[i];
    }
    size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

}  // namespace

const char* zav_job_marker(ZavCommand command) {
    switch (command) {
    case ZavCommand::text: return "*GTS*";
    case ZavCommand::replace_search: return "*SAR*";
    default: return "*GIP*";
    }
}

std::vector<std::string> zav_child_argv(const std::string& srcfind_path, const ZavArgs& args) {
    std::vector<std::string> argv = {srcfind_path, "*ZAV*", zav_job_marker(args.command)};
    if (!args.options.empty()) argv.push_back("-" + args.options);
    argv.push_back("--");
    argv.push_back(args.list);
    for (const std::string& f : args.files) argv.push_back(dos_argument(f));
    return argv;
}

bool zav_child_headless() {
    if (!isatty(STDOUT_FILENO)) return true;
    const char* console = std::getenv("ZAV_CONSOLE");
    if (console && std::strcmp(console, "headless") == 0) return true;
    if (console && std::strcmp(console, "terminal") == 0) return false;
    return !isatty(STDIN_FILENO);
}

std::vector<std::string> zav_child_env(const std::string& dos_data_dir, const std::string& suite_dir,
                                       const ChildConsole& console) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);

    std::string dbpath = dos_data_dir;
    std::string rest = dos_getenv("DBPATH");
    if (!rest.empty()) dbpath += ";" + rest;
    env_set(&env, "DBPATH", dbpath);
    if (!is_set("COMSPEC")) {
        std::string shell = dos_from_host(suite_dir + "zavsh");
        if (!shell.empty()) env_set(&env, "COMSPEC", shell);
    }
    if (console.headless) {
        env_set(&env, "ZAV_CONSOLE", "headless");
        if (!is_set("ZAV_KEYS") && !is_set("ZAV_KEYS_FILE")) env_set(&env, "ZAV_KEYS", kHeadlessKeys);
        if (!console.screen_log.empty()) {
            env_set(&env, "ZAV_SCREEN_LOG", console.screen_log);
            env_unset(&env, "ZAV_SCREEN_ATTRS");
        }
    }
    return env;
}

int zav_spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              std::string* message) {
    // A headless module leaves the terminal to us, so that Ctrl-C reaches
    // zav and is passed on to it.
    RunnerProgramEnd end;
    int err = runner_start_program(argv, env, !zav_child_headless(), &end);
    if (err != 0) {
        *message = "cannot start " + argv[0] + ": " + std::strerror(err);
        return -1;
    }
    return end.status;
}

std::vector<std::string> zav_last_message(const std::string& screen_log) {
    std::ifstream in(screen_log);
    std::vector<std::string> rows, last;
    std::string line;
    int take = 0;
    while (std::getline(in, line)) {
        if (take > 0) {
            rows.push_back(line);
            if (--take == 0) last = rows;
            continue;
        }
        if (starts_with(line, "--- screen ") && line.size() > 5 && line.compare(line.size() - 5, 5, " wait") == 0) {
            rows.clear();
            take = SCREEN_ROWS;
        }
    }
    std::vector<std::string> out;
    for (size_t r = 0; r < last.size(); ++r) {
        if (last[r].find(kErrorTitle) == std::string::npos) continue;
        for (size_t k = r + ERROR_LINE_OFFSET; k <= r + ERROR_LINE_OFFSET + 1 && k < last.size(); ++k) {
            std::string t = row_text(last[k]);
            if (!t.empty()) out.push_back(t);
        }
        return out;
    }
    for (const std::string& row : last) {
        std::string t = row_text(row);
        if (!t.empty()) out.push_back(t);
    }
    return out;
}
