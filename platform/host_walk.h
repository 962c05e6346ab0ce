// Listing host directories for the menu program's walk over a tree: the
// entries of one directory with their kinds, as the host has them (links
// are not followed), and the kind of one path.
#pragma once
#include <string>
#include <vector>

enum HostKind {
    HOST_KIND_MISSING = 0,   // no such path (or a path through a non-directory)
    HOST_KIND_FILE = 1,      // a regular file
    HOST_KIND_DIR = 2,       // a directory
    HOST_KIND_LINK = 3,      // a symbolic link (only when links are not followed)
    HOST_KIND_OTHER = 4,     // a device, a pipe, a socket, or a link to nothing
};

struct HostDirEntry {
    std::string name;
    int kind = HOST_KIND_OTHER;
};

// The entries of directory `dir` (without "." and "..") in the order the
// host gives them, each with its kind as lstat sees it. 0, or the errno of
// the failed open or read.
int host_read_dir(const std::string& dir, std::vector<HostDirEntry>* out);

// The kind of `path`; with `follow` a link counts as what it leads to.
int host_path_kind(const std::string& path, bool follow);
