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
    std::set<std::string> seen;   // directory + DOS name of every file met
    std::set<std::string> names;  // the module names given so far
    int left_out = 0;             // files that the records cannot hold, or that cannot be read
};

// Opens and scans the source `name` (".C" appended when it has no such
// file) and adds it to `set`. A file named twice is read once.
//
// The documentation job tells modules by their names alone, and a module
// name holds 12 characters, so each file gets a module name of its own in
// the run that names it in its directory: its DOS name when that fits and
// no file before it in the run has it; else its short name (8.3) on the
// same terms; else the first numbered spelling of its short name that no
// other file has (INODE~2.C for a second INODE.C of another directory;
// platform/dos_names.h).
//
// A file the records cannot hold is left out with a message on standard
// error: a line longer than 253 characters, or no free module name (many
// files of one name where every numbered spelling of 12 characters is cut
// so that another file of its directory could be made of it: s_lrint.c
// beside s_lrintf.c); and so is a file that cannot be found, opened or read,
// with the reason. Function names longer than the 30 characters of the
// name fields are reported, and their definitions and calls are left out.
// Returns 0.
int read_module(const char* name, ModuleSet* set);

// The module name `read_module` gives the file of the DOS path `path` when
// `taken` holds the names given already: "" when there is none.
std::string module_name_for(const std::string& path, const std::set<std::string>& taken);

// Writes the message of a failed search-layer operation (srcfunc_message)
// and returns 1.
int module_error(const SearchStatus& status);

// A message of the analyzer: into the message log of the program that
// started it when ZAV_MESSAGE_LOG names one, else "srcfunc: " and the text
// on standard error.
void srcfunc_message(const std::string& text);
