// Taking a report's device apart and handing the report over.
#include "programs/zav/menu/report_device.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/process.h"
#include "runner/command_text.h"

namespace {

// Works out where a report goes and feeds it to a program. report_device_parse sorts the text into
// a kind; then report_device_program finds the executable for a printer or command, or
// report_device_file the host path for a file. report_device_run comes last, with the argument
// list and the finished report file. The functions keep no state between calls and explain a
// failure through the message.
const char kPrinterProgram[] = "lpr";

std::string trimmed(const std::string& s) {
    size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Takes a copy to change: "lpt1:" loses its colon and becomes LPT1 before the comparison.
bool printer_name(std::string s) {
    if (!s.empty() && s.back() == ':') s.pop_back();
    s = ascii_upper(s);
    return s == "LPT1" || s == "LPT2" || s == "LPT3" || s == "PRN";
}

bool dos_form(const std::string& s) {
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

}  // namespace

bool report_device_parse(const std::string& text, ReportDevice* out, std::string* message) {
    *out = ReportDevice{};
    std::string s = trimmed(text);
    // Blank text is no error here: the kind stays DEVICE_NONE, and report_print refuses it.
    if (s.empty()) return true;
    // Special names are tested before the file case, so a file that is called prn has to be given
    // with a path, as in ./prn.
    if (s == "-") {
        out->kind = DEVICE_STDOUT;
    } else if (printer_name(s)) {
        out->kind = DEVICE_PRINTER;
    } else if (s[0] == '|') {
        CommandLine line;
        std::string error;
        if (command_split(s.substr(1), &line, &error) != 0) {
            *message = "the device " + s + " cannot be taken apart: " + error;
            return false;
        }
        // Redirections are turned down because report_device_run connects the program's input and
        // output itself.
        if (!line.input.empty() || !line.output.empty()) {
            *message = "the device " + s + " redirects; the report goes to the program's standard input";
            return false;
        }
        if (line.words.empty()) {
            *message = "the device | names no program";
            return false;
        }
        out->kind = DEVICE_COMMAND;
        out->words = line.words;
    } else {
        out->kind = DEVICE_FILE;
        out->path = s;
    }
    return true;
}

// Meant for the printer and command kinds: words[0] is read unchecked, and the parser lets no
// command through without a word.
bool report_device_program(const ReportDevice& device, std::vector<std::string>* argv, std::string* message) {
    std::vector<std::string> words = device.kind == DEVICE_PRINTER ? std::vector<std::string>{kPrinterProgram}
                                                                   : device.words;
    const char* path = std::getenv("PATH");
    std::string found;
    int err = process_find_program(words[0], path ? path : "", &found);
    if (err) {
        *message = device.kind == DEVICE_PRINTER
                       ? std::string("the printer command ") + kPrinterProgram +
                             " is not on PATH: name a file, or | and a program, as the report's device"
                       : "the program " + words[0] + (err == EACCES ? " cannot be run" : " is not on PATH");
        return false;
    }
    // The path found replaces the bare name; the arguments after it stay as they were.
    words[0] = found;
    *argv = words;
    return true;
}

bool report_device_file(const ReportDevice& device, std::string* host, std::string* message) {
    if (!dos_form(device.path)) {
        *host = device.path;
        return true;
    }
    if (dos_resolve(device.path.c_str(), false, host) != 0) {
        *message = "the device " + device.path + " lies on no drive of the drive map";
        return false;
    }
    return true;
}

int report_device_run(const std::vector<std::string>& argv, const std::string& report_file, std::string* message) {
    ProcessSpec spec;
    spec.argv = argv;
    spec.env = process_environment();
    spec.stdin_path = report_file;
    // The output is gathered so that it can be quoted in the message if the program fails.
    spec.capture_output = true;
    ProcessEnd end;
    int err = process_run(spec, &end);
    if (err) {
        *message = "cannot start " + argv[0] + ": " + std::strerror(err);
        return 1;
    }
    // A program that started but ended with another status than 0 counts as a failure too.
    if (end.status != 0) {
        std::string said = trimmed(end.output);
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
        *message = argv[0] + " ended with status " + std::to_string(end.status) + (said.empty() ? "" : ": " + said);
        return 1;
    }
    return 0;
}
