// The viewer and the editor: a command template of the configuration
// record filled with a file name and a line number and run through the
// child runner, the Alt+F3 / Alt+F4 prompt, and the messages for the
// results of a child run that every module shows.
#pragma once
#include <cstdint>
#include <string>

enum { LAUNCH_VIEWER = 1, LAUNCH_EDITOR = 2, SCREEN_VIEW_EDIT = 47 };

// 1 when the program of the template (its first blank-separated word) is
// found: as given, then along PATH, then in the program's directory; a
// name without one of the extensions .BAT, .COM, .BTM, .EXE is also tried
// with each of them, in the order .BAT, .BTM, .COM, .EXE. Else 0.
int find_program(const char* command_template);

// The command for a template: the first "%s" becomes `file`, the first
// "%ld" the line number, in whichever order they stand; with only "%ld",
// " " and the file follow; with neither, " " and the file follow the
// template. "%%" stands for '%'; any other '%' is kept as it is (the
// template is never used as a format). `file` goes in as it stands: the
// caller quotes it.
std::string launch_command(const char* command_template, const std::string& file, int32_t line);

// The file name as the viewer or editor gets it: a host path (relative to
// the current directory when it lies below it, "./" in front of a name
// that begins with '-'), quoted for the command interpreter, so that it
// reaches the program as one argument whatever it holds.
std::string launch_file_argument(const char* file);

// Runs the kind's template (LAUNCH_VIEWER or LAUNCH_EDITOR) for the file
// and line. REQUIRES: set 0 open and positioned on the configuration
// record. A program that is not found gets the error box ("Can't find
// editor/viewer program.  Please check your path." and the template); a
// command that would not fit the command tail gets one too, and nothing is
// run; else the command runs through run_child with runner_settings() and
// its result goes to report_child_result. When the command interpreter ran
// but could not start the program, an error box says so with the command.
void launch_program(int kind, const char* file, int32_t line);

// Alt+F3 (viewer, kind 1) and Alt+F4 (editor, kind 2): screen 47 with the
// program's name; the file name typed there is viewed or edited, and the
// configuration record keeps it. Esc leaves everything as it was.
void view_edit_prompt(int kind);

// The message for a child result, with the alert beep and a key wait on
// the message line; left as the pending error too. 0 shows nothing.
void report_child_result(int code);
// The text report_child_result shows for `code` ("" for 0).
const char* child_result_text(int code);
