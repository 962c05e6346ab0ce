// Reading one source as srcfind reads it, with the modules' own reader:
// to learn where and why srcfind stops in it, and the names of its include
// lines. The reading is srcfind's: text lines of at most 254 characters
// (CR LF as LF, a Ctrl-Z ends the file), and, word by word, comments and
// literals passed over and each "#include" followed by its name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum ReplayOutcome {
    REPLAY_WHOLE = 0,         // read to its end
    REPLAY_EMPTY = 1,         // no line at all: srcfind passes over it uncounted
    REPLAY_LINE_TOO_LONG = 2, // a line longer than srcfind's line
    REPLAY_BAD_INCLUDE = 3,   // an include line whose name is in neither <> nor ""
    REPLAY_CANT_OPEN = 4,     // the file cannot be opened
    REPLAY_READ_ERROR = 5,    // a read failed
};

struct SourceReplay {
    int outcome = REPLAY_WHOLE;
    uint32_t stop_line = 0;   // the line srcfind stops at (0 when it does not stop)
    uint32_t lines = 0;       // the lines srcfind counts for the file (the line of a
                              // refused include counted, a line too long not)
    std::vector<std::string> includes;   // with `words`: include names in order
};

// Reads the file `dos_path`: with `words` word by word (`qualified`: '-',
// '.' and '>' are word characters, as in a search for qualified
// identifiers), else line by line as the text search does.
void zav_replay_source(const std::string& dos_path, bool words, bool qualified, SourceReplay* out);
