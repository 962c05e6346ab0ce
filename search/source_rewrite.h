// The pieces of the source rewrite: the replacement at the recorded
// columns of a hit line, the backup name, and a source copied line by line
// into the temporary file with its line ends as they stand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum { REWRITE_COLUMNS = 10, REWRITE_LINE_SIZE = 255 };

// Replaces at each column of `columns` in list order (1-based; the list
// ends at the first 0 or after 10): the position is column + shift - 1;
// as many characters as `old_length` are removed there (fewer at the end
// of the line), `replacement` is inserted there (at the end when the line
// is shorter), and the shift grows by the length difference. The removed
// characters are not compared with the old text. The line may grow to any
// length.
void replace_columns(std::string* line, const uint16_t* columns, size_t old_length, const std::string& replacement);

// The backup name of a source path: the extension (the text after the last
// '.', when that '.' comes after the last '\' or '/') replaced by
// `extension`, or `extension` appended after a '.' when there is none.
std::string backup_name(const std::string& path, const std::string& extension);

// Which file a source path names, as a text equal for every name of the
// file: its full DOS form ("C:\DIR\NAME.EXT", upper case) when its
// directory exists, else the path in upper case.
std::string source_identity(const std::string& path);

// The backups of the sources of one run, one per source, in the order of
// `sources` (one path per file: other names of a file are the caller's to
// merge). Each is backup_name(source, extension), unless another source's
// backup would be the same file (a.c and a.h, whose backups would both be
// A.BAK): each of those keeps its original under its whole name with "."
// and the extension appended (A.C.BAK, A.H.BAK), so that no backup of the
// run overwrites another. A source whose backup would still be another's
// gets "": it has no backup of its own and is to be left unchanged.
std::vector<std::string> run_backup_names(const std::vector<std::string>& sources, const std::string& extension);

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
// (the caller reports it).
int copy_read_line(SourceCopy* c, std::string* text, std::string* end);
// Queues bytes for the temporary file; false once a write has failed.
bool copy_write(SourceCopy* c, const std::string& bytes);
// Writes what is queued; false when a write failed (or had failed).
bool copy_flush(SourceCopy* c);
