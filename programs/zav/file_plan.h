// The files a command works on, from its FILE operands (file_args.h), with
// the #include lines followed when it searches with -i, each on a DOS path
// that the modules can open and record (drive letters added as needed,
// drive_map.h). What keeps a file or an operand out is told on standard
// error.
#pragma once
#include <string>
#include <vector>

#include "programs/zav/command_line.h"
#include "programs/zav/file_args.h"

enum { ZAV_DOS_PATH_MAX = 64 };   // a source path as the modules open it, drive included

struct FilePlan {
    std::vector<ZavFile> files;   // each with its line of a module's list (dos)
    int problems = 0;             // operands or files told about on standard error
};

// Expands `operands` with the command's -g and --no-ignore; with
// `follow_includes` appends the files their include lines name
// (`qualified`: a search for qualified identifiers). Returns false when a
// signal came meanwhile.
bool zav_plan_files(const std::vector<std::string>& operands, const ZavArgs& args, bool follow_includes,
                    bool qualified, FilePlan* plan);
