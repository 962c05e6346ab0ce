// A scratch directory of this user's own in the host's temporary directory,
// named after a directory it serves: a program that is killed leaves its
// scratch files there, and the next program for the same directory finds
// them and removes them.
#pragma once
#include <string>

// The scratch directory "PREFIX-UID-DEV-INO" in `parent` (TMPDIR, say) for
// the existing directory `served` (its identity on the host names it):
// made (mode 0700) when missing, emptied of the files in it when found.
// One found is taken only when it is a directory, not a link, of this
// user, that no one else may enter. Its path, or "" when none could be
// had (the caller then makes its files elsewhere).
// REQUIRES: one program at a time serves `served` (it holds a lock there):
// the files found are a program's that has ended.
std::string host_scratch_dir(const std::string& parent, const std::string& prefix, const std::string& served);

// Removes the scratch directory with the files in it.
void host_scratch_dir_remove(const std::string& dir);
