// One run of a module of the suite (srcfind, srcdoc, srcfunc) by zav: its
// argument vector and environment, the keys of a headless run, the logs it
// writes for zav, the spawn with signals passed on, and what it left.
// Every zav command that runs a module runs it through zav_module_run.
#pragma once
#include <string>
#include <vector>

#include "platform/process.h"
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
};

// How a module run ended, as zav knows it from the facts of the run: the
// process's end, the module's own word on it, and what it wrote for zav.
struct ModuleOutcome {
    ProcessEnd end;           // exit status, the signal that ended it, a signal passed on to it
    ModuleEnd told;           // the module's exit note (told false: killed, or it wrote none)
    bool headless = true;     // it ran headless
    std::vector<std::string> messages;   // its message log (zav_child_messages), names as given
    std::vector<std::vector<std::string>> screens;   // with ModuleRun::screens
};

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

// "PROGRAM was ended by signal N (NAME)" for a module that a signal ended,
// "" otherwise.
std::string zav_module_signal_text(const ProcessEnd& end, const char* program);
