// The scratch directory of one fuzz run: $TMPDIR/zavfuzz.PID.XXXXXX (or
// below /tmp), removed with everything in it when the run ends. A run ended
// by a signal or a finding leaves its directory behind; the next run
// removes every such directory whose process is gone. Nothing else is
// touched: only directories of this form, owned by the same user, whose
// named process no longer exists.
#pragma once
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"

namespace fuzz_scratch {

inline std::string temp_root() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// The process number of a scratch directory's name, or 0 when the name is
// not one of ours ("zavfuzz.", digits, ".", six characters).
inline long owner_of(const std::string& name) {
    const std::string prefix = "zavfuzz.";
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    size_t dot = name.find('.', prefix.size());
    if (dot == std::string::npos || dot == prefix.size() || name.size() != dot + 7) return 0;
    long pid = 0;
    for (size_t i = prefix.size(); i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

inline void remove_leftovers(const std::string& root) {
    DIR* d = opendir(root.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        long pid = owner_of(name);
        if (pid <= 0 || pid == getpid()) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::string path = root + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    closedir(d);
}

inline std::string& dir_storage() {
    static std::string dir;
    return dir;
}

inline void remove_own() {
    std::error_code ec;
    if (!dir_storage().empty()) std::filesystem::remove_all(dir_storage(), ec);
}

}  // namespace fuzz_scratch

// The run's scratch directory (made on the first call), drive C: mapped to
// it, the handle count raised. The working directory is left as it is, so
// that corpus paths relative to it keep working.
inline const std::string& fuzz_scratch_dir() {
    std::string& dir = fuzz_scratch::dir_storage();
    if (!dir.empty()) return dir;
    std::string root = fuzz_scratch::temp_root();
    fuzz_scratch::remove_leftovers(root);
    std::string pattern = root + "/zavfuzz." + std::to_string(getpid()) + ".XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    std::atexit(fuzz_scratch::remove_own);
    setenv("ZAV_DRIVES", ("C:" + dir).c_str(), 1);
    unsetenv("DBPATH");
    std::string err;
    if (!drives_init(&err)) std::abort();
    dos_set_handle_count(47);
    return dir;
}
