// Text files read through DOS handles as the run time's text mode gives
// them, the line reader that refuses over-long lines, and opening a file
// with a message.
#pragma once
#include <cstdint>

enum { TEXT_FILE_BLOCK = 4096 };

// A text file read through a DOS handle, as the run time's text mode gives
// it: CR LF becomes LF and a Ctrl-Z ends the file. A reader that must keep
// every byte (a source it copies) sets `keep_ctrl_z`: a Ctrl-Z is then a
// character like any other and only the end of the data ends the file.
struct TextFile {
    int handle = -1;             // DOS handle; -1 when closed
    uint8_t block[TEXT_FILE_BLOCK] = {};
    int pos = 0;                 // next unread byte in `block`
    int fill = 0;                // bytes held in `block`
    bool at_end = false;
    bool keep_ctrl_z = false;    // a Ctrl-Z is read as a character
    bool read_failed = false;    // a read of the handle failed: no end of file
    bool line_crlf = false;      // the last line read ended in CR LF
    int line_length = 0;         // bytes of the last line read (zero bytes in it count)
};

// Opens `name` for reading into `f`: 1, or 0 with the DOS error left.
int text_file_open(TextFile* f, const char* name);
void text_file_close(TextFile* f);

// Reads one line into `buffer` (`size` bytes, size >= 3): at most size - 1
// characters up to and including a '\n', zero bytes after them. Returns
// `buffer` (the newline kept when the line had one), or null at the end of
// the file and after a failed read: `file->read_failed` then tells that
// the file did not end there (the line under way is not returned). A line
// of more than size - 2 characters before its newline is fatal: "Can't
// process line with more than %d characters." with `size`, the start of
// the line as detail, the error box, exit code 1. `file->line_crlf` tells
// afterwards whether the line ended in CR LF, `file->line_length` how many
// bytes it has (a zero byte of the file is one of them).
char* read_line(char* buffer, int size, TextFile* file);

// Whether the first line end in the next block of the file (read in when
// none is held) is CR LF; false when that block holds no line end.
bool text_file_crlf_ahead(TextFile* f);

// Opens `name` for reading into `f`; on failure shows "Can't open %s" with
// the name in the error box and returns 0 (the program goes on).
int open_with_message(TextFile* f, const char* name);
