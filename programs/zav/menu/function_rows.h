// The function analysis of sets 4 to 7 as rows for the menu: every function
// in name order, the functions not called, those called but defined
// elsewhere, and a function's callers and callees. Each row is a record
// position; a row is read when it is needed, one index step from a row
// already known, so that an analysis of any size is read a window at a
// time. Only the records of the current analysis (configuration offset
// 1628) are listed.
#pragma once
#include <cstdint>
#include <string>

#include "programs/zav/menu/row_pager.h"

enum FunctionList {
    FUNCTIONS_ALL,          // set 4 by name: every defined function
    FUNCTIONS_NOT_CALLED,   // set 4 by name, no call of it found
    FUNCTIONS_ELSEWHERE,    // set 6 by name: called, defined in none of the files
    FUNCTIONS_CALLERS,      // set 5 by called function: the calls of `name`
    FUNCTIONS_CALLEES,      // set 5 by caller and line: the calls `name` makes
};

// What a row names: a function, and the place that the row is about (a
// definition for the lists of set 4, the call for sets 5 and 6).
struct FunctionRow {
    std::string name;          // the function the row is about (the caller, or the one called)
    std::string module;        // file name, without directory
    std::string directory;     // its directory, ending in '\' or empty
    int32_t line = 0;          // of the definition, or of the call
    int calls = 0, callers = 0;    // set 4 only: calls it makes, calls of it found
};

// The sets of the analysis, one open level each, shared by every list.
struct FunctionData {
    int32_t analysis = 0;      // the current analysis; 0 when there is none
    bool open = false;
};

// Opens sets 4, 5 and 6 and reads the number of the current analysis (an
// analysis still being written, a negative number, counts as none).
// REQUIRES: the database open. false when a set cannot be opened.
bool function_data_open(FunctionData* d);
void function_data_close(FunctionData* d);
// The number of functions of the current analysis (set 4's records).
uint32_t function_count(const FunctionData& d);

// One list over the data.
struct FunctionRows {
    FunctionData* data = nullptr;
    FunctionList list = FUNCTIONS_ALL;
    std::string name;          // FUNCTIONS_CALLERS, FUNCTIONS_CALLEES: whose
};

RowSource function_rows(FunctionRows* rows);
// Reads `row` of the list: true with *out filled.
bool function_row_read(FunctionRows* rows, uint32_t row, FunctionRow* out);

// The definition of `name` in the current analysis (set 4): true with *out.
bool function_find(FunctionData* d, const std::string& name, FunctionRow* out);
// The row of `name` in FUNCTIONS_ALL, or of the first name after it; 0 none.
uint32_t function_row_of(FunctionRows* rows, const std::string& name);

// The file of a row as a DOS path: its directory and module.
std::string function_dos_path(const FunctionRow& row);
