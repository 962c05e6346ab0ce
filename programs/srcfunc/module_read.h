// Reading one source of the analysis: opening it as the searches do, the
// checks that its names fit the records, and its scan.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "programs/srcfunc/analysis_write.h"
#include "search/search_result.h"

struct ModuleSet {
    std::vector<AnalysedModule> modules;
    std::set<std::string> seen;   // directory + module of every file met
    int left_out = 0;             // files that the records cannot hold
};

// Opens and scans the source `name` (".C" appended when it has no such
// file) and adds it to `set`. A file named twice is read once. A file the
// records cannot hold is left out with a message on standard error: a
// file name longer than the 12 characters of the module field, a name
// that another file of the run has already (the documentation job tells
// modules by name), a line longer than 253 characters. Function names
// longer than the 30 characters of the name fields are reported, and
// their definitions and calls are left out. Returns 0, or 1 after a
// message when the file cannot be found, opened or read.
int read_module(const char* name, ModuleSet* set);

// Writes the message of a failed search-layer operation (srcfunc_message)
// and returns 1.
int module_error(const SearchStatus& status);

// A message of the analyzer: into the message log of the program that
// started it when ZAV_MESSAGE_LOG names one, else "srcfunc: " and the text
// on standard error.
void srcfunc_message(const std::string& text);
