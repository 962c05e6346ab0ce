// Database errors met by zav itself (not by a module): the message on
// standard error with the "zav: " prefix, and status 1.
#pragma once
#include <string>

// Installs zav's error hook in place of the one db_open installed.
void zav_db_errors_install();
// Puts the default hook back (after the database is closed).
void zav_db_errors_remove();

// While caught, an error reported by the database is kept and the hook
// returns (the operation then fails), instead of ending zav. Returns the
// code of the first error caught since the last call (0 none) and its
// message in *message.
void zav_db_errors_catch(bool catching);
int zav_db_errors_caught(std::string* message);

// The message for a database code and file as zav shows it: the
// database's text, and for the codes that a user meets in real use what
// the state means and what to do.
std::string zav_db_error_text(int code, const char* file);

// What to do about a full index file of set 3, in words, for a search
// that began with `kept` earlier searches in the set (-1 unknown).
std::string zav_index_full_advice(int kept);
