// DOS path resolution as the platform's own services use it: the drive,
// the host names of every component from the drive root, and whether the
// object exists. dos_resolve and dos_full_path are built on it.
#pragma once
#include <string>
#include <sys/stat.h>
#include <vector>

struct DosResolved {
    int drive = 0;                        // 1..26
    std::vector<std::string> parts;       // host names below the drive root
    std::string host;                     // host path of the object
    bool exists = false;                  // false: last component not found
    // The object's host status (links followed) when the resolution took it
    // anyway, so that a caller about to stat the object can use it.
    bool stat_known = false;
    struct stat st = {};
};

// Resolves a DOS path. Every directory on the way must exist (else 3);
// the last component must exist when must_exist (else 2). Unmapped drive:
// 15. An empty path is 3. The empty directory part of "X:" or of a bare
// name is the drive's current directory.
int dos_resolve_path(const char* path, bool must_exist, DosResolved* out);

// The host path of a DOS path whose components are all taken as written,
// which is what the resolution takes whenever that path exists: false (and
// nothing asked of the host) when the path is empty, names no mapped drive,
// names only a directory of the drive (no component) or has a "." or ".."
// component.
bool dos_exact_host(const char* path, std::string* host);

// The DOS form of resolved components: "X:\DIR\NAME", upper case.
std::string dos_form(int drive, const std::vector<std::string>& parts);

// Makes sure drives_init has run (lazily, for callers that did not).
void drives_ensure();
