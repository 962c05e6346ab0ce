// What a message of srcfind says about where a search stopped: srcfind
// stops at the first file it cannot take, and its messages (known texts)
// say why. zav goes on with the files after that file.
#pragma once
#include <string>
#include <vector>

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
    std::string path;       // the file or directory the message names ("" when it names none)
    std::string message;    // the message's first line
};

// The stop that srcfind's messages (as zav_child_messages gives them) tell.
ModuleStop zav_module_stop(const std::vector<std::string>& messages);
