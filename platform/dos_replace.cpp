// Replacing a file in one step through a new file and a rename.
#include "platform/dos_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_handle_adopt.h"
#include "platform/dos_resolve.h"
#include "platform/host_fs.h"

namespace {

int fail(int code) {
    dos_set_error(code);
    return -1;
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so a further "/name" can be appended
// to each result.
std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets when it replaces nothing.
mode_t new_file_mode() {
    // umask reports the old mask only by setting a new one, so it is put back at once. A mask of
    // 022 gives mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives the new file `fd` the owner, group and permission bits of `like`
// as far as the host lets us: a group it refuses leaves the group no more
// than others may; set-id bits are not copied to a file another owns.
void take_owner_and_mode(int fd, const struct stat& like) {
    if (fchown(fd, like.st_uid, like.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), like.st_gid) != 0) {
        // Only a privileged process may give the file away; a group we are
        // not in stays ours.
    }
    struct stat now = {};
    mode_t mode = like.st_mode & 0777;
    if (fstat(fd, &now) == 0 && now.st_gid != like.st_gid) mode &= ~static_cast<mode_t>(070) | ((mode & 07) << 3);
    if (now.st_uid == like.st_uid && now.st_gid == like.st_gid) mode |= like.st_mode & 07000;
    fchmod(fd, mode);
}

// The work file of a replacement: ".zav-new-PID-" and six characters, PID
// the process that made it.
const char kWorkPrefix[] = ".zav-new-";

// The process number in a work file's name, 0 when the name is none.
long work_file_owner(const char* name) {
    size_t prefix = sizeof kWorkPrefix - 1;
    if (std::strncmp(name, kWorkPrefix, prefix) != 0) return 0;
    const char* p = name + prefix;
    long pid = 0;
    for (; *p >= '0' && *p <= '9' && pid < 100000000; ++p) pid = pid * 10 + (*p - '0');
    if (p == name + prefix || *p != '-' || std::strlen(p + 1) != 6) return 0;
    return pid;
}

// Removes the work files a killed program left in `dir`: only files of
// that name whose process is gone, never a link or a directory.
void remove_stale_work_files(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        long pid = work_file_owner(e->d_name);
        if (pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    }
    closedir(d);
}

}  // namespace

int dos_replace_open(const char* path, DosReplace* r, int model) {
    *r = DosReplace{};
    DosResolved res;
    int rc = dos_resolve_path(path, false, &res);
    if (rc) return fail(rc == DOS_FILE_NOT_FOUND ? DOS_PATH_NOT_FOUND : rc);
    std::string target = res.host;
    struct stat st = {};
    bool exists = res.exists && stat(target.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode) || host_read_only(target, st)) return fail(DOS_ACCESS_DENIED);
        char real[PATH_MAX];
        if (realpath(target.c_str(), real)) target = real;
    }
    remove_stale_work_files(directory_of(target));
    std::string temp = directory_of(target) + "/" + kWorkPrefix + std::to_string(getpid()) + "-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(host_dos_error(errno, DOS_PATH_NOT_FOUND));
    struct stat like = {};
    int model_fd = model >= 0 ? dos_handle_fd(model) : -1;
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only a privileged process may give the file away: ours it stays.
        }
        fchmod(fd, st.st_mode & 07777);
    } else if (model_fd >= 0 && fstat(model_fd, &like) == 0 && S_ISREG(like.st_mode)) {
        take_owner_and_mode(fd, like);
    } else {
        fchmod(fd, new_file_mode());
    }
    int handle = dos_handle_adopt(fd);
    if (handle < 0) {
        unlink(temp.c_str());
        return -1;
    }
    r->handle = handle;
    r->temp = temp;
    r->target = target;
    return handle;
}

int dos_replace_commit(DosReplace* r) {
    int rc = 0;
    if (dos_commit(r->handle) != 0) rc = dos_error();
    // Closes even after a failed commit, but the first error is the one reported. The rename needs
    // both steps to succeed.
    if (dos_close(r->handle) != 0 && !rc) rc = dos_error();
    r->handle = -1;
    if (!rc && rename(r->temp.c_str(), r->target.c_str()) != 0) rc = host_dos_error(errno, DOS_PATH_NOT_FOUND);
    if (rc) {
        unlink(r->temp.c_str());
        return fail(rc);
    }
    host_listing_forget(directory_of(r->target));
    return 0;
}

void dos_replace_cancel(DosReplace* r) {
    if (r->handle >= 0) dos_close(r->handle);
    r->handle = -1;
    if (!r->temp.empty()) unlink(r->temp.c_str());
    r->temp.clear();
}
