// Database errors: the result codes of db_open and of the set operations,
// their message texts, and the reporting path that ends in the error hook
// (screen/error_hook.h).
//
// Codes 1..20 name file-level conditions and have a text; codes 140 and
// above name program-level conditions and are shown by number, except
// DBE_INDEX_FULL, which users meet in ordinary use and which has a text.
// Codes 151 to 157 and 167 also set the dictionary's corrupt flag.
#pragma once
#include <cstdint>

struct IndexControl;

enum DbErrorCode {
    DBE_FILE_NOT_FOUND = 1,
    DBE_FILE_OPEN = 2,
    DBE_HEADER_READ = 3,
    DBE_FILE_ID = 4,
    DBE_FILE_VERSION = 5,
    DBE_FILE_CREATE = 6,
    DBE_HEADER_WRITE = 7,
    DBE_FILE_READ = 8,
    DBE_FILE_WRITE = 9,
    DBE_NO_MEMORY = 10,
    DBE_TYPE_UNDEFINED = 11,
    DBE_NO_DIRECTORY = 12,
    DBE_USER_RANGE = 13,
    DBE_NO_NETWORK = 14,
    DBE_SHARED_DENIED = 15,
    DBE_EXCLUSIVE_DENIED = 16,
    DBE_CORRUPT_DENIED = 17,
    DBE_CORRUPT = 18,
    DBE_RECORD_IN_USE = 19,
    DBE_RECORD_CHANGED = 20,

    DBE_SET_RANGE = 140,
    DBE_SET_NOT_OPEN = 141,
    DBE_SET_LOADED = 142,
    DBE_DICT_READ = 143,
    DBE_DEF_MEMORY = 144,
    DBE_BUFFER_MEMORY = 145,
    DBE_NO_DATABASE = 146,
    DBE_SEEK = 151,
    DBE_RECORD_READ = 152,
    DBE_RECORD_WRITE = 153,
    DBE_HEADER_READ_SHORT = 154,
    DBE_HEADER_WRITE_SHORT = 155,
    DBE_FREE_CHAIN = 156,
    DBE_RECORD_DELETED = 157,
    DBE_NUMBER_RANGE = 158,
    DBE_NO_CURRENT = 159,
    DBE_JOURNAL_EXISTS = 165,
    DBE_UNDO_FAILED = 167,
    DBE_LOCK_REFUSED = 169,
    // An index file has reached its page limit: the change that needed a
    // split was refused with every tree as before it. Not a damage.
    DBE_INDEX_FULL = 170,
    DBE_ENTRY_MISSING = 175,
};

// The text of codes 0..20 ("" for 0) and of DBE_INDEX_FULL, or null for
// any other code.
const char* db_error_text(int code);

// 1 when code is one of the codes that mark the database corrupt.
int db_error_marks_corrupt(int code);

// The one-line message for a code and a file name, in a static buffer that
// the next call overwrites: the text (or "ERROR " and the number for a code
// without one), ": ", then as much of the name as keeps the message within
// 58 characters.
const char* db_format_error(int code, const char* file_name);

// The installed error hook: ends the program with the code as exit status
// and the message as one line on standard error, written once the terminal
// is restored (platform_fatal). After DBE_INDEX_FULL, which leaves every
// file as it was before the refused change, it first closes the database as
// at a normal end, so that the next program finds the files whole.
[[noreturn]] void fatal_error(int code, const char* file_name);

// Sets the dictionary's corrupt flag (word at offset 10 := 1) when a
// database is open, and notes that this run has marked it; failures on the
// way are ignored.
void db_mark_corrupt();

// Reports damage found in set s's files: marks the database corrupt, also
// for a code the table does not mark (18 for a set left changing), then
// reports the code against the set's data file.
void report_set_damage(int code, int set_number);

// Reports code against the data file of set s: marks the dictionary corrupt
// for the marking codes, then calls the error hook with the file name
// (without directory). Returns if the hook returns.
void report_set_error(int code, int set_number);

// Reports code against an index file (its set number and work number give
// the name: work 0 is "<set>.IDX", work k is the private "ID<k-1>" file).
void report_index_error(int code, const IndexControl* ix);

// The common step: set number, private flag (user letter), extension
// number x (0 "DAT", 1 "IDX", x >= 2 "ID" and digit x - 2).
void report_file_error(int code, int set_number, int private_flag, int extension_number);
