/*
 * Derives a directory name from the user id and the served directory's device and inode, so
 * different spellings of one served path lead to the same place. The names that host_scratch_file
 * makes are parsed again by owner_of, so both must keep to one form; the process number found
 * there decides which files are swept at the start and at the end.
 */
#include "platform/host_scratch.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/host_walk.h"

namespace {

// The process a scratch file's name "WHAT-PID-XXXXXX" carries; 0 for a
// name not of that form.
pid_t owner_of(const std::string& name) {
    // Parsed from the right because WHAT may hold dashes itself: "a-b-120-Xy12Zq" gives 120.
    size_t last = name.rfind('-');
    if (last == std::string::npos || last == 0) return 0;
    size_t before = name.rfind('-', last - 1);
    if (before == std::string::npos || before + 1 >= last) return 0;
    long pid = 0;
    for (size_t i = before + 1; i < last; ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 1L << 40) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return static_cast<pid_t>(pid);
}

// Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but may not
// be signalled.
bool running(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Removes the files of `dir` whose program is `pid` (0: whose program has
// ended).
void remove_files(const std::string& dir, pid_t pid) {
    std::vector<HostDirEntry> entries;
    if (host_read_dir(dir, &entries) != 0) return;
    for (const HostDirEntry& e : entries) {
        pid_t owner = owner_of(e.name);
        // Owner 0 is skipped, so files with names of another form stay.
        if (owner > 0 && (pid ? owner == pid : !running(owner))) (void)unlink((dir + "/" + e.name).c_str());
    }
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
    // EEXIST says nothing about who made the entry, hence this check; a mode of 0700 passes, 0750
    // does not.
    if (lstat(dir.c_str(), &own) != 0 || !S_ISDIR(own.st_mode) || own.st_uid != geteuid() || (own.st_mode & 077) != 0)
        return "";
    remove_files(dir, 0);
    return dir;
}

std::string host_scratch_file(const std::string& dir, const std::string& what) {
    std::string path = dir + "/" + what + "-" + std::to_string(getpid()) + "-XXXXXX";
    // mkstemp writes the final name over the X's in path's own buffer, so path is the real name
    // afterwards.
    int fd = mkstemp(path.data());
    if (fd < 0) return "";
    close(fd);
    return path;
}

void host_scratch_dir_remove(const std::string& dir) {
    if (dir.empty()) return;
    // The files go first because rmdir takes only an empty directory; that refusal also keeps the
    // directory while other programs have files there.
    remove_files(dir, getpid());
    (void)rmdir(dir.c_str());
}
