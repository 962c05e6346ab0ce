// The names the file picker gives, relative to the working directory.
#pragma once
#include <string>

// The name of `entry` in directory `dir` (both relative to the working
// directory, "" for it): "dir/entry"; ".." takes `dir` up one level, and
// above the working directory it becomes "..", "../..".
std::string file_picker_path(const std::string& dir, const std::string& entry);
