// Free space of a drive from the host file system of its directory.
//
// DOS gives free space as sectors per cluster, bytes per sector and
// cluster counts. Sectors are 512 bytes; a cluster starts as the host's
// fragment size and is doubled until both counts fit 32 bits, so that a
// large disk still reports its true size (to within one cluster).
#include "platform/dos_disk.h"

#include "platform/dos_drives.h"
#include "platform/dos_error.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {
constexpr uint64_t SECTOR_BYTES = 512;
uint64_t g_free_limit = UINT64_MAX;
}

void dos_free_space_limit(uint64_t bytes) { g_free_limit = bytes; }

int dos_free_space(int drive, DosFreeSpace* out) {
    if (!drive_mapped(drive)) {
        dos_set_error(DOS_INVALID_DRIVE);
        return -1;
    }
    struct statvfs vfs;
    if (statvfs(drive_host_root(drive).c_str(), &vfs) != 0) {
        dos_set_error(DOS_INVALID_DRIVE);
        return -1;
    }
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    uint64_t total_bytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
    // What an ordinary process may still write: the blocks kept for the
    // superuser are not free space to a DOS program.
    uint64_t free_bytes = static_cast<uint64_t>(vfs.f_bavail) * unit;
    if (free_bytes > g_free_limit) free_bytes = g_free_limit;
    uint64_t sectors = unit >= SECTOR_BYTES ? unit / SECTOR_BYTES : 1;
    while (total_bytes / (sectors * SECTOR_BYTES) > 0xFFFFFFFFull) sectors *= 2;
    uint64_t cluster = sectors * SECTOR_BYTES;
    out->sectors_per_cluster = static_cast<uint32_t>(sectors);
    out->bytes_per_sector = static_cast<uint32_t>(SECTOR_BYTES);
    out->total_clusters = static_cast<uint32_t>(total_bytes / cluster);
    out->free_clusters = static_cast<uint32_t>(free_bytes / cluster);
    return 0;
}

int dos_volume_serial(int drive, uint32_t* serial) {
    struct stat st;
    if (!drive_mapped(drive) || stat(drive_host_root(drive).c_str(), &st) != 0) {
        dos_set_error(DOS_INVALID_DRIVE);
        return -1;
    }
    uint64_t dev = static_cast<uint64_t>(st.st_dev);
    *serial = static_cast<uint32_t>(dev ^ (dev >> 32));
    return 0;
}
