// The line-shift table of the module being rewritten by the documentation
// job: for each function of the module whose place the job has reached, its
// old line of definition and the net number of lines the job has added to
// the module up to and including that function's own new block (lines of
// new blocks minus lines of old blocks removed). Entries come in the order
// of the functions in the file, so their lines ascend; an entry with line 0
// would end the table.
//
// The table grows with the module: a module of more than 3000 functions
// is shifted like any other, and no entry is ever written outside the
// table. Counts are 32 bits, so no number of added lines wraps them.
#pragma once
#include <cstdint>
#include <vector>

struct LineShift {
    int32_t line = 0;     // old line of the function's definition
    int32_t count = 0;    // lines added before it and by its block
};

struct LineShiftTable {
    std::vector<LineShift> entries;
    int32_t pending = 0;  // count of the entry under way
};

// Empties the table for the next module.
void shift_table_clear(LineShiftTable* t);

// Starts the next entry: its count begins with the count of the entry
// before it, or 0 for the first entry of the module.
void shift_entry_start(LineShiftTable* t);

// Adds `lines` (negative for lines removed) to the entry under way.
void shift_entry_add(LineShiftTable* t, int32_t lines);

// Records the entry under way with the function's old line of definition.
void shift_entry_record(LineShiftTable* t, int32_t line);

// The net number of lines added before the old line `line` of the module:
// the count of the last entry whose line is not above it (the walk stops
// at an entry of line 0), or 0 when there is none.
int32_t line_shift(const LineShiftTable* t, int32_t line);
