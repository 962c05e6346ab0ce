// The suite's shared files: the suite directory, the screen file and the
// database, the configuration record (set 0) and its defaults, the places
// remembered in the result sets, and the child runner's settings.
#pragma once
#include <cstdint>

// Sets of the suite's database.
enum {
    SET_CONFIG = 0,
    SET_HITS = 3,            // identifier and text search hits
    SET_FUNCTIONS = 4,
    SET_CALLS = 5,
    SET_FUNCTION_DATA = 6,
    SET_DEFINITIONS = 7,
    SET_REPLACE_HITS = 8,    // search-and-replace hits
};

// The configuration record, by byte offset from the start of the stored
// record (status word included). Texts are NUL-terminated unless they fill
// their width; numbers little-endian.
//
//   OFFSET  SIZE  MEANING
//   73      8     viewer name
//   81      8     editor name
//   89      60    viewer command template
//   149     60    editor command template
//   209     81    path list of the runner's memory file
//   290     1     option bits; bit 0: the runner tries EMS first
//   292     128   command-line prompt (read only)
//   420     128   DOS-shell prompt, or "@" and the name of a prompt file
//   548     81    file last viewed or edited
//   629     250   five drive scenarios of 50 characters
//   879     1     drive display option
//   882     4     result tag of the search hits (read only)
//   1046    1     search report option bits
//   1048    2     search area value (slot 5)
//   1051    480   search report title
//   1531    81    search report device
//   1612    2     search report setting (60)
//   1614    2     search report setting (5)
//   1618    2     date of the last search (day number)
//   1620    2     time of the last search (packed)
//   1622    4     place in set 3 (slot 2)
//   1628    4     current function analysis number (read only)
//   1792    2     function report setting (4)
//   1794    2     function report setting (60)
//   1796    60    root function
//   1856    480   function report title
//   2336    80    function report device
//   2416    1     function report option bits
//   2418    2     function area value (slot 4)
//   2420    1     function report option
//   2426    2     function report setting (5)
//   2466    4     place in set 4 (slot 1)
//   2470    3     backup extension of the documentation job
//   2474    80    identifier to replace (read only)
//   2554    80    its replacement (read only)
//   2716    480   search-and-replace report title
//   3196    80    search-and-replace report device
//   3276    2     search-and-replace report setting (60)
//   3278    2     search-and-replace report setting (5)
//   3282    2     date of the last search and replace
//   3284    2     time of the last search and replace
//   3286    2     replace area value (slot 6)
//   3288    4     place in set 8 (slot 3)
//   3292    3     backup extension of the replace phase
enum ConfigOffset {
    CFG_VIEWER_NAME = 73,
    CFG_EDITOR_NAME = 81,
    CFG_VIEWER_TEMPLATE = 89,
    CFG_EDITOR_TEMPLATE = 149,
    CFG_SWAP_PATHS = 209,
    CFG_OPTION_BITS = 290,
    CFG_COMMAND_PROMPT = 292,
    CFG_SHELL_PROMPT = 420,
    CFG_LAST_FILE = 548,
    CFG_DRIVE_SCENARIOS = 629,
    CFG_DRIVE_OPTION = 879,
    CFG_RESULT_TAG = 882,
    CFG_SEARCH_OPTIONS = 1046,
    CFG_SEARCH_AREA = 1048,
    CFG_SEARCH_TITLE = 1051,
    CFG_SEARCH_DEVICE = 1531,
    CFG_SEARCH_LINES = 1612,
    CFG_SEARCH_MARGIN = 1614,
    CFG_SEARCH_DATE = 1618,
    CFG_SEARCH_TIME = 1620,
    CFG_SEARCH_PLACE = 1622,
    CFG_ANALYSIS_NUMBER = 1628,
    CFG_FUNCTION_DEPTH = 1792,
    CFG_FUNCTION_LINES = 1794,
    CFG_ROOT_FUNCTION = 1796,
    CFG_FUNCTION_TITLE = 1856,
    CFG_FUNCTION_DEVICE = 2336,
    CFG_FUNCTION_OPTIONS = 2416,
    CFG_FUNCTION_AREA = 2418,
    CFG_FUNCTION_OPTION = 2420,
    CFG_FUNCTION_MARGIN = 2426,
    CFG_FUNCTION_PLACE = 2466,
    CFG_DOC_BACKUP_EXT = 2470,
    CFG_REPLACE_IDENTIFIER = 2474,
    CFG_REPLACEMENT = 2554,
    CFG_REPLACE_TITLE = 2716,
    CFG_REPLACE_DEVICE = 3196,
    CFG_REPLACE_LINES = 3276,
    CFG_REPLACE_MARGIN = 3278,
    CFG_REPLACE_DATE = 3282,
    CFG_REPLACE_TIME = 3284,
    CFG_REPLACE_AREA = 3286,
    CFG_REPLACE_PLACE = 3288,
    CFG_REPLACE_BACKUP_EXT = 3292,
};

enum {
    CFG_SWAP_PATHS_SIZE = 81,
    CFG_DRIVE_SCENARIO_SIZE = 50,
    SUITE_DIR_SIZE = 81,        // 80 characters and the terminating zero
    RUNNER_SETTINGS_SIZE = 81,
};

// Value slots of store_config_slot.
enum ConfigSlot {
    SLOT_FUNCTION_PLACE = 1,    // 32 bits at 2466
    SLOT_SEARCH_PLACE = 2,      // 32 bits at 1622
    SLOT_REPLACE_PLACE = 3,     // 32 bits at 3288
    SLOT_FUNCTION_AREA = 4,     // low 16 bits at 2418
    SLOT_SEARCH_AREA = 5,       // low 16 bits at 1048
    SLOT_REPLACE_AREA = 6,      // low 16 bits at 3286
};

// The suite directory, ending in '\' once set; "" before locate_suite_dir.
extern char suite_dir[SUITE_DIR_SIZE];

// Fills `out` (SUITE_DIR_SIZE bytes) with the suite directory: the running
// program's directory, else the directory where ZAV.EXE is found along
// PATH, then along DBPATH, always ending in '\'. When none is found reports
// error 1 with "ZAV.EXE" through the database's fatal-error path, which
// prints "File not found: ZAV.EXE" and ends the program with 1.
void locate_suite_dir(char* out);

// Opens the screen file ZAV.SCN and the database ZAV (version 1, user 0,
// exclusive), each searched along DBPATH. Returns 1 if either failed, else
// 0. A screen file failure has gone to the error hook already.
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
