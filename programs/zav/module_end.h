// How a module ended, as it told it itself (platform/exit_note.h): read by
// zav after the run, and by the next command when zav was killed while the
// module ran on (the module then finished, or was cut off, without zav).
#pragma once
#include <string>

struct ModuleEnd {
    bool told = false;  // the module ended by itself and said so
    int status = 0;     // its exit status
    int messages = 0;   // lines it wrote to its message log
    std::string stop;   // how its last Esc came: "esc", "ctrl-c", "signal-N"; "" none
};

// The last "exit" line of the note file `path`; told false when there is
// none (the module was killed, or has not ended).
ModuleEnd zav_module_end(const std::string& path);

// How a module's stop came, for a message: "Esc", "Ctrl-C", "signal 15
// (Terminated)"; "" when the note names none.
std::string zav_stop_text(const ModuleEnd& end);

// "signal N (NAME)" for a signal number.
std::string zav_signal_name(int sig);
