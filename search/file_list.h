// Input files of the scanners: file arguments with wildcards, "@" list
// files, opening a source with the default extension ".C" or along INCLUDE,
// and the queue of included files.
//
// A file argument is walked with a FileArgIter, which yields the names to
// scan one at a time, in order: the argument itself; for a wildcard
// argument every matching ordinary file of its directory, in directory
// order, named with the full directory; for "@LIST" every entry of the list
// file, each expanded the same way. An entry of a list file is looked for in
// the list file's directory first, then as written. The scanner opens each
// name with open_source.
#pragma once
#include <cstddef>
#include <string>

#include "platform/dos_path.h"
#include "platform/dos_search.h"
#include "search/line_reader.h"
#include "search/search_result.h"
#include "search/source_reader.h"
#include "shell/suite_layout.h"

enum {
    FILE_ARG_SIZE = 512,          // a file argument or list entry with its directory
    FILE_LIST_LINE_SIZE = 80,     // line size of a list file: 78 characters and the line end
    SOURCE_NAME_MAX = HIT_FILE_NAME_SIZE,  // file name as opened: the hit record's field
    SOURCE_DIR_MAX = HIT_DIRECTORY_SIZE,   // file directory with its '\': the record's field
    INCLUDE_NAME_SIZE = TOKEN_SIZE,
};

struct FileArgIter {
    // The "@" list file, when the argument was one.
    bool list = false;
    int list_handle = -1;
    LineReader list_in;
    char list_dir[PATH_DIR_MAX + 1] = {};  // its directory (path_split), "" when none
    // The argument being expanded.
    bool pending = false;          // `arg` is still to be yielded or expanded
    bool wild = false;             // a wildcard search is running
    char arg[FILE_ARG_SIZE] = {};
    char dir[FILE_ARG_SIZE] = {};  // directory of the wildcard, without its '\'
    DosFindData dta{};
    bool matched = false;          // the last name yielded is the match `dta` holds
};

// Starts walking one file argument; an argument beginning with "@" names a
// list file. SEARCH_OK, SEARCH_CANT_OPEN_LIST (text: the list file name) or
// SEARCH_PATH_TOO_LONG for an argument of FILE_ARG_SIZE characters or more.
int file_arg_begin(FileArgIter* it, const char* argument, SearchStatus* status);
// The next name to scan into `name` (`size` bytes). Returns 1 with a name,
// 0 when the argument is done, -1 on a list file error (SEARCH_LINE_TOO_LONG
// with number 80, SEARCH_READ_ERROR) or for a name found by a wildcard that
// does not fit `size` with its directory (SEARCH_PATH_TOO_LONG): a name is
// never cut.
int file_arg_next(FileArgIter* it, char* name, size_t size, SearchStatus* status);
// Closes the list file, if any. Safe to call twice.
void file_arg_end(FileArgIter* it);
// The search record of the last name yielded when a wildcard found it, for
// open_source; nullptr for a name given or listed.
const DosFindData* file_arg_found(const FileArgIter* it);

// The full directory formed for the last source opened: the files of one
// directory come one after the other, and the full form costs two changes
// of directory. Valid for the same directory part of the name and the same
// current directory of its drive.
struct SourceDirMemo {
    std::string part;    // the name's directory part
    std::string cwd;     // drive number and current directory then
    std::string result;  // the full directory; empty: nothing kept
};

// A source file opened for scanning. One SourceFile serves the files of a
// scan one after the other: `last_dir` is kept from one open to the next.
struct SourceFile {
    int handle = -1;                        // DOS handle, -1 when closed
    char name[SOURCE_NAME_MAX + 1] = {};    // as opened, in DOS names (dos_name_path)
    char directory[SOURCE_DIR_MAX + 1] = {};  // full directory, ending in '\'
    bool empty = false;                     // the file had no line (it is closed)
    SourceDirMemo last_dir;
};

// Finds and opens one source: with `include` along INCLUDE (the name as
// written, each INCLUDE directory, the program's directory), else the name
// itself; then the path as it stands, else with ".C" appended. Attaches `r`
// to it and reads its first line (unprepared). An empty file is closed and
// reported with f->empty. Fails with SEARCH_CANT_FIND_INPUT (an empty
// name), SEARCH_CANT_OPEN_INPUT (text: the path tried, without ".C"),
// SEARCH_PATH_TOO_LONG (the path is longer than SOURCE_NAME_MAX, or the
// directory of the file with its '\' longer than SOURCE_DIR_MAX; text: that
// path or directory), SEARCH_LINE_TOO_LONG, SEARCH_READ_ERROR; the file is
// then closed.
//
// `found`, when given, is the search record whose match `name` is
// (file_arg_found): the file is opened as the search found it
// (dos_open_found), which asks the host nothing more, and `name` still
// names it everywhere.
//
// `ahead`, when given, is for a file that read-ahead workers may have
// scanned (search/scan_ahead.h). Its `open_as`, when set, is the same file
// under its exact path (a wildcard match, taken when the name was hinted),
// opened in place of `name` as `found` would be. It takes what a worker
// made of the file (dos_take_digest); when there is such a digest the
// first line is left unread (the caller reads it with source_read_first
// when it does not use the digest) and the file is never taken for empty.
struct SourceAhead {
    const char* open_as = nullptr;
    void* digest = nullptr;
    const void* context = nullptr;
};
int open_source(bool include, const char* name, SourceReader* r, SourceFile* f, SearchStatus* status,
                const DosFindData* found = nullptr, SourceAhead* ahead = nullptr);
// The end of open_source for a file it opened: attaches `r` and reads the
// first line, with the same results.
int source_read_first(SourceReader* r, SourceFile* f, SearchStatus* status);
void source_close(SourceFile* f);

// The file names of include lines, each once (exact comparison), in the
// order first seen. Names are kept whole (at most TOKEN_MAX characters).
struct IncludeQueue {
    char names[SEARCH_MAX_INCLUDES][INCLUDE_NAME_SIZE] = {};
    int count = 0;
};
// SEARCH_OK (also when the name is queued already) or
// SEARCH_TOO_MANY_INCLUDES (number 300) for a 301st distinct name.
int queue_include(IncludeQueue* q, const char* name, SearchStatus* status);
