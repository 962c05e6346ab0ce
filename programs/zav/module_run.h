// One run of a module of the suite (srcfind, srcdoc, srcfunc) by zav: its
// argument vector and environment, the keys of a headless run, the logs it
// writes for zav, the spawn with signals passed on, and what it left.
// Every zav command that runs a module runs it through zav_module_run.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "programs/zav/child_run.h"
#include "programs/zav/module_end.h"

// What to run and how.
struct ModuleRun {
    std::vector<std::string> argv;       // argv[0]: the module's host path
    std::vector<std::string> operands;   // the file arguments as the user gave them (messages name them so)
    std::string keys;         // key script of a headless run; "" the usual one (message boxes get Enter)
    bool keys_in_file = false; // `keys` goes to the module as a file (ZAV_KEYS_FILE), for a long script
    bool needs_terminal = false;  // refused headless unless the user gave a key script
    std::string note_file;    // where the module tells its end; "" a scratch file of the run
    bool screens = false;     // keep the snapshots of zav's own headless screen log
    bool user_screens = false; // with `screens`: also those a screen log of the user's gets in the run
    // What the module writes on standard output goes to a scratch file of
    // the run and comes back in ModuleOutcome::output, not onto ours (which
    // may be the terminal behind zav's own screen).
    bool keep_output = false;
    // The module shares the database with zav under this user number
    // (ZAV_DB_USER, shell/suite_files.h); 0: it opens it single-user.
    int db_user = 0;
    // Work of zav's while the module runs (platform/process.h,
    // ProcessSpec::while_running): false stops the module.
    std::function<bool()> while_running;
};

// How a module run ended, as zav knows it from the facts of the run: the
// process's end, the module's own word on it, and what it wrote for zav.
struct ModuleOutcome {
    ProcessEnd end;           // exit status, the signal that ended it, a signal passed on to it
    ModuleEnd told;           // the module's exit note (told false: killed, or it wrote none)
    bool headless = true;     // it ran headless
    std::vector<std::string> messages;   // its message log (zav_module_log), names as given
    std::vector<ModuleFact> facts;       // the facts it handed over there, in order
    std::vector<std::vector<std::string>> screens;   // with ModuleRun::screens
    std::string output;       // with ModuleRun::keep_output: its standard output, as written
};

// The exit statuses of the modules that zav tells apart, in one place.
// They mean what they say only when the module ended by itself
// (zav_module_ended): a fatal error ends it with its own code, whatever
// that code is (a database's 9 is no user leaving, 143 no signal).
enum {
    MODULE_EXIT_DONE = 0,
    MODULE_EXIT_STOPPED = 1,          // a job stopped at its error box, or by Esc
    MODULE_EXIT_REPLACE_FOUND = 2,    // srcfind's replace-search: the identifier occurred
    MODULE_EXIT_LEFT_OUT = 2,         // srcfunc wrote its run, some files left out (each named)
    MODULE_EXIT_LEFT_SUITE = 9,       // Alt+X, and Alt+C after the reset
    MODULE_EXIT_TO_MENU = 10,         // Alt+M
    MODULE_EXIT_SIGNAL_BASE = 128,    // 128 + n: it acted on signal n itself
    MODULE_EXIT_FORM_LEFT = 255,      // srcdoc: a form left with Esc, nothing changed
};

// How a module ended, from the facts of its run.
enum ModuleEndKind {
    MODULE_ENDED_BY_ITSELF,   // with an exit status of its own (the enum above)
    MODULE_ENDED_FATAL,       // on a fatal error (the database's, the screen file's): the status is its code
    MODULE_ENDED_LEFT,        // the user left it with a hot key (Alt+X, Alt+M, Alt+C after the reset)
    MODULE_ENDED_OWN_SIGNAL,  // it acted on SIGINT, SIGTERM or SIGHUP itself (status 128 + n)
    MODULE_ENDED_KILLED,      // a signal ended it (end.signal)
};
ModuleEndKind zav_module_ended(const ModuleOutcome& out);

// The last fact of `code` the module handed over; null when none.
const ModuleFact* zav_module_fact(const ModuleOutcome& out, int code);

// The signal a module acted on itself (MODULE_ENDED_OWN_SIGNAL), else 0.
int zav_module_own_signal(const ModuleOutcome& out);

// Whether the user gave a key script (ZAV_KEYS or ZAV_KEYS_FILE not empty):
// a headless module then gets it, not zav's.
bool zav_user_keys();

// Whether a module runs headless: as the platform's console rule says,
// and always when our standard output is not a terminal of at least 80x25
// (the results are printed there afterwards). false with a message for a
// bad ZAV_CONSOLE.
bool zav_module_headless(bool* headless, std::string* message);

// How a module's console is set up, and where its logs go.
struct ModuleConsole {
    bool headless = true;
    std::string screen_log;    // our own screen log ("" when the user set one)
    std::string message_log;   // the module's message log (ZAV_MESSAGE_LOG)
    std::string exit_note;     // where it tells its end (ZAV_EXIT_NOTE, module_end.h); "" none
    std::string keys;          // the run's own key script ("" the usual one)
    bool keys_in_file = false; // `keys` names a key script file
};

// The environment of a module: `base` (ours: the drive map zav set
// included) with DBPATH led by `dos_data_dir` (then `dbpath`, the DOS
// environment's DBPATH, when not empty), COMSPEC set to `zavsh` when
// `base` holds none (and `zavsh` is not empty), the message log and the
// exit note, and, when the module runs headless, the headless console with
// the run's key script unless `base` holds the user's (else one that
// answers message boxes with Enter) and our own screen log unless the user
// set one.
std::vector<std::string> zav_module_env(const std::vector<std::string>& base, const std::string& dos_data_dir,
                                        const std::string& dbpath, const std::string& zavsh,
                                        const ModuleConsole& console);

// Whether the module can run here: 0, or 1 with a message when it needs a
// terminal and would run headless without a key script of the user's (or
// ZAV_CONSOLE is wrong).
int zav_module_check(const ModuleRun& run, std::string* message);

// Runs the module over the data directory's database and waits for it;
// SIGINT, SIGTERM and SIGHUP that reach zav meanwhile are passed on to it
// (out->end.passed_on). A headless module leaves the terminal to zav, so
// that Ctrl-C reaches it once, through zav. The module inherits the lock of
// the data directory (zav_lock_fd), which stays held while it runs even
// when zav is killed. The scratch files of the run are gone when this
// returns. Returns 0 with *out filled, or 1 with a message when it could
// not start (or zav_module_check refuses it).
int zav_module_run(const ModuleRun& run, ModuleOutcome* out, std::string* message);

// The outcome of the last run of zav_module_run in this process, for the
// menu, which runs zav's commands and goes on as their module ended; null
// when none ran since zav_module_last_forget.
const ModuleOutcome* zav_module_last();
void zav_module_last_forget();

// "PROGRAM was ended by signal N (NAME)" for a module that a signal ended,
// "" otherwise.
std::string zav_module_signal_text(const ProcessEnd& end, const char* program);
