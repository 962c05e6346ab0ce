// The child runner: runs a command through the command interpreter that
// COMSPEC names ("/c" and the command), with the module swapped out of the
// DOS memory to EMS or to a memory file on disk while the child runs, and
// returns as if nothing had happened.
//
// Options and the environment pointer stay set from one run to the next;
// the environment size, the vector flags' runtime bits, the swap plan and
// the child's exit code are computed afresh by every run.
#pragma once
#include <cstdint>

// Result codes of run_child. DOS error codes of a failed EXEC or of a
// failed creation of the memory file (2, 3, 4, 5, ...) are results too.
enum RunnerResult {
    RUNNER_OK = 0,                 // the child ran
    RUNNER_NO_INTERPRETER = 6,     // the command interpreter file does not exist
    RUNNER_CHAIN_BROKEN = 7,       // a memory block header is neither 'M' nor 'Z'
    RUNNER_NO_ROOM = 10,           // no drive of the path list has room for the memory file
    RUNNER_BAD_LAST_DRIVE = 11,    // the last entry of the path list names an invalid drive
    RUNNER_WRITE_FAILED = 12,      // writing the memory file failed
    RUNNER_UNSAFE_VECTOR = 13,     // a vector that must not be replaced points into swapped memory
    RUNNER_TOO_MANY_HANDLES = 14,  // the program's handle count is above 255
    RUNNER_NO_PATH = 15,           // no entry of the path list is usable
    RUNNER_TEMP_EXISTS = 16,       // the entry names an existing file and overwriting is off
    RUNNER_VECTOR_CHANGED = 17,    // a vector with flag 08h was changed by the child (wins over an EXEC error)
    RUNNER_TOO_MANY_BLOCKS = 18,   // more than 80 memory control blocks
    RUNNER_NO_MEMORY = 19,         // EXEC failed for lack of memory (DOS error 8)
};

// The fatal results: the module's memory could not be read back, so there
// is no caller to return to; the program ends with the code.
enum { RUNNER_FATAL_FILE_GONE = 2, RUNNER_FATAL_EMS = 9 };

// The child's exit code when no external program ran.
constexpr uint16_t RUNNER_NO_EXIT_CODE = 0xFFFF;

// Flag bits of a vector (runner_set_vector_flags takes those below 40h).
enum RunnerVectorFlag {
    VEC_REPLACE_IF_SWAPPED = 0x01,  // handler in swapped memory: replace it for the run
    VEC_REFUSE_IF_SWAPPED = 0x02,   // handler in swapped memory: refuse the run (13)
    VEC_ALWAYS_REPLACE = 0x04,
    VEC_CHECK_CHANGED = 0x08,       // after the child: report a change (17)
    VEC_RESTORE = 0x10,             // after the child: put the saved value back
    VEC_KEEPER_ONLY = 0x20,         // only the resident keeper's handler may stand in
    VEC_KEEPER_HOLDS = 0x40,        // runtime: the keeper's handler stands in
    VEC_REPLACED = 0x80,            // runtime: the runner replaced the vector
    VEC_CHANGED = 0x100,            // runtime: the child changed it (with 08h)
};

// Runs `command` through the command interpreter. `path_list` names where
// the memory file may go (entries separated by ';', for example
// "C:\TMP;."); `kilobytes` is how much memory to free (0: as much as
// possible); an empty or null command starts an interactive interpreter.
// Returns a result code above; the fatal results 2 and 9 do not return.
// A SIGINT, SIGTERM or SIGHUP that reached the program while the child ran
// was passed on to the child and is raised again once everything is back,
// so that the program's own handling of it follows.
// The terminal: a command that may use it (a host program, the interactive
// interpreter, CLS) gets it for its run, the screen drawn again after; an
// internal command with its output redirected ("COPY A B > NUL") runs
// without it: the screen stays as it is, and whatever the interpreter
// writes, a failure's message above all, is kept for runner_child_output.
int run_child(const char* path_list, uint16_t kilobytes, const char* command);

// The child gets exactly these strings as its environment (a null-ended
// array; the strings are read at each run, so they must stay valid); null:
// the program's own environment as it stands.
void runner_set_env(const char* const* env);
// Whether EMS is tried before the disk: 1 yes, 0 no (any other value is 1).
void runner_use_ems(int flag);
// The flag as last given (1 until set).
int runner_ems_flag();
// Replaces the flag word of `vector` (0..255) with `flags` (below 40h);
// other values are ignored.
void runner_set_vector_flags(int vector, int flags);
// The flag word of a vector as it stands (runtime bits included); 0 for a
// vector outside 0..255.
int runner_vector_flags(int vector);
// Whether the resident keeper is asked for handlers (default 1).
void runner_use_keeper(int flag);
// Whether an existing file named in the path list may be overwritten (0).
void runner_overwrite_temp(int flag);
// Whether the current drive and directory are restored after the child (0).
void runner_restore_dir(int flag);
// Whether page, cursor and screen are saved before and restored after (0).
void runner_save_screen(int flag);
// The lowest vector whose changed bit (100h) is set, clearing the bit;
// 0xFFFF when none.
uint16_t runner_next_changed_vector();
// The exit code of the program that the command interpreter ran in the
// last run: 0..255, or RUNNER_NO_EXIT_CODE when no external program ran
// (an internal command such as COPY).
uint16_t runner_exit_code();
// The command interpreter's own return code in the last run (its exit
// status; 0 when the internal command succeeded), or RUNNER_NO_EXIT_CODE
// when no child ran. The DOS runner drops this code; it is kept here so
// that a caller can tell a failed internal command from one that worked.
uint16_t runner_shell_code();
// What the interpreter wrote in the last run when it ran without the
// terminal (standard output and error), as one line for a message: its
// lines joined with "; ", line ends and blanks at either end dropped; ""
// when it wrote nothing or had the terminal. Valid until the next run.
const char* runner_child_output();
// The SIGINT, SIGTERM or SIGHUP that reached the program during the last
// run and was passed on to the child (and raised again here afterwards);
// 0 none. A child ended by it did not fail: it was interrupted.
int runner_passed_signal();
