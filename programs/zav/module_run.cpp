// One run of a module: environment, logs, spawn, and what it left.
#include "programs/zav/module_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "docjobs/file_times.h"
#include "platform/console.h"
#include "platform/dos_drives.h"
#include "platform/dos_env.h"
#include "platform/message_log.h"
#include "platform/terminal.h"
#include "programs/zav/child_run.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/data_lock.h"
#include "programs/zav/places.h"
#include "runner/program_start.h"
#include "search/search_job.h"
#include "shell/error_box.h"
#include "shell/hot_keys.h"
#include "shell/suite_files.h"

// The statuses zav tells apart are the modules' own.
static_assert(int(MODULE_EXIT_STOPPED) == int(EXIT_JOB_ERROR));
// The casts let values of different enums be compared; a number changed on one side alone stops
// the build.
static_assert(int(MODULE_EXIT_REPLACE_FOUND) == int(EXIT_SAR_FOUND));
static_assert(int(MODULE_EXIT_LEFT_SUITE) == int(EXIT_LEAVE_SUITE) && int(MODULE_EXIT_TO_MENU) == int(EXIT_TO_MENU));
static_assert(int(MODULE_EXIT_FORM_LEFT) == int(EXIT_FORM_ESCAPED));

extern char** environ;

namespace {

// A key script for a headless module: key polls during the job find
// nothing, and the waiting reads (message boxes) get Enter.
const char kHeadlessKeys[] = "<idle 999999999><Enter><Enter><Enter><Enter>";

// Either variable, when not empty, means that the user brings a key script, and zav then sets none
// of its own.
const char* const kUserKeys[] = {"ZAV_KEYS", "ZAV_KEYS_FILE"};

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The value of NAME in `env`; null when it holds none.
const char* env_value(const std::vector<std::string>& env, const char* name) {
    // The "=" belongs to the match, or ZAV_KEYS would also find ZAV_KEYS_FILE. The result points
    // into `env` and holds only until that entry changes.
    std::string head = std::string(name) + "=";
    for (const std::string& e : env)
        if (starts_with(e, head)) return e.c_str() + head.size();
    return nullptr;
}

// A variable set to nothing counts as not set.
bool env_set_in(const std::vector<std::string>& env, const char* name) {
    const char* v = env_value(env, name);
    return v && v[0];
}

// Replaces or adds NAME=VALUE in `env`.
void env_set(std::vector<std::string>* env, const std::string& name, const std::string& value) {
    std::string head = name + "=";
    for (std::string& e : *env)
        if (starts_with(e, head)) {
            e = head + value;
            return;
        }
    env->push_back(head + value);
}

void env_unset(std::vector<std::string>* env, const std::string& name) {
    std::string head = name + "=";
    for (size_t i = 0; i < env->size(); ++i)
        if (starts_with((*env)[i], head)) {
            env->erase(env->begin() + static_cast<long>(i));
            return;
        }
}

bool user_keys_in(const std::vector<std::string>& env) {
    for (const char* name : kUserKeys)
        if (env_set_in(env, name)) return true;
    return false;
}

std::vector<std::string> our_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    return env;
}

// Writes `text` to a fresh scratch file; "" when it cannot.
std::string scratch_with(const char* what, const std::string& text) {
    // An empty path from zav_scratch_file skips the open and ends in the same "" as a failed
    // write.
    std::string path = zav_scratch_file(what);
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    bool ok = f && std::fputs(text.c_str(), f) >= 0;
    // The text may reach the disk only at the close, so a failed close counts as a failed write.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok && !path.empty()) unlink(path.c_str());
    return ok ? path : "";
}

// The whole text of a file; "" when it cannot be read.
std::string file_text(const std::string& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
    std::fclose(f);
    return text;
}

// Starts argv[0] through the runner and waits. 0, or 1 with a message.
// `output`: the host file for its standard output, "" ours.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool headless,
          const std::function<bool()>& while_running, const std::string& output, ProcessEnd* end,
          std::string* message) {
    // Saved before the start, since afterwards the module may already have changed the terminal.
    TerminalModes modes;
    if (!headless) modes = terminal_modes_save();
    int err = runner_start_program(argv, env, !headless, end, zav_lock_fd(), while_running, output);
    // A module ended by a signal it could not catch (kill -9) left the
    // terminal in its program mode: raw, on the alternate screen.
    if (!err && end->signal) terminal_take_back(modes);
    // Only a failed start is an error here; how the module itself ended is in *end.
    if (err != 0) {
        *message = "cannot start " + argv[0] + ": " + std::strerror(err);
        return 1;
    }
    return 0;
}

}  // namespace

bool zav_user_keys() { return user_keys_in(our_environment()); }

bool zav_module_headless(bool* headless, std::string* message) {
    if (!console_rule_headless(headless, message)) return false;
    // A terminal that does not fit forces a headless run whatever the rule said; the reverse does
    // not happen.
    if (!console_terminal_fits()) *headless = true;
    return true;
}

// Works on a copy of `base`. What the user had set is looked up in `base`, so that values added
// here are not taken for the user's.
std::vector<std::string> zav_module_env(const std::vector<std::string>& base, const std::string& dos_data_dir,
                                        const std::string& dbpath, const std::string& zavsh,
                                        const ModuleConsole& console) {
    std::vector<std::string> env = base;
    // The data directory comes first and the user's own path after it: D:\DATA and C:\OLD give
    // "D:\DATA;C:\OLD".
    env_set(&env, "DBPATH", dbpath.empty() ? dos_data_dir : dos_data_dir + ";" + dbpath);
    if (!env_set_in(base, "COMSPEC") && !zavsh.empty()) env_set(&env, "COMSPEC", zavsh);
    if (!console.message_log.empty()) env_set(&env, "ZAV_MESSAGE_LOG", console.message_log);
    // Removed rather than left alone, so that a value inherited from zav's own environment does
    // not reach the module.
    if (console.exit_note.empty()) env_unset(&env, "ZAV_EXIT_NOTE");
    else env_set(&env, "ZAV_EXIT_NOTE", console.exit_note);
    if (console.headless) {
        env_set(&env, "ZAV_CONSOLE", "headless");
        // The user's script goes before the run's keys, and those before the built-in script.
        if (!user_keys_in(base)) {
            if (console.keys.empty()) env_set(&env, "ZAV_KEYS", kHeadlessKeys);
            else env_set(&env, console.keys_in_file ? "ZAV_KEYS_FILE" : "ZAV_KEYS", console.keys);
        }
        if (!console.screen_log.empty()) {
            env_set(&env, "ZAV_SCREEN_LOG", console.screen_log);
            env_unset(&env, "ZAV_SCREEN_ATTRS");
        }
    } else {
        env_set(&env, "ZAV_CONSOLE", "terminal");
    }
    return env;
}

int zav_module_check(const ModuleRun& run, std::string* message) {
    bool headless = true;
    if (!zav_module_headless(&headless, message)) return 1;
    // A key script of the user's can stand in for the terminal, so it lets the command run
    // headless.
    if (run.needs_terminal && headless && !zav_user_keys()) {
        *message = "this command needs a terminal of at least 80x25 (or a key script in ZAV_KEYS)";
        return 1;
    }
    return 0;
}

namespace {

ModuleOutcome g_last;     // zav_module_last
bool g_last_ran = false;

}  // namespace

// Returns 1 when the module could not be run, with the reason in *message; 0 says only that it
// ran, and its own success or failure is in *out. All scratch files are made before the start,
// read after the end and then deleted.
int zav_module_run(const ModuleRun& run, ModuleOutcome* out, std::string* message) {
    *out = ModuleOutcome{};
    const ZavPlaces& places = zav_places();
    std::vector<std::string> base = our_environment();
    ModuleConsole console;
    // The check keeps its answer on headless to itself, so the question is put again to fill
    // `console`.
    if (zav_module_check(run, message) || !zav_module_headless(&console.headless, message)) return 1;
    out->headless = console.headless;
    bool user_keys = user_keys_in(base);
    const char* user_log = env_value(base, "ZAV_SCREEN_LOG");
    bool user_set_log = user_log && user_log[0];
    // A scratch log only where the user has none; the user's variable is passed on as it is.
    if (console.headless && !user_set_log) console.screen_log = zav_scratch_file("screen");
    // A screen log of the user's keeps earlier runs too: only what this
    // run adds to it is read.
    std::string read_log = console.screen_log;
    long from = 0;
    if (run.user_screens && console.headless && user_set_log) {
        struct stat st;
        read_log = user_log;
        // The log's size before the run is where the new part starts: with 5000 bytes there,
        // reading begins at offset 5000. A log not there yet is read from 0.
        from = stat(user_log, &st) == 0 ? static_cast<long>(st.st_size) : 0;
    }
    console.message_log = zav_scratch_file("messages");
    // A note file named by the caller leaves scratch_note empty, and so it survives the cleanup
    // below.
    std::string scratch_note = run.note_file.empty() ? zav_scratch_file("end") : "";
    console.exit_note = run.note_file.empty() ? scratch_note : run.note_file;
    std::string key_file;
    if (console.headless && !user_keys && !run.keys.empty()) {
        console.keys = run.keys;
        if (run.keys_in_file) {
            key_file = scratch_with("keys", run.keys);
            // From here `keys` holds the script's path, not its text. It is empty when the file
            // could not be written, which the test before the start catches.
            console.keys = key_file;
            console.keys_in_file = true;
        }
    }
    std::string output_file = run.keep_output ? zav_scratch_file("output") : "";
    int rc = 0;
    if (console.keys_in_file && key_file.empty()) {
        *message = "cannot write the key script for the headless run in the temporary directory";
        rc = 1;
    } else if (run.keep_output && output_file.empty()) {
        *message = "cannot make a file for the module's output in the temporary directory";
        rc = 1;
    } else {
        std::string zavsh = dos_from_host(places.suite_dir + "zavsh");
        std::vector<std::string> env =
            zav_module_env(base, places.dos_data_dir, dos_getenv("DBPATH"), zavsh, console);
        // A user number only for a module that shares the database with
        // zav now (one of the user's environment is not passed on).
        if (run.db_user > 0) env_set(&env, kSuiteDbUserVariable, std::to_string(run.db_user));
        else env_unset(&env, kSuiteDbUserVariable);
        rc = spawn(run.argv, env, console.headless, run.while_running, output_file, &out->end, message);
    }
    // Everything is read here, ahead of the cleanup that deletes the files it comes from.
    if (!rc) {
        out->told = zav_module_end(console.exit_note);
        zav_module_log(console.message_log, &out->messages, &out->facts);
        zav_name_arguments_as_given(&out->messages, run.operands);
        if (run.screens && !read_log.empty()) out->screens = zav_screen_snapshots(read_log, from);
        if (!output_file.empty()) out->output = file_text(output_file);
    }
    // Holds only files made for this run: the user's screen log and the caller's note file are not
    // among them.
    for (const std::string& f : {console.screen_log, console.message_log, scratch_note, key_file, output_file})
        if (!f.empty()) unlink(f.c_str());
    if (!rc) {
        // A run that failed to start leaves the previous outcome in place.
        g_last = *out;
        g_last_ran = true;
    }
    return rc;
}

// The pointer is to shared storage: the next completed run or zav_module_last_forget changes what
// it shows, so copy what must last.
const ModuleOutcome* zav_module_last() { return g_last_ran ? &g_last : nullptr; }

void zav_module_last_forget() {
    g_last = ModuleOutcome{};
    g_last_ran = false;
}

// Searches from the end, so the latest fact with the code wins. The pointer leads into `out` and
// is good only as long as its facts are. Counting i down to 1 keeps the unsigned index from
// wrapping.
const ModuleFact* zav_module_fact(const ModuleOutcome& out, int code) {
    for (size_t i = out.facts.size(); i > 0; --i)
        if (out.facts[i - 1].code == code) return &out.facts[i - 1];
    return nullptr;
}

// The signal a module caught and reported through its exit status, as the base plus the number:
// base + 15 gives 15. For an end of another kind it is 0.
int zav_module_own_signal(const ModuleOutcome& out) {
    return zav_module_ended(out) == MODULE_ENDED_OWN_SIGNAL ? out.end.status - MODULE_EXIT_SIGNAL_BASE : 0;
}

// The order decides: a killed module has no exit status of its own to go by, and a fatal error
// outranks a hot key noted earlier in the same run.
ModuleEndKind zav_module_ended(const ModuleOutcome& out) {
    if (out.end.signal) return MODULE_ENDED_KILLED;
    if (zav_module_fact(out, FACT_FATAL)) return MODULE_ENDED_FATAL;
    const ModuleFact* left = zav_module_fact(out, FACT_LEFT);
    // The fact counts only when the module really ended with the status it names: 9 noted and 9
    // returned is a leave, 9 noted and 0 returned is not.
    if (left && left->number == out.end.status) return MODULE_ENDED_LEFT;
    // An ordinary status below the base comes out negative and matches none of the three signals.
    int sig = out.end.status - MODULE_EXIT_SIGNAL_BASE;
    if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP) return MODULE_ENDED_OWN_SIGNAL;
    return MODULE_ENDED_BY_ITSELF;
}

// For a module killed from outside, as in "srcfind was ended by signal 9 (Killed)"; a signal the
// module caught itself leaves end.signal 0 and gives "".
std::string zav_module_signal_text(const ProcessEnd& end, const char* program) {
    if (!end.signal) return "";
    return std::string(program) + " was ended by " + zav_signal_name(end.signal);
}
