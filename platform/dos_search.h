// DOS directory search (find first / find next) and the wildcard matcher.
#pragma once
#include <cstdint>
#include <string>
#include <sys/stat.h>

// The caller's search record, laid out as the DOS disk transfer area, with
// a name field that also holds the long names of the host:
// OFFSET SIZE MEANING
//   0     21  reserved: the search state (opaque to the caller)
//  21      1  attribute of the found name
//  22      2  time (packed)
//  24      2  date (packed)
//  26      4  size in bytes
//  30    256  name, upper case, zero-terminated ("NAME.EXT", or a long
//             name such as "BLOCK_VALIDITY.C")
enum { DOS_FIND_NAME_SIZE = 256 };
#pragma pack(push, 1)
struct DosFindData {
    uint8_t reserved[21];
    uint8_t attr;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[DOS_FIND_NAME_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(DosFindData) == 30 + DOS_FIND_NAME_SIZE);
// The record is packed: `size` is not aligned, so copy fields out
// (uint32_t{dta.size}) rather than binding references or pointers to them.

// 0 when a name was found, else -1 with dos_error() 3 (directory missing),
// 15 (unmapped drive) or 18 (nothing, or nothing more, found).
//
// Each entry is found under its DOS name (platform/dos_names.h): the host
// name in capitals, or its alias where a DOS path cannot carry the name
// (a control character, one of \ / : * ? " < > |, a trailing '.', a device
// name such as NUL) or where another name alike but for case comes first
// in byte order. A wildcard matches the host name in capitals or the DOS
// name; a pattern without wildcards finds the entry that path resolution
// takes for it, under its DOS name (a device name finds nothing). Results
// come in byte order of the DOS names. Attribute 0 finds ordinary,
// read-only and archive files; 02h adds hidden ones (a leading '.'), 10h
// directories; 08h finds only the drive's volume label, with a '.' after
// its eighth character. "." and ".." and host objects other than files and
// directories are never found. The search state lives in the reserved
// bytes and names a snapshot taken by find first; a bounded number of
// searches can be open at once (the least recently used is dropped), and
// find next on a dropped, finished or garbage record ends with 18.
int dos_find_first(const char* pattern, int attr, DosFindData* dta);
int dos_find_next(DosFindData* dta);

// As dos_find_first, for a caller that opens each file found for reading
// as soon as it is returned (dos_open_found): every regular file that this
// search returns is opened, its status taken from the descriptor, and the
// descriptor kept with the search for dos_open_found of this record, so
// that the host looks each name up once, not twice. The descriptor of an
// entry is closed when the search moves on or ends without taking it, and
// when another search for reading opens one: at most one is held. A file
// that cannot be opened so is looked at as dos_find_first does.
int dos_find_first_to_read(const char* pattern, int attr, DosFindData* dta);

// The name that the last find first or find next gave `dta` as a full DOS
// path in the host's own case of each component ("D:\work\src\Main.c" for
// a found "MAIN.C" searched as "D:\WORK\SRC\*.C"; a file named as the null
// device ends in its alias): the same object as the
// directory of the search and the name found, which this path opens as it
// is written, without a look through each directory. false for a record
// that holds no live search, after the search has ended, and for a volume
// label.
bool dos_find_exact_path(const DosFindData* dta, std::string* path);

// DOS wildcard match of a name against a pattern, case-insensitive: name
// and extension (split at the last '.') matched separately, '*' any run in
// its part, '?' one character; a pattern without '.' matches only names
// without extension; "*.*" matches every name.
bool dos_wildcard_match(const char* pattern, const char* name);

// For dos_open_found: the descriptor that a search for reading opened for
// the entry it returned last into `dta`, with its status into *st; the
// caller owns it from here on. -1 when there is none (a plain search, an
// entry that did not open, one taken already, a search that has ended).
int dos_find_take_descriptor(const DosFindData* dta, struct stat* st);
