// The memory file: where the swapped memory goes on disk, chosen from the
// path list of run_child.
//
// The list (at most 255 characters) is read entry by entry; entries are
// separated by ';', carriage returns and line feeds are skipped. An entry
// may start with a drive and ':' (else the current drive); a path that
// does not start with '\' (or '/') is put behind the drive's current
// directory. Then:
// - a path of more than 64 characters ends the search: result 15;
// - an invalid drive moves to the next entry, or gives 11 as the last;
// - the root or an existing directory: a new file with a generated name;
//   an existing file: that file; a name that does not exist in an existing
//   directory: a new file of that name; anything else (an entry ending in
//   '\' that is no directory, a missing directory) is unusable: the next
//   entry is tried, or 15 when none is left;
// - fewer free paragraphs on the drive than needed: the next entry, or 10;
// - an existing file without the overwrite option: the next entry, or 16;
// - the file is created; when that fails for a file named in the list, the
//   next entry is tried (15 when none is left); for a generated name the
//   DOS error is the result.
// Generated names are eight hexadecimal digits from the time of day
// (seconds and hundredths, then hours and minutes), without extension.
#pragma once
#include <cstdint>
#include <string>

struct MemoryFile {
    std::string name;      // drive, path and name in DOS form
    int handle = -1;       // open for writing; -1 when closed
};

// 0 with *out created and open, or a result code (10, 11, 15, 16, a DOS
// error code).
int memory_file_create(const char* path_list, uint32_t paragraphs, bool overwrite, MemoryFile* out);

// "Please insert the disk with the memory file in drive X:" for the file's
// drive.
std::string memory_file_prompt(const MemoryFile& file);
