// Where a search stopped, as srcfind says it: srcfind stops at the first
// file it cannot take, and hands over why and in which file (the facts of
// its message log). zav goes on with the files after that file.
#pragma once
#include <string>
#include <vector>

#include "programs/zav/child_run.h"

enum StopKind {
    STOP_NONE = 0,          // no message
    STOP_NOT_OPENED,        // the file could not be found or opened, or its path is too long
    STOP_LINE_TOO_LONG,     // a line longer than srcfind's line
    STOP_BAD_INCLUDE,       // an #include whose name is in neither <> nor ""
    STOP_READ_ERROR,        // a read of the file failed
    STOP_OTHER,             // any other message: the search cannot go on
};

struct ModuleStop {
    int kind = STOP_NONE;
    std::string path;       // the file or directory the stop names ("" when it names none)
    std::string file;       // the file srcfind was reading at the stop (its DOS name), "" unknown
    std::string message;    // the first message
};

// The stop that srcfind's messages (zav_module_log) and facts tell: a stop
// of a known kind when the one stop it handed over came with its first
// message, and no other message (but the text of a line too long) or
// error followed.
ModuleStop zav_module_stop(const std::vector<std::string>& messages, const std::vector<ModuleFact>& facts);
