// Where a report goes: the device text of the configuration record (or of
// the command line) taken apart, and the finished report handed over.
//
//   ""                    no device: the report is refused
//   LPT1 LPT2 LPT3 PRN    the default printer command, lpr (any case, a
//                         ':' after it allowed)
//   |PROGRAM ARGUMENTS    a program that reads the report on its standard
//                         input, started with its arguments as words (split
//                         as the command interpreter splits them: blanks,
//                         double quotes); no host shell sees the text
//   -                     standard output (the command line's zav report)
//   anything else         a file, created or replaced: a host path, or a
//                         DOS path with a drive letter (through the drive map)
#pragma once
#include <string>
#include <vector>

enum ReportDeviceKind { DEVICE_NONE, DEVICE_PRINTER, DEVICE_COMMAND, DEVICE_STDOUT, DEVICE_FILE };

struct ReportDevice {
    ReportDeviceKind kind = DEVICE_NONE;
    std::vector<std::string> words;   // DEVICE_COMMAND: the program and its arguments
    std::string path;                 // DEVICE_FILE: as given
};

// Takes the device text apart. false with a message for a command that
// cannot be split (an open quote, a redirection or pipe in it).
bool report_device_parse(const std::string& text, ReportDevice* out, std::string* message);

// The program that prints for DEVICE_PRINTER and DEVICE_COMMAND: its host
// path and arguments. false with a message when the program is not found
// along PATH.
bool report_device_program(const ReportDevice& device, std::vector<std::string>* argv, std::string* message);

// The host path of a DEVICE_FILE (relative paths from the working
// directory). false with a message for a DOS path no drive maps.
bool report_device_file(const ReportDevice& device, std::string* host, std::string* message);

// Runs the program with the report file on its standard input (no
// terminal; what it writes is gathered). 0, or 1 with a message that
// holds what it wrote when it failed.
int report_device_run(const std::vector<std::string>& argv, const std::string& report_file, std::string* message);
