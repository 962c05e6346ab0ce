// Following #include lines (-i) in zav, for the whole search: srcfind
// follows them for one run only, and a search that goes on past a file
// srcfind cannot take is several runs. zav reads the include names with the
// modules' own reader, in srcfind's order (the named files first, then the
// included ones as they come), finds each as srcfind would, and hands the
// files found to srcfind as named files after the others.
#pragma once
#include <string>
#include <vector>

#include "programs/zav/file_args.h"

// The directories of INCLUDE: a host list as Linux has it ("/usr/include:
// /opt/inc"), or with ';' between the entries, as DOS has it; an entry may
// also be a DOS path through the drive map, and a relative one is taken
// from the working directory. A directory that does not exist is named in
// *problems, once, and left out.
std::vector<std::string> zav_include_dirs(std::vector<std::string>* problems);

// Appends to *files the files that the include lines of *files name, each
// name (as written in the include line) once, searched for as srcfind
// searches them: the name relative to the working directory, then in each
// directory of `dirs`, then in the suite directory `suite_dir`. A file
// among *files already is not taken again. A name found nowhere is named in
// *problems. `qualified`: the search is one for qualified identifiers,
// whose words hold '-', '.' and '>'. Returns false when a signal came.
bool zav_follow_includes(std::vector<ZavFile>* files, const std::vector<std::string>& dirs,
                         const std::string& suite_dir, bool qualified, std::vector<std::string>* problems);
