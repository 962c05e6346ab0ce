#include "platform/host_scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/host_walk.h"

namespace {

// Removes the entries of `dir` that are no directories.
void empty_dir(const std::string& dir) {
    std::vector<HostDirEntry> entries;
    if (host_read_dir(dir, &entries) != 0) return;
    for (const HostDirEntry& e : entries) (void)unlink((dir + "/" + e.name).c_str());
}

}  // namespace

std::string host_scratch_dir(const std::string& parent, const std::string& prefix, const std::string& served) {
    struct stat st;
    if (parent.empty() || stat(served.c_str(), &st) != 0) return "";
    char name[128];
    std::snprintf(name, sizeof name, "%s-%lu-%llx-%llx", prefix.c_str(), static_cast<unsigned long>(geteuid()),
                  static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
    std::string dir = parent + (parent.back() == '/' ? "" : "/") + name;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
    struct stat own;
    if (lstat(dir.c_str(), &own) != 0 || !S_ISDIR(own.st_mode) || own.st_uid != geteuid() || (own.st_mode & 077) != 0)
        return "";
    empty_dir(dir);
    return dir;
}

void host_scratch_dir_remove(const std::string& dir) {
    if (dir.empty()) return;
    empty_dir(dir);
    (void)rmdir(dir.c_str());
}
