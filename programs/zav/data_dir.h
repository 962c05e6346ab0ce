// The user's data directory, which holds the suite database, and the suite
// directory, which holds the programs and the suite's data files.
#pragma once
#include <string>

// The file of the data directory that says a documentation run did not
// end by itself (a module may have been replaced without its stored lines
// moved): zav document refuses to run until a new analysis or zav init.
extern const char kDocumentMarker[];

// The host directory of the running zav (and so of srcfind, ZAV.DB and
// ZAV.SCN), ending in '/'; "" when /proc/self/exe cannot be read.
std::string zav_suite_dir();

// The data directory: ZAV_DATA, else $XDG_DATA_HOME/zav, else
// $HOME/.local/share/zav, as an absolute host path without a trailing
// '/'. Returns 0, or 1 with a message when none can be formed.
int zav_data_dir(std::string* dir, std::string* message);

// The DOS form of a host directory through the drive map. Returns 0, or 1
// with a message when no drive maps it, it holds a ';' (DBPATH splits
// there) or it does not fit a database directory (66 characters).
int zav_dos_dir(const std::string& host_dir, std::string* dos_dir, std::string* message);

// Why the data directory cannot take the database's writes, with what
// fixes it: the directory is read-only, or a file of the database in it
// (a name beginning with "zav" in any case) is; "" when neither is (or the
// directory does not exist yet).
std::string zav_data_write_problem(const std::string& data_dir);

// Makes a working database in the data directory whatever state it is in:
// creates the directory when missing, puts a fresh copy of the suite's
// ZAV.DB in place of whatever dictionary is there (cut short, marked
// corrupt, another version), creates every set afresh with empty files,
// writes the configuration record with its defaults and closes the
// database. Nothing is deleted when the directory or a file of the
// database in it is read-only, or a small file cannot be written there.
// Returns 0, or 1 with a message.
int zav_init(const std::string& data_dir, std::string* message);

// Puts a fresh copy of the suite's ZAV.DB in the data directory, in place
// of every name that stands for the dictionary in some case. Returns 0, or
// 1 with a message.
int zav_replace_dictionary(const std::string& data_dir, std::string* message);

// Opens the database of the data directory, running zav_init first when
// the directory has neither a dictionary nor the files of a set yet, and
// zav_dictionary_restore otherwise, with zav's error hook; the database
// stays open when db_open answered 0 or 18 (recovery required), whose code
// *open_code gets. Returns 0, or 1 with a message (not open).
int zav_db_open_as_found(const std::string& data_dir, int* open_code, std::string* message);

// Makes the database that zav_db_open_as_found opened (with *open_code
// `open_code`) ready for use as zav_db_open does: one session for a
// command that looks at the database as it was found first. Returns 0, or
// 1 with a message (closed).
int zav_db_ready(const std::string& data_dir, int open_code, std::string* message);

// Opens the database of the data directory as zav_db_open_as_found, then
// repairs it when it needs that (a command ended without closing it,
// damage was found, its configuration data is missing: zav_repair_database
// says so on standard error), gives the configuration record its defaults
// when it is missing, and finishes a clean-up of old results that an
// interrupted command left. Database errors from then on end zav with a
// message on standard error and status 1. Returns 0 with the database open,
// or 1 with a message.
int zav_db_open(const std::string& data_dir, std::string* message);

// Closes the database that zav_db_open opened.
void zav_db_close();

// srcfind takes a ZAV.DB in its working directory before the one along
// DBPATH. Returns 0 when the working directory holds none (or is the data
// directory itself), else 1 with a message: the search would write its
// records into that other database.
int zav_check_working_dir(const std::string& data_dir, std::string* message);

// When the file system of the data directory is (nearly) full, a line
// that says so and what to do; "" otherwise. A write that failed for want
// of room shows as a damaged database, which the repair mends once there
// is room again: no need for zav init.
std::string zav_full_disk_note(const std::string& data_dir);

// Prints the line of zav_full_disk_note on standard error, once in a run
// however often it is asked for. Returns whether the file system is (or
// was found) full.
bool zav_full_disk_tell(const std::string& data_dir);
