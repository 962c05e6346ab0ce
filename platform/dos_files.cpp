// DOS file handles over host file descriptors.
//
// The handle table has one slot per DOS handle. Slots 0..4 are the standard
// devices (input, output, error, auxiliary, printer); auxiliary and printer
// swallow output and read nothing. Files get the lowest free slot from 5 up
// to the handle count. Host descriptors are opened close-on-exec: child
// programs on the host never use DOS handles. Regular files go through the
// disk buffer, which every handle of the same host file shares.
#include "platform/dos_files.h"

#include "platform/dos_clock.h"
#include "platform/dos_error.h"
#include "platform/dos_handle_adopt.h"
#include "platform/disk_buffer.h"
#include "platform/dos_resolve.h"
#include "platform/dos_search.h"
#include "platform/host_fs.h"
#include "platform/read_ahead.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum { FIRST_FILE_HANDLE = 5, DEFAULT_HANDLES = 20, MAX_HANDLES = 255 };

struct Handle {
    bool open = false;
    int fd = -1;          // host descriptor; -1 for the auxiliary and printer devices
    bool device = false;  // one of the standard devices (never closed on the host)
    int access = 0;       // DOS access code as given
    // Regular files keep their position here and move data with positional
    // transfers, so that a seek costs no host call; other files (character
    // devices) use the host descriptor's own position.
    bool positional = false;
    int64_t position = 0;
    DiskFile* buffer = nullptr;  // the host file's disk buffer; nullptr for unbuffered files
    bool shared = false;         // opened in a mode that lets other programs write the file
    // What a read-ahead worker made of the file before this open took its
    // descriptor (platform/read_ahead.h), until dos_take_digest.
    void* digest = nullptr;
    const void* digest_context = nullptr;
    ReadAheadReleaseFn digest_release = nullptr;
};

struct FaultCountdown {
    int remaining = -1;   // successful operations before the failure; < 0 off
    int code = 0;
};

std::vector<Handle> g_handles;
int g_shared_handles = 0;   // open handles with `shared` set
FaultCountdown g_faults[5];

void ensure_table() {
    if (!g_handles.empty()) return;
    g_handles.resize(DEFAULT_HANDLES);
    const int host_fd[FIRST_FILE_HANDLE] = {0, 1, 2, -1, -1};
    for (int i = 0; i < FIRST_FILE_HANDLE; ++i) {
        g_handles[i].open = true;
        g_handles[i].device = true;
        g_handles[i].fd = host_fd[i];
        g_handles[i].access = i == 0 ? DOS_READ : DOS_WRITE;
    }
}

int fault_index(char kind) {
    switch (kind) {
    case 'r': return 0;
    case 'w': return 1;
    case 'o': return 2;
    case 's': return 3;
    case 'k': return 4;
    default: return -1;
    }
}

// True when the injected failure of this kind is due now (it fires once).
bool fault_due(char kind) {
    int i = fault_index(kind);
    if (i < 0 || g_faults[i].remaining < 0) return false;
    if (g_faults[i].remaining > 0) {
        --g_faults[i].remaining;
        return false;
    }
    g_faults[i].remaining = -1;
    dos_set_error(g_faults[i].code);
    return true;
}

int fail(int code) {
    dos_set_error(code);
    return -1;
}

// True while a countdown of the test double is set: every read and open
// then goes to the host as the countdown counts it, none through a
// read-ahead.
bool faults_armed() {
    for (const FaultCountdown& f : g_faults)
        if (f.remaining >= 0) return true;
    return false;
}

void release_digest(Handle* h) {
    if (h->digest && h->digest_release) h->digest_release(h->digest);
    h->digest = nullptr;
    h->digest_context = nullptr;
    h->digest_release = nullptr;
}

// The countdown that the programs of one run share (ZAV_FAULT_FILE): true
// when this write is the one to fail (the DOS error is set then).
bool shared_write_fault_due() {
    static const char* path = getenv("ZAV_FAULT_FILE");
    if (!path || !*path) return false;
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    bool due = false;
    if (flock(fd, LOCK_EX) == 0) {
        char text[64] = {};
        ssize_t n = pread(fd, text, sizeof text - 1, 0);
        char kind = 0;
        long count = -1, code = 0;
        if (n > 0 && sscanf(text, " %c %ld %ld", &kind, &count, &code) == 3 && kind == 'w' && count >= 0) {
            due = count == 0;
            int len = snprintf(text, sizeof text, "w %ld %ld\n", due ? -1L : count - 1, code);
            if (ftruncate(fd, 0) == 0 && pwrite(fd, text, static_cast<size_t>(len), 0) == len && due)
                dos_set_error(static_cast<int>(code));
        }
    }
    close(fd);
    return due;
}

Handle* handle_of(int handle) {
    ensure_table();
    if (handle < 0 || handle >= static_cast<int>(g_handles.size()) || !g_handles[handle].open) {
        return nullptr;
    }
    return &g_handles[handle];
}

// Takes a free slot for a host descriptor; -1 (DOS 4) when none is left.
// A regular file the descriptor can read is attached to its disk buffer
// (`truncated`: the open emptied it); one the buffer cannot take is used
// unbuffered. `known` is the file's status from its resolution just before
// the open, or nullptr: a file opened for reading only that the buffer
// would not take (no buffer of it, buffering off) is then used as that
// status says, without asking the host again. Every file that may join a
// buffer is identified by its descriptor's own status, so that the buffer
// of a file is found by the file actually opened.
int take_slot(int fd, const struct stat* known, int access, bool readable, bool truncated, bool shared) {
    ensure_table();
    for (size_t i = FIRST_FILE_HANDLE; i < g_handles.size(); ++i) {
        if (!g_handles[i].open) {
            bool read_only = (access & 7) == DOS_READ;
            bool regular = false;
            DiskFile* buffer = nullptr;
            if (known && read_only && !truncated && !disk_buffer_would_attach(*known)) {
                regular = S_ISREG(known->st_mode);
            } else {
                struct stat st;
                regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
                if (regular && readable) buffer = disk_buffer_attach(fd, st, !read_only, truncated);
            }
            g_handles[i] = Handle{true, fd, false, access, regular, 0, buffer, shared};
            if (shared && ++g_shared_handles == 1) (void)disk_buffer_set_shared(true);
            return static_cast<int>(i);
        }
    }
    close(fd);
    return fail(DOS_TOO_MANY_FILES);
}

// Writes back what the disk buffers hold before the host is asked about a
// file by name. A failure is not this call's: it shows again on commit or
// close of the file concerned.
void settle_buffers() { (void)disk_buffer_flush_all(); }

// The status of a resolved object (links followed): the one the
// resolution took, else the host's. 0 or the host's errno.
int status_of(const DosResolved& r, struct stat* st) {
    if (r.stat_known) {
        *st = r.st;
        return 0;
    }
    return stat(r.host.c_str(), st) == 0 ? 0 : errno;
}

// The read-only rule of the attributes also holds for opening: a file
// that shows as read-only cannot be opened for writing.
bool writable(const std::string& host, const struct stat& st) { return !host_read_only(host, st); }

// A file opened for writing only is opened for reading too where the host
// allows, so that the disk buffer can fill the blocks it writes into; the
// DOS access code still refuses reads.
int open_resolved(const DosResolved& r, const struct stat& st, int mode, int access) {
    const int flags[3] = {O_RDONLY, O_WRONLY, O_RDWR};
    int fd = -1;
    bool readable = mode != DOS_WRITE;
    if (!readable) {
        fd = open(r.host.c_str(), O_RDWR | O_CLOEXEC, 0);
        readable = fd >= 0;
    }
    if (fd < 0) fd = open(r.host.c_str(), flags[mode] | O_CLOEXEC, 0);
    if (fd < 0) return fail(host_dos_error(errno, DOS_FILE_NOT_FOUND));
    // Deny-read and deny-none let other programs write the file.
    int sharing = access & 0x70;
    return take_slot(fd, &st, access, readable, false, sharing == 0x30 || sharing == 0x40);
}

// A handle on the null device: no host descriptor, so reads give nothing
// and writes are taken whole, as for the auxiliary and printer devices.
int take_null_slot(int access) {
    ensure_table();
    for (size_t i = FIRST_FILE_HANDLE; i < g_handles.size(); ++i) {
        if (!g_handles[i].open) {
            g_handles[i] = Handle{};
            g_handles[i].open = true;
            g_handles[i].device = true;
            g_handles[i].access = access;
            return static_cast<int>(i);
        }
    }
    return fail(DOS_TOO_MANY_FILES);
}

// Creation mode for DOS attributes: read-only gives no write bits.
mode_t create_mode(int attr) { return (attr & DOS_ATTR_READONLY) ? 0444 : 0666; }

int create_file(const char* path, int attr, bool must_be_new, mode_t mode) {
    if (fault_due('o')) return -1;
    if (attr & (DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY)) return fail(DOS_ACCESS_DENIED);
    if (dos_is_null_device(path)) return take_null_slot(DOS_READ_WRITE);
    DosResolved r;
    int rc = dos_resolve_path(path, false, &r);
    if (rc) return rc == DOS_FILE_NOT_FOUND ? fail(DOS_PATH_NOT_FOUND) : fail(rc);
    if (r.exists) {
        if (must_be_new) return fail(DOS_FILE_EXISTS);
        struct stat st;
        int err = status_of(r, &st);
        if (err) return fail(host_dos_error(err, DOS_PATH_NOT_FOUND));
        if (!S_ISREG(st.st_mode) || !writable(r.host, st)) return fail(DOS_ACCESS_DENIED);
    }
    int flags = O_RDWR | O_CREAT | (must_be_new ? O_EXCL : O_TRUNC) | O_CLOEXEC;
    int fd = open(r.host.c_str(), flags, mode);
    if (fd < 0) return fail(host_dos_error(errno, DOS_PATH_NOT_FOUND));
    return take_slot(fd, nullptr, DOS_READ_WRITE, true, true, (attr & DOS_ATTR_SHAREABLE) != 0);
}

// A handle reading `fd`, a regular file or a character device of status
// `st` opened O_NONBLOCK; the sharing bits of `access` as dos_open takes them.
int take_reading_slot(int fd, const struct stat& st, int access) {
    // A device reads as a device does; a disk file reads alike either way.
    if (S_ISCHR(st.st_mode)) (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int sharing = access & 0x70;
    return take_slot(fd, &st, access, true, false, sharing == 0x30 || sharing == 0x40);
}

// Opens for reading the file that the path names as written, with one walk
// of the host path: its status then comes from the descriptor. -1, with
// nothing taken, when that does not open a file or a character device: the
// resolution then decides, and reports the error. (Non-blocking, so that a
// pipe does not wait for a writer before it is refused.)
int open_exact_for_reading(const char* path, int access) {
    std::string host;
    if (!dos_exact_host(path, &host)) return -1;
    // The file a read-ahead worker opened, else opened now.
    struct stat st;
    ReadAheadTaken ahead;
    int fd = -1;
    if (!faults_armed() && read_ahead_take(host, &ahead)) {
        fd = ahead.fd;
        st = ahead.st;  // a regular file, as the worker found it
    } else {
        fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return -1;
        if (fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))) {
            close(fd);
            return -1;
        }
    }
    int handle = take_reading_slot(fd, st, access);
    if (handle >= 0) {
        Handle& h = g_handles[handle];
        h.digest = ahead.digest;
        h.digest_context = ahead.context;
        h.digest_release = ahead.release;
    } else if (ahead.digest && ahead.release) {
        ahead.release(ahead.digest);
    }
    return handle;
}

// dos_open past its fault countdown.
int open_file(const char* path, int access) {
    int mode = access & 7;
    if (mode > DOS_READ_WRITE) return fail(DOS_INVALID_ACCESS);
    if (dos_is_null_device(path)) return take_null_slot(access);
    if (mode == DOS_READ) {
        int h = open_exact_for_reading(path, access);
        if (h >= 0) return h;
    }
    DosResolved r;
    int rc = dos_resolve_path(path, true, &r);
    if (rc) return fail(rc);
    struct stat st;
    int err = status_of(r, &st);
    if (err) return fail(host_dos_error(err, DOS_FILE_NOT_FOUND));
    // Directories, sockets and pipes are not files to DOS; character
    // devices (such as the host's null device) are.
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return fail(DOS_ACCESS_DENIED);
    if (mode != DOS_READ && !writable(r.host, st)) return fail(DOS_ACCESS_DENIED);
    return open_resolved(r, st, mode, access);
}

}  // namespace

int dos_open(const char* path, int access) {
    if (fault_due('o')) return -1;
    return open_file(path, access);
}

bool dos_is_null_device(const char* path) {
    if (!path) return false;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || (*p == ':' && p == path + 1)) name = p + 1;
    size_t n = std::strlen(name);
    if (n == 4 && name[3] == ':') n = 3;
    return n == 3 && (name[0] | 0x20) == 'n' && (name[1] | 0x20) == 'u' && (name[2] | 0x20) == 'l';
}

bool dos_same_file(const char* a, const char* b) {
    if (dos_is_null_device(a) || dos_is_null_device(b)) return false;
    DosResolved ra, rb;
    struct stat sa, sb;
    if (dos_resolve_path(a, true, &ra) || dos_resolve_path(b, true, &rb)) return false;
    if (status_of(ra, &sa) || status_of(rb, &sb)) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int dos_open_found(const DosFindData* dta, int access) {
    if (fault_due('o')) return -1;
    if ((access & 7) != DOS_READ) return fail(DOS_INVALID_ACCESS);
    std::string path;
    if (!dos_find_exact_path(dta, &path)) return fail(DOS_FILE_NOT_FOUND);
    struct stat st;
    int fd = dos_find_take_descriptor(dta, &st);
    if (fd >= 0) return take_reading_slot(fd, st, access);
    return open_file(path.c_str(), access);
}

int dos_create(const char* path, int attr) { return create_file(path, attr, false, create_mode(attr)); }

int dos_create_new(const char* path, int attr) { return create_file(path, attr, true, create_mode(attr)); }

int dos_create_private(const char* path) { return create_file(path, 0, true, 0600); }

int32_t dos_read(int handle, void* buf, uint32_t count) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    if (fault_due('r')) return -1;
    if ((h->access & 7) == DOS_WRITE && !h->device) return fail(DOS_ACCESS_DENIED);
    if (h->fd < 0) return 0;
    if (count > INT32_MAX) count = INT32_MAX;
    uint32_t done = 0;
    if (h->buffer) {
        int err = disk_buffer_read(h->buffer, h->position, buf, count, &done);
        if (err && done == 0) return fail(host_dos_error(err, DOS_ACCESS_DENIED));
        h->position += done;
        return static_cast<int32_t>(done);
    }
    char* out = static_cast<char*>(buf);
    // Files are read in full: a regular file gives fewer bytes than asked
    // only at its end, so one transfer tells. A device returns what one
    // read gives (a line of a terminal, a chunk of a pipe), as DOS does for
    // the console.
    while (done < count) {
        ssize_t n = h->positional ? pread(h->fd, out + done, count - done, h->position + done)
                                  : read(h->fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (done) break;
            return fail(host_dos_error(errno, DOS_ACCESS_DENIED));
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
        if (h->device || h->positional) break;
    }
    h->position += done;
    return static_cast<int32_t>(done);
}

int32_t dos_write(int handle, const void* buf, uint32_t count) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    if (fault_due('w')) return -1;
    if (fault_due('k')) raise(SIGKILL);  // a test's kill at this very write
    if ((h->access & 7) == DOS_READ && !h->device) return fail(DOS_ACCESS_DENIED);
    if (h->fd < 0) return static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count);
    if (!h->device && shared_write_fault_due()) return -1;
    if (count == 0) {
        if (h->device) return 0;
        if (h->buffer) {
            int err = disk_buffer_truncate(h->buffer, h->position);
            return err ? fail(host_dos_error(err, DOS_ACCESS_DENIED)) : 0;
        }
        off_t pos = h->positional ? h->position : lseek(h->fd, 0, SEEK_CUR);
        if (pos < 0 || ftruncate(h->fd, pos) != 0) return fail(host_dos_error(errno, DOS_ACCESS_DENIED));
        return 0;
    }
    if (count > INT32_MAX) count = INT32_MAX;
    uint32_t done = 0;
    if (h->buffer) {
        int err = disk_buffer_write(h->buffer, h->position, buf, count, &done);
        // As below: a full disk, or a failure after some bytes, gives the
        // count that was taken.
        if (err && err != ENOSPC && err != EFBIG && done == 0) return fail(host_dos_error(err, DOS_ACCESS_DENIED));
        h->position += done;
        return static_cast<int32_t>(done);
    }
    const char* in = static_cast<const char*>(buf);
    while (done < count) {
        ssize_t n = h->positional ? pwrite(h->fd, in + done, count - done, h->position + done)
                                  : write(h->fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A full disk is not an error to DOS: the count written is
            // smaller than the count asked for.
            if (errno == ENOSPC || errno == EFBIG || done) break;
            return fail(host_dos_error(errno, DOS_ACCESS_DENIED));
        }
        done += static_cast<uint32_t>(n);
    }
    h->position += done;
    return static_cast<int32_t>(done);
}

int32_t dos_seek(int handle, int32_t offset, int whence) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    if (fault_due('s')) return -1;
    if (whence < DOS_SEEK_SET || whence > DOS_SEEK_END) return fail(DOS_INVALID_FUNCTION);
    if (h->device) return 0;
    if (h->positional) {
        int64_t base = 0;
        if (whence == DOS_SEEK_CUR) base = h->position;
        if (whence == DOS_SEEK_END && h->buffer) base = disk_buffer_size(h->buffer);
        if (whence == DOS_SEEK_END && !h->buffer) {
            struct stat st;
            if (fstat(h->fd, &st) != 0) return fail(host_dos_error(errno, DOS_ACCESS_DENIED));
            base = st.st_size;
        }
        int64_t pos = base + offset;
        if (pos < 0) return fail(DOS_INVALID_FUNCTION);
        if (pos > INT32_MAX) return fail(DOS_ACCESS_DENIED);
        h->position = pos;
        return static_cast<int32_t>(pos);
    }
    const int host_whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t pos = lseek(h->fd, offset, host_whence[whence]);
    if (pos < 0) return fail(errno == EINVAL ? DOS_INVALID_FUNCTION : host_dos_error(errno, DOS_ACCESS_DENIED));
    if (pos > INT32_MAX) return fail(DOS_ACCESS_DENIED);
    return static_cast<int32_t>(pos);
}

int dos_device_info(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    return h->positional ? 0 : DOS_DEVICE_CHAR;
}

int dos_close(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    int rc = 0;
    int err = h->buffer ? disk_buffer_detach(h->buffer, h->fd) : 0;
    if (!h->device && close(h->fd) != 0 && errno != EINTR && !err) err = errno;
    if (err) rc = fail(host_dos_error(err, DOS_ACCESS_DENIED));
    if (h->shared && --g_shared_handles == 0) (void)disk_buffer_set_shared(false);
    release_digest(h);
    *h = Handle{};
    return rc;
}

void* dos_take_digest(int handle, const void** context) {
    Handle* h = handle_of(handle);
    if (context) *context = nullptr;
    if (!h || !h->digest) return nullptr;
    // A file this process buffers may hold changes the worker never saw.
    if (h->buffer) {
        release_digest(h);
        return nullptr;
    }
    void* digest = h->digest;
    if (context) *context = h->digest_context;
    h->digest = nullptr;
    h->digest_context = nullptr;
    h->digest_release = nullptr;
    return digest;
}

int dos_commit(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    if (h->device) return 0;
    if (h->buffer) {
        int err = disk_buffer_flush(h->buffer, true);
        return err ? fail(host_dos_error(err, DOS_ACCESS_DENIED)) : 0;
    }
    if (fsync(h->fd) != 0 && errno != EINVAL) return fail(host_dos_error(errno, DOS_ACCESS_DENIED));
    return 0;
}

int dos_hold_writes(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    if (h->device || !h->positional || h->fd < 0) return fail(DOS_ACCESS_DENIED);
    if (!h->buffer) {
        // Opened without a buffer: the handle and every other one of the
        // file in this program join one now, so that all of them see what
        // is held.
        struct stat st;
        if (fstat(h->fd, &st) != 0) return fail(host_dos_error(errno, DOS_ACCESS_DENIED));
        for (Handle& other : g_handles) {
            struct stat ost;
            if (!other.open || other.buffer || !other.positional || other.fd < 0 || fstat(other.fd, &ost) != 0 ||
                ost.st_dev != st.st_dev || ost.st_ino != st.st_ino)
                continue;
            other.buffer = disk_buffer_attach_to_hold(other.fd, st, (other.access & 7) != DOS_READ);
            if (!other.buffer) return fail(DOS_INSUFFICIENT_MEMORY);
        }
    }
    int err = disk_buffer_hold(h->buffer);
    return err ? fail(host_dos_error(err, DOS_ACCESS_DENIED)) : 0;
}

int dos_release_writes(int handle) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    if (!h->buffer) return 0;
    int err = disk_buffer_release(h->buffer);
    return err ? fail(host_dos_error(err, DOS_ACCESS_DENIED)) : 0;
}

uint32_t dos_held_bytes(int handle) {
    Handle* h = handle_of(handle);
    if (!h || !h->buffer) return 0;
    uint64_t n = disk_buffer_held_bytes(h->buffer);
    return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

int dos_delete(const char* path) {
    settle_buffers();
    DosResolved r;
    int rc = dos_resolve_path(path, true, &r);
    if (rc) return fail(rc);
    struct stat st;
    if (lstat(r.host.c_str(), &st) != 0) return fail(host_dos_error(errno, DOS_FILE_NOT_FOUND));
    if (S_ISDIR(st.st_mode)) return fail(DOS_ACCESS_DENIED);
    struct stat target;
    if (S_ISREG(st.st_mode) || (S_ISLNK(st.st_mode) && stat(r.host.c_str(), &target) == 0)) {
        if (S_ISLNK(st.st_mode)) st = target;
        if (!writable(r.host, st)) return fail(DOS_ACCESS_DENIED);
    }
    if (unlink(r.host.c_str()) != 0) return fail(host_dos_error(errno, DOS_FILE_NOT_FOUND));
    return 0;
}

int dos_rename(const char* from, const char* to) {
    settle_buffers();
    DosResolved src;
    int rc = dos_resolve_path(from, true, &src);
    if (rc) return fail(rc);
    DosResolved dst;
    rc = dos_resolve_path(to, false, &dst);
    if (rc) return fail(rc == DOS_FILE_NOT_FOUND ? DOS_PATH_NOT_FOUND : rc);
    if (src.drive != dst.drive) return fail(DOS_NOT_SAME_DEVICE);
    // DOS never replaces an existing name (the same file under another
    // case of its name may be renamed).
    if (dst.exists && dst.host != src.host) return fail(DOS_ACCESS_DENIED);
    if (rename(src.host.c_str(), dst.host.c_str()) != 0) {
        return fail(host_dos_error(errno, DOS_PATH_NOT_FOUND));
    }
    return 0;
}

// Resolves an existing object that is asked about or changed by name, with
// its status; the disk buffers are written back first so that the host
// tells the truth about it. 0 or a DOS error.
static int resolve_existing(const char* path, DosResolved* r, struct stat* st) {
    settle_buffers();
    int rc = dos_resolve_path(path, true, r);
    if (rc) return rc;
    int err = status_of(*r, st);
    return err ? host_dos_error(err, DOS_FILE_NOT_FOUND) : 0;
}

int dos_name_kind(const char* path) {
    DosResolved r;
    int rc = dos_resolve_path(path, false, &r);
    if (rc) return fail(rc == DOS_FILE_NOT_FOUND ? DOS_PATH_NOT_FOUND : rc);
    struct stat st;
    if (lstat(r.host.c_str(), &st) != 0)
        return errno == ENOENT ? DOS_NAME_FREE : fail(host_dos_error(errno, DOS_PATH_NOT_FOUND));
    if (S_ISLNK(st.st_mode)) return DOS_NAME_LINK;
    return S_ISREG(st.st_mode) ? DOS_NAME_FILE : DOS_NAME_OTHER;
}

int dos_get_attr(const char* path) {
    DosResolved r;
    struct stat st;
    int rc = resolve_existing(path, &r, &st);
    if (rc) return fail(rc);
    std::string name = r.parts.empty() ? "" : r.parts.back();
    return host_attributes(r.host, name, st);
}

int dos_set_attr(const char* path, int attr) {
    if (attr & (DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY)) return fail(DOS_ACCESS_DENIED);
    DosResolved r;
    struct stat st;
    int rc = resolve_existing(path, &r, &st);
    if (rc) return fail(rc);
    if (S_ISDIR(st.st_mode)) return 0;
    // Only read-only has a host form; hidden, system and archive have none
    // and are accepted without effect. Clearing read-only gives the owner
    // write permission back, and group and others what the umask allows.
    mode_t mode = st.st_mode & 07777;
    if (attr & DOS_ATTR_READONLY) {
        mode &= ~static_cast<mode_t>(0222);
    } else if ((mode & 0222) == 0) {
        mode_t mask = umask(0);
        umask(mask);
        mode |= S_IWUSR | (0222 & ~mask);
    }
    if (chmod(r.host.c_str(), mode) != 0) return fail(host_dos_error(errno, DOS_FILE_NOT_FOUND));
    return 0;
}

int dos_get_ftime(int handle, uint16_t* date, uint16_t* time) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    struct stat st;
    if (h->buffer) (void)disk_buffer_flush(h->buffer, false);  // the time of the last write-back
    if (h->fd < 0 || fstat(h->fd, &st) != 0) return fail(DOS_INVALID_HANDLE);
    dos_pack_time(static_cast<long long>(st.st_mtime), date, time);
    return 0;
}

int dos_set_ftime(int handle, uint16_t date, uint16_t time) {
    Handle* h = handle_of(handle);
    if (!h) return fail(DOS_INVALID_HANDLE);
    if (h->device) return 0;
    // Blocks written back later would stamp the file with the time of
    // that write: they go first.
    if (h->buffer) {
        int err = disk_buffer_flush(h->buffer, false);
        if (err) return fail(host_dos_error(err, DOS_ACCESS_DENIED));
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(dos_unpack_time(date, time));
    times[1].tv_nsec = 0;
    if (futimens(h->fd, times) != 0) return fail(host_dos_error(errno, DOS_ACCESS_DENIED));
    return 0;
}

int dos_flush_buffers() {
    int err = disk_buffer_flush_all();
    return err ? fail(host_dos_error(err, DOS_ACCESS_DENIED)) : 0;
}

int dos_set_handle_count(int count) {
    ensure_table();
    if (count < 0 || count > MAX_HANDLES) return fail(DOS_TOO_MANY_FILES);
    size_t wanted = static_cast<size_t>(count < DEFAULT_HANDLES ? int{DEFAULT_HANDLES} : count);
    for (size_t i = wanted; i < g_handles.size(); ++i) {
        if (g_handles[i].open) return fail(DOS_TOO_MANY_FILES);
    }
    g_handles.resize(wanted);
    return 0;
}

int dos_handle_count() {
    ensure_table();
    return static_cast<int>(g_handles.size());
}

void dos_fail_after(char kind, int count, int code) {
    int i = fault_index(kind);
    if (i < 0) return;
    g_faults[i].remaining = count < 0 ? -1 : count;
    g_faults[i].code = code;
}

int dos_set_buffers(int count) {
    if (disk_buffer_set_blocks(count) != 0) return fail(DOS_INVALID_FUNCTION);
    return 0;
}

DosBufferScope::DosBufferScope(int blocks) : before(disk_buffer_blocks()) { (void)disk_buffer_set_blocks(blocks); }

DosBufferScope::~DosBufferScope() { (void)disk_buffer_set_blocks(before); }

int dos_handle_adopt(int fd) { return take_slot(fd, nullptr, DOS_READ_WRITE, true, true, false); }

int dos_handle_fd(int handle) {
    Handle* h = handle_of(handle);
    return h ? h->fd : -1;
}
