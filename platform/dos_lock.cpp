// Record locks over the host's open-file-description locks (F_OFD_SETLK).
//
// Why those and not the classic process-owned locks (F_SETLK): a classic
// lock belongs to the process and the file, so a second handle of the same
// file in the same program would share it instead of being kept out, and
// closing any descriptor of the file (a second open for a check, a
// directory search that opened it for reading) would silently drop every
// lock the program holds on it. A description's lock has neither fault:
// it is the handle's, and only the handle's close ends it.
//
// The host has no wait with a timeout for these locks, so a wait asks
// again and again, sleeping between the requests: 1 ms at first, then 2,
// then 4 ms at most. A request costs a few microseconds; what matters is
// that a waiter comes in soon after the holder lets go, since a reader and
// a writer of one set take turns at its header lock for every record.
#include "platform/dos_lock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>

#include "platform/dos_handle_adopt.h"

namespace {

enum { SLEEP_FIRST_MS = 1, SLEEP_MOST_MS = 4 };

// One request for one range: DOS_LOCK_DONE, DOS_LOCK_TIMED_OUT (held by
// another description), DOS_LOCK_FAILED.
int request(const DosLockRange& r, short type) {
    int fd = dos_handle_fd(r.handle);
    if (fd < 0 || r.length == 0 || r.offset > static_cast<uint64_t>(INT64_MAX) || r.length > static_cast<uint64_t>(INT64_MAX))
        return DOS_LOCK_FAILED;
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(r.offset);
    fl.l_len = static_cast<off_t>(r.length);
    fl.l_pid = 0;  // required by the host for description locks
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return DOS_LOCK_DONE;
    return errno == EAGAIN || errno == EACCES ? DOS_LOCK_TIMED_OUT : DOS_LOCK_FAILED;
}

// One request for every range: all granted, or none kept.
int request_all(const DosLockRange* ranges, int count, short type) {
    for (int i = 0; i < count; ++i) {
        int rc = request(ranges[i], type);
        if (rc == DOS_LOCK_DONE) continue;
        while (i-- > 0) (void)request(ranges[i], F_UNLCK);
        return rc;
    }
    return DOS_LOCK_DONE;
}

int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void sleep_ms(int64_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

int dos_lock_services() { return 1; }

uint32_t dos_ticks_to_ms(uint32_t ticks) { return static_cast<uint32_t>(uint64_t{ticks} * 10000 / 182); }

int dos_lock_ranges(const DosLockRange* ranges, int count, int exclusive, uint32_t wait_ticks) {
    if (count <= 0) return DOS_LOCK_DONE;
    short type = exclusive ? F_WRLCK : F_RDLCK;
    int rc = request_all(ranges, count, type);
    if (rc != DOS_LOCK_TIMED_OUT || wait_ticks == 0) return rc;
    int64_t deadline = now_ms() + dos_ticks_to_ms(wait_ticks);
    int64_t pause = SLEEP_FIRST_MS;
    for (;;) {
        int64_t left = deadline - now_ms();
        if (left <= 0) return DOS_LOCK_TIMED_OUT;
        sleep_ms(pause < left ? pause : left);
        if (pause < SLEEP_MOST_MS) pause *= 2;
        rc = request_all(ranges, count, type);
        if (rc != DOS_LOCK_TIMED_OUT) return rc;
    }
}

int dos_lock(int handle, uint64_t offset, uint64_t length, int exclusive, uint32_t wait_ticks) {
    DosLockRange range;
    range.handle = handle;
    range.offset = offset;
    range.length = length;
    return dos_lock_ranges(&range, 1, exclusive, wait_ticks);
}

int dos_lock_held(int handle, uint64_t offset, uint64_t length) {
    int fd = dos_handle_fd(handle);
    if (fd < 0 || length == 0 || offset > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX))
        return DOS_LOCK_FAILED;
    struct flock fl = {};
    fl.l_type = F_WRLCK;  // any lock of another description stands in its way
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return DOS_LOCK_FAILED;
    return fl.l_type != F_UNLCK;
}

int dos_unlock(int handle, uint64_t offset, uint64_t length) {
    DosLockRange range;
    range.handle = handle;
    range.offset = offset;
    range.length = length;
    return request(range, F_UNLCK) == DOS_LOCK_DONE ? DOS_LOCK_DONE : DOS_LOCK_FAILED;
}
