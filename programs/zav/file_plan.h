// The files a command works on, from its FILE operands (file_args.h), with
// the #include lines followed when it searches with -i, each on a DOS path
// that the modules can open and record (drive letters added as needed,
// drive_map.h). What keeps a file or an operand out is told on standard
// error.
#pragma once
#include <string>
#include <vector>

#include "programs/zav/command_line.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/file_args.h"

struct FilePlan {
    std::vector<ZavFile> files;   // each with its line of a module's list (dos)
    int problems = 0;             // operands or files told about on standard error
};

// Expands `operands` with the command's -g and --no-ignore; with
// `follow_includes` appends the files their include lines name
// (`qualified`: a search for qualified identifiers). Drive letters are
// chosen for `use` (zav_path_fits): a file the module cannot open by its
// DOS path is left out; one it can, but the later job cannot rewrite, is
// kept and named. Returns false when a signal came meanwhile.
bool zav_plan_files(const std::vector<std::string>& operands, const ZavArgs& args, bool follow_includes,
                    bool qualified, ZavPathUse use, FilePlan* plan);
