// The scratch directory of a command in the data directory ("zav-run"):
// the lists of files zav hands to a module, and the copies it searches.
// It lies on the data drive D:, so that its DOS paths stay short wherever
// the data directory is, and one command at a time uses it (the data
// directory's lock), so it is emptied when a command begins and ends.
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
