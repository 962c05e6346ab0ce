// Files named by the records (a DOS directory and name, an alias for a host
// name no DOS name carries) as zav shows them: host paths, relative to the
// working directory where they lie in it. Each path is resolved once and
// remembered, so that a list or a report of thousands of rows pays for
// each file once.
#pragma once
#include <string>

// The host path of `dos_path`; `dos_path` itself when it cannot be resolved.
std::string menu_host_path(const std::string& dos_path);
// The last component of menu_host_path.
std::string menu_host_base(const std::string& dos_path);
