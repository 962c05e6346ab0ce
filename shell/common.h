// Common services of the modules: the two-line error box, the line reader
// that refuses over-long lines, opening a file with a message, saving the
// value areas around a nested screen, the search for a file along a path
// variable, and the wildcard test.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    ERROR_LINE1_SIZE = 336,
    ERROR_LINE2_SIZE = 256,
    ERROR_BOX_WIDTH = 67,        // columns each line is cut to and centred in
    SCREEN_ERROR_BOX = 4,        // shows value areas 14 and 15
    AREA_ERROR_LINE1 = 14,
    AREA_ERROR_LINE2 = 15,
    TEXT_FILE_BLOCK = 4096,
    ENV_ENTRY_MAX = 66,          // characters kept of one path-list entry
    EXIT_JOB_ERROR = 1,
};

// The two error lines: the message and its detail. Callers fill them, then
// call error_box; both are empty again afterwards.
extern char error_line1[ERROR_LINE1_SIZE];
extern char error_line2[ERROR_LINE2_SIZE];

// Sets error line 1 from a format (cut to its size) and line 2 from
// `detail` (null: empty).
void error_set(const char* detail, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Shows both lines, each cut to 67 characters and centred, in screen 4
// (value areas 14 and 15) with the alert beep, waits for any key, closes
// and unloads the screen, and empties both lines. The value areas are put
// back as they were.
void error_box();

// error_box, then ends the program with exit code 1.
[[noreturn]] void error_box_exit();

// A text file read through a DOS handle, as the run time's text mode gives
// it: CR LF becomes LF and a Ctrl-Z ends the file.
struct TextFile {
    int handle = -1;             // DOS handle; -1 when closed
    uint8_t block[TEXT_FILE_BLOCK] = {};
    int pos = 0;                 // next unread byte in `block`
    int fill = 0;                // bytes held in `block`
    bool at_end = false;
};

// Opens `name` for reading into `f`: 1, or 0 with the DOS error left.
int text_file_open(TextFile* f, const char* name);
void text_file_close(TextFile* f);

// Reads one line into `buffer` (`size` bytes, size >= 3): at most size - 1
// characters up to and including a '\n', zero bytes after them. Returns
// `buffer` (the newline kept when the line had one), or null at the end of
// the file. A line of more than size - 2 characters before its newline is
// fatal: "Can't process line with more than %d characters." with `size`,
// the start of the line as detail, the error box, exit code 1.
char* read_line(char* buffer, int size, TextFile* file);

// Opens `name` for reading into `f`; on failure shows "Can't open %s" with
// the name in the error box and returns 0 (the program goes on).
int open_with_message(TextFile* f, const char* name);

// One saved copy of the 16 value-area base pointers (a second save
// overwrites the first; element sizes are not saved).
void save_value_areas();
void restore_value_areas();

// Looks for the file `name`: as given, then in each entry of the
// environment variable `variable` (';'-separated, upper-cased, cut to 66
// characters, a '\' appended unless there is one; empty entries skipped),
// then in the running program's directory. A try succeeds when a find
// first with attribute 0 finds it. Returns 1 with the tried path in
// `result` (`size` bytes), else 0 with the last candidate tried there (""
// for an empty name). Candidates that do not fit `size` are not tried.
int search_env_path(char* result, size_t size, const char* name, const char* variable);

// 1 when the text holds '*', '?' or '\', else 0.
int has_wildcard_or_dir(const char* text);
