// The work files of a directory: flock on the directory.
#include "platform/work_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/dos_resolve.h"

namespace {

// The directory this program holds, by its identity on the host.
struct Held {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};
Held g_held;

int fail(int code) {
    dos_set_error(code);
    return -1;
}

}  // namespace

int dos_hold_work_files(const char* dir) {
    DosResolved r;
    int rc = dos_resolve_path(dir && dir[0] ? dir : ".", true, &r);
    if (rc) return fail(rc == DOS_FILE_NOT_FOUND ? DOS_PATH_NOT_FOUND : rc);
    int fd = open(r.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(DOS_PATH_NOT_FOUND);
    struct stat st = {};
    if (fstat(fd, &st) == 0 && g_held.fd >= 0 && st.st_dev == g_held.dev && st.st_ino == g_held.ino) {
        close(fd);
        return 0;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK) return fail(DOS_SHARING_VIOLATION);
        return 0;   // no locks here: unguarded, as before
    }
    // The descriptor stays open, and the lock held, until the program ends.
    if (g_held.fd >= 0) close(g_held.fd);
    g_held = Held{fd, st.st_dev, st.st_ino};
    return 0;
}

bool host_work_files_held(const std::string& host_dir) {
    int fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
