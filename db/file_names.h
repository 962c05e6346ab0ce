// Names of a database's files.
//
// Base: the database name (at most 5 characters), then
//   set 0..49 and 99:  two decimal digits (00..49, 99), and for a private
//                      set the user letter (code 64 + user number);
//   set 50..63:        "S" and the character of code set + 15 (SA..SN),
//                      never a user letter;
// then "." and the extension: "DAT" (extension number 0), "IDX" (1), and
// "ID" with the digit x - 2 for a work index file (x = work number + 1).
#pragma once
#include <cstddef>

enum { DB_EXT_DATA = 0, DB_EXT_INDEX = 1 };
// The longest name without directory: 5 + 3 + 1 + 3 characters.
enum { DB_FILE_NAME_MAX = 12 };
// With the directory (66) and a separator.
enum { DB_PATH_MAX = 80 };

// Writes the name without directory into out[0 .. cap). user_letter is used
// only for private sets below 50 and 99. Returns 1, or 0 if it does not fit
// or the set number is not nameable (64..98, 100 and above).
int db_file_name(char* out, size_t cap, const char* db_name, int set_number, int private_flag,
                 char user_letter, int extension_number);

// Prefixes directory: adds "\" between directory and name unless the
// directory is empty or ends in ':', '\' or '/'. Returns 1, or 0 if it does
// not fit.
int db_join_path(char* out, size_t cap, const char* directory, const char* name);

// The full path of a file of set s of the current database (user letter
// from its user number). Returns 1, or 0 without a database or on overflow.
int db_set_file_path(char* out, size_t cap, int set_number, int private_flag, int extension_number);
