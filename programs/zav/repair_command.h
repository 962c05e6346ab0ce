// zav repair: every set of the database checked and repaired where that
// keeps its records (db/repair.h); and the same repair, run by any command
// that finds the database needing recovery, before it goes on.
#pragma once
#include <string>

struct ZavArgs;

// `zav repair`: opens the database of the data directory, repairs it
// whatever its flag says, and tells what it found. 0 when the database is
// sound afterwards, else 1.
int zav_run_repair(const ZavArgs& args);

// Why the open database needs the repair: "" when it does not. It does
// after db_open answered 18 (a command ended without closing it, or damage
// was found), and when the configuration data file ZAV00.DAT is missing.
std::string zav_repair_reason(const std::string& data_dir, int open_code);

// REQUIRES: the database open with zav's error hook. Repairs
// it, saying on standard error that it does so and why (`reason`; nothing
// when it is ""), and naming every set it mended or emptied; a configuration record that is
// missing afterwards is added with its defaults. Returns 0 with the
// database clean and still open, or 1 with a message (the database is then
// closed).
int zav_repair_database(const std::string& reason, std::string* message);

// Adds the configuration record with its defaults when set 0 holds none,
// saying so on standard error. REQUIRES: the database open.
void zav_config_record_check();

// Whether the data directory holds a file of a set (ZAVnn.DAT or .IDX in
// any case; a journal ZAV99x.DAT is not one).
bool zav_holds_sets(const std::string& data_dir);

// The data directory's dictionary must be the suite's ZAV.DB but for its
// flag word: a dictionary that is missing or differs (cut, overwritten,
// another build's) would have the sets read by wrong definitions. Then the
// suite's copy takes its place, marked so that db_open asks for the repair,
// which checks every set by the right definitions and keeps their records;
// said on standard error. Returns 0 (also when the dictionary was sound, or
// the suite has none to compare with), or 1 with a message.
int zav_dictionary_restore(const std::string& data_dir, std::string* message);

// Removes every transaction journal (ZAV99x.DAT, any case) of the data
// directory: zav init starts afresh, and a journal left there would be
// undone into the fresh sets, or stop the open when it cannot be.
void zav_journals_remove(const std::string& data_dir);
