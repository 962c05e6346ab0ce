// The records of the suite's database: the set numbers, the configuration
// record (set 0), the hit record (set 3) and the search-and-replace record
// (set 8), with the cell attributes of the output lines that sets 3 and 8
// store. The offsets come from the dictionary source through the layout
// the build makes of it (shell/suite_layout.h); the jobs that write the
// records and the menu program that reads them take them from here.
#pragma once

#include "shell/suite_layout.h"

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

// The configuration record (set 0), its fields by byte offset from the
// start of the stored record, CFG_NAME for field NAME of the dictionary
// source (data/zav.dict, where each field's meaning is written), with
// CFG_NAME_SIZE and CFG_NAME_ID beside it: shell/suite_layout.h, made from
// that source by the build. Texts are NUL-terminated unless they fill their
// width; numbers little-endian.
enum {
    CFG_OPTION_BITS = CFG_EMS_OPTION,   // bit 0: the runner tries EMS first
    CFG_DRIVE_SCENARIO_SIZE = CFG_DRIVE_SCENARIOS_SIZE,
    CFG_DRIVE_SCENARIO_COUNT = 5,       // occurrences of the drive scenarios field
};
static_assert(CFG_DRIVE_SCENARIOS + CFG_DRIVE_SCENARIO_COUNT * CFG_DRIVE_SCENARIO_SIZE == CFG_DRIVE_OPTION,
              "the five scenarios fill the room before the drive option");

// Video attributes of the cells of an output line (sets 3 and 8), and of
// the highlight map that a scanner fills for a hit line.
enum CellAttribute {
    ATTR_NORMAL = 31,          // normal text (white on blue)
    ATTR_MATCHED = 30,         // a matched character (yellow on blue)
    ATTR_HEADER = 27,          // file header, notice and summary lines
};

enum {
    OUTPUT_TEXT_SIZE = HIT_LINE_TEXT_SIZE,  // text field of an output line
    OUTPUT_CELLS_SIZE = HIT_CELLS_SIZE,     // 256 cells of (character, attribute)
    OUTPUT_BLANK_CELLS = 254,               // cells a line can reach; bytes 508..511 are 0
    OUTPUT_COLUMN_COUNT = 10,               // columns in the column list of set 8
};
static_assert(REPLACE_HIT_LINE_TEXT_SIZE == OUTPUT_TEXT_SIZE && REPLACE_HIT_CELLS_SIZE == OUTPUT_CELLS_SIZE,
              "sets 3 and 8 hold output lines alike");
static_assert(OUTPUT_CELLS_SIZE == 2 * (OUTPUT_BLANK_CELLS + 2));
static_assert(REPLACE_HIT_COLUMNS + OUTPUT_COLUMN_COUNT * REPLACE_HIT_COLUMNS_SIZE == REPLACE_HIT_RECORD_SIZE,
              "the columns of set 8 end its record");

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

// Set 3 record (hit set), HIT_ of the layout: a result tag (configuration
// result_tag), the output line number from 1, the file name as opened
// (capitals, zero-padded), its directory (absolute, ending in '\'), the
// line number of a hit (0 on every other output line), the text of the
// line without its line end, and the line as 256 cells.
inline constexpr OutputLayout kHitLayout = {
    .set = SET_HITS,
    .result_tag = HIT_RESULT_TAG,
    .output_line = HIT_OUTPUT_LINE,
    .file_name = HIT_FILE_NAME, .file_name_size = HIT_FILE_NAME_SIZE,
    .directory = HIT_DIRECTORY, .directory_size = HIT_DIRECTORY_SIZE,
    .line_number = HIT_LINE_NUMBER,
    .text = HIT_LINE_TEXT,
    .cells = HIT_CELLS,
    .excluded = -1,
    .columns = -1,
};

// Set 8 record (search-and-replace hits), REPLACE_HIT_ of the layout: as
// set 3 without a result tag, with an exclusion flag (0 as written) and up
// to 10 16-bit columns (1-based) of the occurrences after the cells.
inline constexpr OutputLayout kReplaceLayout = {
    .set = SET_REPLACE_HITS,
    .result_tag = -1,
    .output_line = REPLACE_HIT_OUTPUT_LINE,
    .file_name = REPLACE_HIT_FILE_NAME, .file_name_size = REPLACE_HIT_FILE_NAME_SIZE,
    .directory = REPLACE_HIT_DIRECTORY, .directory_size = REPLACE_HIT_DIRECTORY_SIZE,
    .line_number = REPLACE_HIT_LINE_NUMBER,
    .text = REPLACE_HIT_LINE_TEXT,
    .cells = REPLACE_HIT_CELLS,
    .excluded = REPLACE_HIT_EXCLUDED,
    .columns = REPLACE_HIT_COLUMNS,
};
