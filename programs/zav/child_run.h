// srcfind's argument vector for a search job, and what zav reads from the
// logs a module run leaves (module_run.h).
#pragma once
#include <string>
#include <vector>

// The jobs of srcfind that zav runs (search/ describes each job of srcfind
// by its SearchJobKind).
enum class SrcfindJob { identifiers, texts, replace_search };

// The job marker of a search job.
const char* zav_job_marker(SrcfindJob kind);

// The argument vector of srcfind for a search job: the program path, the
// suite marker, the job marker, the options as one "-LETTERS" argument
// (none when there are none), "--" so that no later argument is taken for
// options, the identifier or text list as one argument (an "@" list file
// in DOS form), and the file arguments in DOS form (zav_dos_argument).
std::vector<std::string> zav_child_argv(const std::string& srcfind_path, SrcfindJob kind,
                                        const std::string& options, const std::string& list,
                                        const std::vector<std::string>& files);

// Takes the scratch directory of the commands of `data_dir` in TMPDIR
// (else /tmp), rid of the files a command that was killed left there, for
// zav_scratch_file; zav's files and the directory (when no other command's
// are left in it) are removed when zav ends.
void zav_scratch_init(const std::string& data_dir);

// A fresh scratch file of the run ("zav-WHAT-PID-XXXXXX" in the scratch
// directory of zav_scratch_init, or "zav-WHAT-XXXXXX" in TMPDIR, else
// /tmp, when there is none), "" when none can be made.
std::string zav_scratch_file(const char* what);

// The snapshots of a headless screen log, each as its 25 rows without the
// frame and shadow characters, trimmed; those from byte `from` on.
std::vector<std::vector<std::string>> zav_screen_snapshots(const std::string& screen_log, long from = 0);

// A text as zav shows it on a terminal or among its messages: tabs as
// blanks, other control characters in caret form (ESC as ^[), so that the
// bytes of a source line never act on the terminal.
std::string zav_visible(const std::string& text);

// A fact a module handed over in its message log (platform/message_log.h).
struct ModuleFact {
    int code = 0;           // ModuleFactCode
    long number = 0;
    std::string text;
    size_t message = 0;     // the messages before it: it comes with messages[message], when there is one
};

// The messages and the facts of a module's message log. The messages as
// zav shows them: one per line, zav_visible, without "Press any key"
// prompts, empty lines dropped. A line that is no whole fact is passed
// over.
void zav_module_log(const std::string& message_log, std::vector<std::string>* messages,
                    std::vector<ModuleFact>* facts);

// The messages alone (zav_module_log).
std::vector<std::string> zav_child_messages(const std::string& message_log);

// A module names a file argument as it opened it: in DOS form through the
// drive map when zav handed it over so (a host path, a path above the
// working directory). In `messages`, such a name in brackets becomes the
// argument as the user gave it in `args` ("@" lists likewise), and any
// other existing file named in DOS form in brackets its host path.
void zav_name_arguments_as_given(std::vector<std::string>* messages, const std::vector<std::string>& args);
