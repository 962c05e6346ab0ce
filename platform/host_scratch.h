// A scratch directory of this user's own in the host's temporary directory,
// named after a directory it serves: the programs serving that directory
// make their scratch files there, each file named with its program's
// process; one killed leaves its files behind, and the next program for
// the same directory finds them and removes them.
#pragma once
#include <string>

// The scratch directory "PREFIX-UID-DEV-INO" in `parent` (TMPDIR, say) for
// the existing directory `served` (its identity on the host names it):
// made (mode 0700) when missing. One found is taken only when it is a
// directory, not a link, of this user, that no one else may enter; the
// files in it whose program has ended are removed (those of programs
// still running stay: several may serve the directory at once). Its path,
// or "" when none could be had (the caller then makes its files
// elsewhere).
std::string host_scratch_dir(const std::string& parent, const std::string& prefix, const std::string& served);

// A fresh empty file "WHAT-PID-XXXXXX" in the scratch directory `dir`, PID
// this process's, that only its owner may read. Its path, or "" when none
// could be made.
std::string host_scratch_file(const std::string& dir, const std::string& what);

// Removes this process's files from the scratch directory, and the
// directory when no other program's are left in it.
void host_scratch_dir_remove(const std::string& dir);
