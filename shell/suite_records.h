// The records of the suite's database, one table per set: the set
// numbers, the configuration record (set 0), the hit record (set 3) and
// the search-and-replace record (set 8), with the cell attributes of the
// output lines that sets 3 and 8 store. The jobs that write the records
// and the menu program that reads them take their offsets from here.
#pragma once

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
};

// Video attributes of the cells of an output line (sets 3 and 8), and of
// the highlight map that a scanner fills for a hit line.
enum CellAttribute {
    ATTR_NORMAL = 31,          // normal text (white on blue)
    ATTR_MATCHED = 30,         // a matched character (yellow on blue)
    ATTR_HEADER = 27,          // file header, notice and summary lines
};

enum {
    OUTPUT_TEXT_SIZE = 250,    // text field of an output line
    OUTPUT_CELLS_SIZE = 512,   // 256 cells of (character, attribute)
    OUTPUT_BLANK_CELLS = 254,  // cells a line can reach; bytes 508..511 are 0
    OUTPUT_COLUMN_COUNT = 10,  // columns in the column list of set 8
};

// Where the fields of an output line lie in a record of set 3 or set 8,
// by byte offset from the start of the stored record (status word
// included); -1 for a field the set does not have. Numbers little-endian.
//
// Cells: 254 blanks with attribute 31 as the background, the line's
// characters written over the first cells (attribute per column for a
// hit, else the line's attribute), the character at a line end set to 0;
// bytes 508..511 are 0. File name and directory are written only for hits;
// other lines carry what the buffer holds.
struct OutputLayout {
    int set;
    int result_tag;
    int output_line;
    int file_name, file_name_size;
    int directory, directory_size;
    int line_number;
    int text;
    int cells;
    int excluded;
    int columns;
};

// Set 3 record (hit set):
//   OFFSET  SIZE  MEANING
//   0       2     status word (database)
//   2       4     result tag (configuration offset 882)
//   6       4     output line number, from 1
//   10      64    file name as opened, capitals, zero-padded
//   74      70    its directory, absolute, ending in '\', zero-padded
//   144     4     line number of the hit; 0 on every other output line
//   148     250   text of the output line, without its line end
//   398     512   the output line as 256 cells (character, attribute)
inline constexpr OutputLayout kHitLayout = {
    .set = SET_HITS,
    .result_tag = 2,
    .output_line = 6,
    .file_name = 10, .file_name_size = 64,
    .directory = 74, .directory_size = 70,
    .line_number = 144,
    .text = 148,
    .cells = 398,
    .excluded = -1,
    .columns = -1,
};

// Set 8 record (search-and-replace hits):
//   OFFSET  SIZE  MEANING
//   0       2     status word
//   2       4     output line number
//   6       70    file name as opened, capitals, zero-padded
//   76      70    its directory
//   146     4     line number of the hit; 0 otherwise
//   150     250   text of the output line
//   400     512   cells
//   912     2     exclusion flag, 0 as written
//   914     20    up to 10 16-bit columns (1-based) of the occurrences
inline constexpr OutputLayout kReplaceLayout = {
    .set = SET_REPLACE_HITS,
    .result_tag = -1,
    .output_line = 2,
    .file_name = 6, .file_name_size = 70,
    .directory = 76, .directory_size = 70,
    .line_number = 146,
    .text = 150,
    .cells = 400,
    .excluded = 912,
    .columns = 914,
};
