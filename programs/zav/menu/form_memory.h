// What the forms of the menu's jobs were last given, kept between runs in
// a text file of the data directory (ZAVFORMS.TXT): one "NAME=VALUE" a
// line, NAME as the form gives it ("find.files"), VALUE to the line's end
// as typed (blanks kept). Lines that are no such pair are passed over.
#pragma once
#include <map>
#include <string>

using FormValues = std::map<std::string, std::string>;

// The file of the data directory `data_dir` (a host path, no trailing "/").
std::string form_memory_path(const std::string& data_dir);

// The values of the file's text; VALUE loses no character but a CR before
// the line end, and a line without "=" or with an empty NAME is dropped.
FormValues form_memory_parse(const std::string& text);
// The text of the values (a value holding a line end is not written).
std::string form_memory_format(const FormValues& values);

// The values kept at `path`; none when the file is missing or unreadable.
FormValues form_memory_read(const std::string& path);
// Writes the values to `path` through a scratch file beside it, renamed
// over it, so that a run cut off keeps the older values whole. 0, or 1.
int form_memory_write(const std::string& path, const FormValues& values);
