// Free space of a drive (DOS function 36h) in 32-bit counts.
#pragma once
#include <cstdint>

struct DosFreeSpace {
    uint32_t sectors_per_cluster;
    uint32_t bytes_per_sector;
    uint32_t free_clusters;
    uint32_t total_clusters;
};

// drive 0 = current, 1 = A. 0, or -1 with DOS_INVALID_DRIVE.
int dos_free_space(int drive, DosFreeSpace* out);

// Test double: the free space reported is at most `bytes` (UINT64_MAX,
// the default: what the host says).
void dos_free_space_limit(uint64_t bytes);

// The volume serial number of a drive (DOS function 6900h, get media ID):
// the identity of the host file system that holds the drive's directory,
// so that two letters mapped into one file system report the same number
// and two file systems differ. drive 0 = current, 1 = A. 0, or -1 with
// DOS_INVALID_DRIVE.
int dos_volume_serial(int drive, uint32_t* serial);
