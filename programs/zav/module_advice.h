// What zav adds to a message of a module: what the state means for the
// user and what to do about it.
#pragma once
#include <string>

// For a message of a module as zav_child_messages gives it: the advice,
// or "" when there is nothing to add. A full index (with `kept`, the
// earlier searches in set 3, -1 unknown), a file argument that names a
// directory, an included file found nowhere along INCLUDE.
std::string zav_module_advice(const std::string& message, int kept = -1);
