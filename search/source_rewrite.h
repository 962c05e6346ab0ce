// The pieces of the source rewrite: the replacement at the recorded
// columns of a hit line, and a source copied line by line into the
// temporary file with its line ends as they stand. Backup names are in
// shell/backup_names.h.
#pragma once
#include <cstdint>
#include <string>

enum { REWRITE_COLUMNS = 10, REWRITE_LINE_SIZE = 255 };

// Replaces at each column of `columns` in list order (1-based; the list
// ends at the first 0 or after 10): the position is column + shift - 1;
// as many characters as `old_length` are removed there (fewer at the end
// of the line), `replacement` is inserted there (at the end when the line
// is shorter), and the shift grows by the length difference. The removed
// characters are not compared with the old text. The line may grow to any
// length.
void replace_columns(std::string* line, const uint16_t* columns, size_t old_length, const std::string& replacement);

// A source read line by line through a DOS handle and the temporary file
// written through another. Lines keep their ends ("\n", "\r\n", or none on
// the last line) and every other byte; the temporary file's writes are
// gathered into blocks.
struct SourceCopy {
    int source = -1;
    int temp = -1;
    int32_t next_line = 1;       // the number of the next line to be read
    std::string block;           // source bytes read and not yet taken
    size_t pos = 0;
    bool at_end = false;
    std::string out;             // bytes for the temporary file not yet written
    bool write_failed = false;
};

// Reads the next line: 1 with its text (without its end) in *text and its
// end in *end; 0 at the end of the file; -1 when the source cannot be
// read. A line of more than 253 characters before its end is refused: -2
// with its first 254 characters in *text (the caller reports it).
int copy_read_line(SourceCopy* c, std::string* text, std::string* end);
// Queues bytes for the temporary file; false once a write has failed.
bool copy_write(SourceCopy* c, const std::string& bytes);
// Writes what is queued; false when a write failed (or had failed).
bool copy_flush(SourceCopy* c);
