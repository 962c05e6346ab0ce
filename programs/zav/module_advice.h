// What zav adds to the messages of a module: what the state means for the
// user and what to do about it, from the facts the module handed over
// with them (child_run.h).
#pragma once
#include <string>
#include <vector>

#include "programs/zav/child_run.h"

// The advice on a fact, or "" when there is nothing to add: a full index
// (with `kept`, the earlier searches in set 3, -1 unknown), a file argument
// that names a directory or cannot be read, an included file found nowhere
// along INCLUDE. `given`: the file arguments as the user gave them, by
// which the advice names a file (zav_name_arguments_as_given).
std::string zav_module_advice(const ModuleFact& fact, const std::vector<std::string>& given, int kept = -1);

// Why srcfind could not open a file it stopped at, said after "not
// searched: ": "it does not exist", "it is a directory: ...", "it cannot
// be read: ...", its DOS path too long, else "srcfind could not open
// it". `stop` the FACT_SEARCH_STOP that named the file, `host` its host
// path ("" when it has none), `name` the file as the user is told it.
std::string zav_not_opened_reason(const ModuleFact& stop, const std::string& host, const std::string& name);

// Tells the messages on standard error, "zav: PROGRAM: MESSAGE" each, each
// followed by the advice on the facts that came with it.
void zav_tell_module_messages(const char* program, const std::vector<std::string>& messages,
                              const std::vector<ModuleFact>& facts, const std::vector<std::string>& given,
                              int kept = -1);
