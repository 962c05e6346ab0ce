// The output lines of one search as rows: the records of one result tag in
// set 3, or every record of set 8, in output order (key 0 of both sets),
// each row named by its record position. A row is read when it is needed
// (one step through the index from a row already known), so that a view
// of any size reads what it shows.
#pragma once
#include <cstdint>
#include <string>

#include "programs/zav/menu/row_pager.h"
#include "shell/suite_records.h"

struct OutputLines {
    int set = SET_HITS;
    const OutputLayout* layout = &kHitLayout;
    int32_t tag = 0;              // set 3: the search's result tag
    uint8_t* record = nullptr;    // the record buffer of the open level
};

// Opens a level of set 3 (the lines of `tag`) or set 8 (`tag` unused).
// REQUIRES: the database open. false when the set cannot be opened.
bool output_open(OutputLines* o, int set, int32_t tag);
// Closes the level output_open opened.
void output_close(OutputLines* o);

// The rows (record positions) of the search, in output order.
RowSource output_rows(OutputLines* o);

// Reads the record of `row` into o->record: true; false when it is gone.
bool output_read(OutputLines* o, uint32_t row);
// The row of the first record whose output line is `line` or after it;
// 0 when there is none.
uint32_t output_seek(OutputLines* o, int32_t line);

// Fields of the record in o->record.
int32_t output_line_number(const OutputLines& o);   // its output line
int32_t output_hit_line(const OutputLines& o);      // line of the hit in its file; 0 other lines
std::string output_text(const OutputLines& o);      // the text field
// The cell `column` of the line (0-based): character and attribute. Past
// the cells a line can reach, a blank in the normal attribute.
void output_cell(const OutputLines& o, int column, uint8_t* ch, uint8_t* attr);
// The file of the hit as the module opened it: its directory and its name
// without the directory part, "W:\\SUB\\LIST.C"; "" when the fields are empty.
std::string output_dos_path(const OutputLines& o);
// Set 8: the identifier the search phase looked for, from the first
// identifier total of its summary; "" when the summary is missing.
std::string replace_searched_identifier(OutputLines* o);

// The file fields as they stand (name and directory), to tell the records
// of one file from those of the next.
std::string output_file_key(const OutputLines& o);
