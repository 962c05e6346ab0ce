// What git does not ignore below a directory, for the directory walk: git
// runs as a child (an argument vector, no shell) when it is installed.
#pragma once
#include <string>
#include <vector>

enum GitFiles {
    GIT_FILES_LISTED = 0,    // the directory lies in a work tree: its files listed
    GIT_FILES_NO_REPO = 1,   // it lies in none (or git refused it)
    GIT_FILES_NO_GIT = 2,    // git is not installed
    GIT_FILES_FAILED = 3,    // git could not be asked (no scratch file, a signal)
};

// The tracked files and the untracked ones git does not ignore below `dir`
// (an absolute host path), relative to it, as git lists them (deleted
// files included: the caller looks at each).
int zav_git_files(const std::string& dir, std::vector<std::string>* paths);

// Says once, on standard error, that git is not installed although `dir`
// lies in a git work tree (a ".git" in it or above it): what git ignores
// is searched too.
void zav_note_no_git(const std::string& dir);
