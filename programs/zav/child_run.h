// Running srcfind as a child process for one search job.
#pragma once
#include <string>
#include <vector>

// The jobs of srcfind that zav runs.
enum class SearchJobKind { identifiers, texts, replace_search };

// The job marker of a search job.
const char* zav_job_marker(SearchJobKind kind);

// The argument vector of srcfind for a search job: the program path, the
// suite marker, the job marker, the options as one "-LETTERS" argument
// (none when there are none), "--" so that no later argument is taken for
// options, the identifier or text list as one argument (an "@" list file
// in DOS form), and the file arguments in DOS form (zav_dos_argument).
std::vector<std::string> zav_child_argv(const std::string& srcfind_path, SearchJobKind kind,
                                        const std::string& options, const std::string& list,
                                        const std::vector<std::string>& files);

// How the child's console is set up, and where its messages go.
struct ChildConsole {
    bool headless = true;
    std::string screen_log;    // our own screen log ("" when the user set one)
    std::string message_log;   // the child's message log (ZAV_MESSAGE_LOG)
    std::string exit_note;     // where it tells its end (ZAV_EXIT_NOTE, module_end.h); "" none
};

// Whether the child runs headless: as the platform's console rule says,
// and always when our standard output is not a terminal of at least 80x25
// (the hits are printed there afterwards). false with a message for a bad
// ZAV_CONSOLE.
bool zav_child_headless(bool* headless, std::string* message);

// The environment of the child: ours (the drive map zav set included), with
// DBPATH led by `dos_data_dir`, COMSPEC naming zavsh when unset, the
// message log and the exit note, and, when the child runs headless, the
// headless console with a key script that answers message boxes with
// Enter (unless the user gave one) and our own screen log (unless the
// user set one).
std::vector<std::string> zav_child_env(const std::string& dos_data_dir, const std::string& suite_dir,
                                       const ChildConsole& console);

// Replaces or adds NAME=VALUE in an environment of zav_child_env.
void zav_env_set(std::vector<std::string>* env, const std::string& name, const std::string& value);

// A fresh scratch file of the run ("zav-WHAT-XXXXXX" in TMPDIR, else /tmp),
// "" when none can be made.
std::string zav_scratch_file(const char* what);

// The snapshots of a headless screen log, each as its 25 rows without the
// frame and shadow characters, trimmed; those from byte `from` on.
std::vector<std::vector<std::string>> zav_screen_snapshots(const std::string& screen_log, long from = 0);

// How a child run ended.
struct ChildEnd {
    int status = -1;      // exit status; 128 + signal number when a signal ended it
    int passed_on = 0;    // a signal of ours passed on to the child while it ran
    int signal = 0;       // the signal that ended the child; 0 when it exited
};

// "PROGRAM was ended by signal N (NAME)" for a child that a signal ended,
// "" otherwise.
std::string zav_child_signal_text(const ChildEnd& end, const char* program);

// Starts the program argv[0] with the arguments and environment (no shell
// involved) through the runner and waits for it; SIGINT, SIGTERM and
// SIGHUP that reach zav meanwhile are passed on to it (end->passed_on). A
// headless child leaves the terminal to zav, so that Ctrl-C reaches it
// once, through zav. The child inherits the lock of the data directory
// (zav_lock_fd), which stays held while it runs even when zav is killed.
// Returns 0 with *end filled, or 1 with a message when it cannot start.
int zav_spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool headless,
              ChildEnd* end, std::string* message);

// A text as zav shows it on a terminal or among its messages: tabs as
// blanks, other control characters in caret form (ESC as ^[), so that the
// bytes of a source line never act on the terminal.
std::string zav_visible(const std::string& text);

// The messages of the child's message log as zav shows them: one per line,
// zav_visible, without "Press any key" prompts, empty lines dropped.
std::vector<std::string> zav_child_messages(const std::string& message_log);

// A module names a file argument as it opened it: in DOS form through the
// drive map when zav handed it over so (a host path, a path above the
// working directory). In `messages`, such a name in brackets becomes the
// argument as the user gave it in `args` ("@" lists likewise), and any
// other existing file named in DOS form in brackets its host path.
void zav_name_arguments_as_given(std::vector<std::string>* messages, const std::vector<std::string>& args);

// Where the progress screen stood in the last snapshot of a headless
// screen log that shows it: the file ("Scanning NAME (#N)" or "Searching
// NAME (#N)" gives NAME and N; a text cut at the screen's width gives the
// start of NAME and no N) and the lines counter. Empty name when no
// snapshot shows it. Only the snapshots from byte `from` of the log on are
// looked at (a log the user keeps holds earlier runs' too).
struct ChildProgress {
    std::string name;
    std::string ordinal;
    std::string lines;
    bool cut = false;   // the name is the start of the file's name only
};
ChildProgress zav_child_progress(const std::string& screen_log, long from = 0);
