// The scratch directory of a command in the data directory ("zr" and the
// command's process id in hex, eight characters at most: a DOS name): the
// lists of files zav hands to a module, and the copies it searches. It
// lies on the data drive D:, so that its DOS paths stay short wherever the
// data directory is. Each command has its own (commands that share the
// data directory run at once), emptied when it begins and ends; one that a
// killed command left goes with the next command's.
#pragma once
#include <string>
#include <vector>

// Makes the directory, empty. Its host path and DOS path into *host and
// *dos. 0, or 1 with a message.
int zav_run_scratch_make(std::string* host, std::string* dos, std::string* message);

// Removes the directory with what it holds.
void zav_run_scratch_clear();

// Writes `lines` as the list file `name` of the directory (made first when
// needed), one a line. Its DOS path, or "" with a message.
std::string zav_run_scratch_list(const std::string& name, const std::vector<std::string>& lines,
                                 std::string* message);
