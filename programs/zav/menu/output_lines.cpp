// Rows over the output lines of set 3 or set 8.
#include "programs/zav/menu/output_lines.h"

#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "programs/zav/menu/search_summary.h"

namespace {

// Walks the records of one search through key 0 of an open set, naming each row by its record
// position, with 0 for no row. output_open binds set, layout and tag to one record buffer; the row
// functions, output_read and output_seek each move the set and refill that buffer, and the field
// functions decode whatever was read last. So a row has to be read before its fields are used, and
// again after any other move.
enum {
    OUTPUT_KEY = 0,
    // A summary is at most ten identifier totals, the totals line, the
    // interruption notice and the blank lines between them.
    SUMMARY_RECORDS_MAX = 24,
};

OutputLines* lines_of(void* context) { return static_cast<OutputLines*>(context); }

// Whether the buffer holds a record of the search.
bool in_search(const OutputLines& o) {
    // A layout with a negative result_tag offset has no tag field, and then every record of the
    // set belongs to the search.
    return o.layout->result_tag < 0 || static_cast<int32_t>(le32(o.record + o.layout->result_tag)) == o.tag;
}

// Positions on the first record at or after (tag, line): 1 when one of the
// search was read.
int find_line(OutputLines* o, int32_t tag, int32_t line) {
    // The record buffer doubles as the search key, so what the last read left in it is cleared
    // first. The record found may carry a later tag, which is why the callers test in_search.
    rec_clear(o->set);
    if (o->layout->result_tag >= 0) put_le32(o->record + o->layout->result_tag, static_cast<uint32_t>(tag));
    put_le32(o->record + o->layout->output_line, static_cast<uint32_t>(line));
    rec_set_position(o->set, 0);
    return rec_find(o->set) != 0;
}

uint32_t first_row(void* context) {
    OutputLines* o = lines_of(context);
    if (!find_line(o, o->tag, INT32_MIN) || !in_search(*o)) return 0;
    return rec_position(o->set);
}

uint32_t last_row(void* context) {
    OutputLines* o = lines_of(context);
    // For tag 7 this seeks the start of tag 8 and steps back one. If tag 7 has no records, that
    // lands on an older tag and in_search turns it into 0. Tag INT32_MAX has no successor, and
    // adding 1 would overflow.
    bool found = o->layout->result_tag >= 0 && o->tag != INT32_MAX ? find_line(o, o->tag + 1, INT32_MIN) : false;
    // The record before the first of the next search, or the set's last.
    int read = found ? rec_prev(o->set) : rec_last(o->set);
    if (!read || !in_search(*o)) return 0;
    return rec_position(o->set);
}

uint32_t step_row(void* context, uint32_t row, int direction) {
    OutputLines* o = lines_of(context);
    // The set may stand on another record by now, so it goes back to the known row before
    // stepping.
    if (rec_goto(o->set, row) != 1) return 0;
    int read = direction > 0 ? rec_next(o->set) : rec_prev(o->set);
    if (!read || !in_search(*o)) return 0;
    return rec_position(o->set);
}

std::string field(const uint8_t* r, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    // A text that fills its field has no terminating zero, so the width bounds the scan.
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

}  // namespace

bool output_open(OutputLines* o, int set, int32_t tag) {
    o->set = set;
    o->layout = set == SET_REPLACE_HITS ? &kReplaceLayout : &kHitLayout;
    o->tag = tag;
    o->record = set_open(set);
    if (!o->record) return false;
    set_select_key(set, OUTPUT_KEY);
    return true;
}

void output_close(OutputLines* o) {
    if (o->record) set_close(o->set);
    o->record = nullptr;
}

RowSource output_rows(OutputLines* o) {
    RowSource s;
    s.context = o;
    s.first = first_row;
    s.last = last_row;
    s.step = step_row;
    return s;
}

bool output_read(OutputLines* o, uint32_t row) { return row && rec_goto(o->set, row) == 1 && in_search(*o); }

uint32_t output_seek(OutputLines* o, int32_t line) {
    if (!find_line(o, o->tag, line) || !in_search(*o)) return 0;
    return rec_position(o->set);
}

int32_t output_line_number(const OutputLines& o) {
    return static_cast<int32_t>(le32(o.record + o.layout->output_line));
}

int32_t output_hit_line(const OutputLines& o) { return static_cast<int32_t>(le32(o.record + o.layout->line_number)); }

std::string output_text(const OutputLines& o) { return field(o.record, o.layout->text, OUTPUT_TEXT_SIZE); }

void output_cell(const OutputLines& o, int column, uint8_t* ch, uint8_t* attr) {
    if (column < 0 || column >= OUTPUT_BLANK_CELLS) {
        *ch = ' ';
        *attr = ATTR_NORMAL;
        return;
    }
    // Two bytes a cell, character then attribute: column 5 is at bytes 10 and 11.
    const uint8_t* cell = o.record + o.layout->cells + 2 * column;
    *ch = cell[0] ? cell[0] : ' ';
    *attr = cell[1] ? cell[1] : uint8_t(ATTR_NORMAL);
}

std::string output_dos_path(const OutputLines& o) {
    std::string name = field(o.record, o.layout->file_name, o.layout->file_name_size);
    std::string dir = field(o.record, o.layout->directory, o.layout->directory_size);
    if (name.empty()) return "";
    size_t cut = name.find_last_of("\\/:");
    std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    // No separator is added, so the directory field has to end in its own: "W:\SUB\" and
    // "SUB\LIST.C" give "W:\SUB\LIST.C".
    return dir + base;
}

std::string output_file_key(const OutputLines& o) {
    return field(o.record, o.layout->file_name, o.layout->file_name_size) + '\n' +
           field(o.record, o.layout->directory, o.layout->directory_size);
}

std::string replace_searched_identifier(OutputLines* o) {
    RowSource rows = output_rows(o);
    uint32_t row = rows.last(rows.context);
    std::string found;
    // Goes upwards from the last row and stops at the first hit line, so only the summary is read.
    for (int n = 0; row && n < SUMMARY_RECORDS_MAX; ++n) {
        if (!output_read(o, row) || output_hit_line(*o) != 0) break;
        SearchTotal t;
        if (summary_total(output_text(*o), &t)) found = t.text;   // the topmost total is the first identifier's
        row = rows.step(rows.context, row, -1);
    }
    return found;
}
