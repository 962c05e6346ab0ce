// The lock of the data directory: flock on its lock file, which also names
// the process that holds it, for the message of a command that waits.
#include "programs/zav/data_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "programs/zav/signals.h"

const char kZavLockName[] = "zav.lock";

namespace {

enum { POLL_MS = 50 };

int g_lock_fd = -1;
int g_search_fd = -1;
bool g_said = false;  // this command has said that it waits (once is enough)
const char kSearchLockName[] = "zav-search.lock";

// The process id written into the lock file by the holder, "" when none
// or when that process is gone (the lock is then held by something else).
std::string holder_of(int fd) {
    char buf[32] = {};
    ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return "";
    std::string s(buf, static_cast<size_t>(n));
    s = s.substr(0, s.find_first_not_of("0123456789"));
    long pid = s.empty() ? 0 : std::atol(s.c_str());
    if (pid <= 0 || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) return "";
    return s;
}

void note_holder(int fd) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(fd, 0) == 0 && pwrite(fd, buf, static_cast<size_t>(n), 0) < 0) {
        // The pid is only for the message of a waiting command.
    }
}

long long now_ms() {
    timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Takes a lock on `name` of the data directory (created when missing) as
// zav_lock_data_dir says. The descriptor, or -1 with a message.
int lock_file(const std::string& data_dir, const char* name, bool shared, int timeout_s, std::string* message) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) {
        *message = "cannot create data directory " + data_dir + ": " + ec.message();
        return -1;
    }
    std::string path = data_dir + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *message = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    long long deadline = now_ms() + static_cast<long long>(timeout_s) * 1000;
    for (;;) {
        if (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *message = "cannot lock " + path + ": " + std::strerror(errno);
            close(fd);
            return -1;
        }
        std::string holder = holder_of(fd);
        std::string who = holder.empty() ? "another zav command" : "the zav command of process " + holder;
        if (zav_signal_noted()) {
            *message = "interrupted while waiting for " + who;
            close(fd);
            return -1;
        }
        if (now_ms() >= deadline) {
            *message = "gave up after " + std::to_string(timeout_s) + " s waiting for " + who +
                       " to finish with " + data_dir;
            close(fd);
            return -1;
        }
        if (!g_said) {
            std::fprintf(stderr, "zav: waiting for %s to finish with %s\n", who.c_str(), data_dir.c_str());
            std::fflush(stderr);
            g_said = true;
        }
        usleep(POLL_MS * 1000);
    }
    // A shareable holder leaves the name of an exclusive one's process
    // alone (several share it at once).
    if (!shared) note_holder(fd);
    return fd;
}

}  // namespace

int zav_lock_data_dir(const std::string& data_dir, bool shared, int timeout_s, std::string* message) {
    int fd = lock_file(data_dir, kZavLockName, shared, timeout_s, message);
    if (fd < 0) return 1;
    // The descriptor stays open (and the lock held) until the process ends.
    g_lock_fd = fd;
    return 0;
}

int zav_lock_searches(const std::string& data_dir, int timeout_s, std::string* message) {
    if (g_search_fd >= 0) return 0;
    g_search_fd = lock_file(data_dir, kSearchLockName, false, timeout_s, message);
    return g_search_fd < 0 ? 1 : 0;
}

void zav_unlock_searches() {
    if (g_search_fd >= 0) close(g_search_fd);
    g_search_fd = -1;
}

int zav_lock_fd() { return g_lock_fd; }
