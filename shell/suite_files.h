// The suite's shared files: the suite directory, the screen file and the
// database, the defaults of the configuration record, the places
// remembered in the result sets, and the child runner's settings. The
// layouts of the records are in shell/suite_records.h.
#pragma once
#include <cstdint>

#include "shell/suite_records.h"

enum {
    SUITE_DIR_SIZE = 81,        // 80 characters and the terminating zero
    RUNNER_SETTINGS_SIZE = CFG_SWAP_PATHS_SIZE,
};

// Value slots of store_config_slot.
enum ConfigSlot {
    SLOT_FUNCTION_PLACE = 1,    // 32 bits at CFG_FUNCTION_PLACE
    SLOT_SEARCH_PLACE = 2,      // 32 bits at CFG_SEARCH_PLACE
    SLOT_REPLACE_PLACE = 3,     // 32 bits at CFG_REPLACE_PLACE
    SLOT_FUNCTION_AREA = 4,     // low 16 bits at CFG_FUNCTION_AREA
    SLOT_SEARCH_AREA = 5,       // low 16 bits at CFG_SEARCH_AREA
    SLOT_REPLACE_AREA = 6,      // low 16 bits at CFG_REPLACE_AREA
};

// The suite directory, ending in '\' once set; "" before locate_suite_dir.
extern char suite_dir[SUITE_DIR_SIZE];

// Fills `out` (SUITE_DIR_SIZE bytes) with the suite directory: the running
// program's directory, else the directory where ZAV.EXE is found along
// PATH, then along DBPATH, ending in '\' (empty when ZAV.EXE is found as
// given, in the current directory). When none is found reports
// error 1 with "ZAV.EXE" through the database's fatal-error path, which
// prints "File not found: ZAV.EXE" and ends the program with 1.
void locate_suite_dir(char* out);

// Opens the screen file ZAV.SCN and the database ZAV (version 1), each
// searched along DBPATH. The database is opened with user 0 and access
// mode 0, unless the program's caller hands it a user number in
// ZAV_DB_USER (1..26, in digits): then with that user number and access
// mode 1, sharing it with the caller, which reads the records as they are
// written; the changes are then committed in groups (db_set_write_behind,
// SUITE_WRITE_BEHIND_MS). Any other value of ZAV_DB_USER is out of range.
// Returns 1 if either failed, else 0. A screen file failure, and a failed
// shared open, have gone to the error hook already.
enum { SUITE_WRITE_BEHIND_MS = 20 };
inline constexpr char kSuiteDbUserVariable[] = "ZAV_DB_USER";
int open_suite_files();

// Unloads every screen, closes the screen file, closes the database.
void close_suite();

// Closes every open level of set `set`, creates it afresh with empty data
// and index files and closes it again.
void empty_set(int set);

// Empties sets 0, 1, 3, 2, 4, 5, 7, 6 and 8 and adds the one configuration
// record holding the defaults (zero bytes everywhere else). Computes the
// suite directory afresh for the prompt default "@<suite dir>PROMPT.ANS".
void reset_suite_data();

// Adds the configuration record holding the defaults when set 0 has none
// (its data file lost it). Returns 1 when it added one, else 0.
int config_record_ensure();

// Fills `record` (the set 0 record length in bytes, zeroed by the caller)
// with the defaults of the configuration record; `dir` is the suite
// directory for the prompt default.
void config_defaults(uint8_t* record, int length, const char* dir);

// Writes value slot `slot` (ConfigSlot) of the configuration record and
// rewrites it. Uses set 0's current record when the set is open (the level
// stays open), else opens set 0, reads its first record and closes it
// again. Slots outside 1..6 store nothing.
void store_config_slot(int slot, int32_t value);

// Remembers the current positions of sets 3, 4 and 8 (those that are open)
// in slots 2, 1 and 3. Opens set 0 when it is not open (that level stays
// open until close_suite). Does nothing when set 0 has no record.
void save_browse_places();

// Loads the runner settings buffer (81 bytes) with the memory-file path
// list of the configuration record, passes the EMS option bit to the child
// runner and returns the buffer, which lives for the whole run.
const char* runner_settings();
