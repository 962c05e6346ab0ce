// Reading a module's exit note.
#include "programs/zav/module_end.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Reads a module's exit note line by line, skipping lines that are not a complete "exit" entry, so
// that the last good one wins; a file that cannot be opened leaves told false.
ModuleEnd zav_module_end(const std::string& path) {
    ModuleEnd end;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, stop;
        int status = 0, messages = 0;
        if (!(words >> word >> status >> messages >> stop) || word != "exit") continue;
        end.told = true;
        end.status = status;
        end.messages = messages;
        end.stop = stop == "-" ? "" : stop;
    }
    return end;
}

std::string zav_signal_name(int sig) {
    const char* name = strsignal(sig);
    return "signal " + std::to_string(sig) + " (" + (name ? name : "unknown") + ")";
}

std::string zav_stop_text(const ModuleEnd& end) {
    if (end.stop == "esc") return "Esc";
    if (end.stop == "ctrl-c") return "Ctrl-C";
    // The number starts after the 7 characters of "signal-": "signal-15" gives "signal 15
    // (Terminated)".
    if (end.stop.rfind("signal-", 0) == 0) return zav_signal_name(std::atoi(end.stop.c_str() + 7));
    return "";
}
