// The DOS environment and the running program's path.
#pragma once
#include <cstddef>
#include <string>

// Remembers argv[0] for dos_program_path (call first thing in main).
void dos_env_init(const char* argv0);
// The value of a variable, "" when unset. Path lists (PATH, INCLUDE,
// DBPATH) in host form are translated into DOS form through the drive map.
std::string dos_getenv(const char* name);
bool dos_env_isset(const char* name);
// Puts "NAME=VALUE" into the program's own environment, which children
// inherit: replaces or adds NAME, and an empty VALUE removes it. The text
// itself becomes part of the environment (putenv): it must stay valid and
// unchanged for as long as the entry stands. Returns 0, or -1 for a text
// without '=' or an empty name.
int dos_putenv(char* entry);
// Translates a path list value if it is in host form (no ';', every
// ':'-separated entry starting with '/'); otherwise returns it unchanged.
std::string dos_path_list(const std::string& value);
// The running program's host executable in DOS form, "" when unmapped.
std::string dos_program_path();
// Copies the value of an environment variable into `out` ("" when unset).
// Returns 1, or 0 with `out` empty (when size > 0) when the value does not
// fit `size` bytes: a value cut short would name another path or setting.
int env_value(const char* name, char* out, size_t size);
