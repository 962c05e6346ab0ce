// Free space in the DOS form against the host file system.
#include "platform/dos_disk.h"
#include "platform/dos_error.h"
#include "tests/platform/test_dos_scratch.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

namespace {

TEST(DosDisk, FreeSpaceMatchesTheHostFileSystem) {
    DosScratch s;
    // Drives count from 1 for A, so C is 3 and E is 5; Q, 17, stays unmapped for the failure
    // check.
    s.map("C:" + s.root + ";E:/");
    DosFreeSpace fs = {};
    ASSERT_EQ(dos_free_space(3, &fs), 0);
    struct statvfs vfs;
    ASSERT_EQ(statvfs(s.root.c_str(), &vfs), 0);
    // Widened before multiplying, so that the byte counts are formed in 64 bits.
    uint64_t cluster = uint64_t{fs.sectors_per_cluster} * fs.bytes_per_sector;
    EXPECT_EQ(fs.bytes_per_sector, 512u);
    ASSERT_GT(cluster, 0u);
    uint64_t total = uint64_t{vfs.f_blocks} * vfs.f_frsize;
    // f_bavail leaves out the blocks reserved for root, which f_bfree would include.
    uint64_t avail = uint64_t{vfs.f_bavail} * vfs.f_frsize;
    // True to within one cluster (the free count may move between calls).
    EXPECT_LE(uint64_t{fs.total_clusters} * cluster, total);
    // With the check above, this pins the total rounded down to whole clusters: 1000000 bytes in
    // 4096-byte clusters must give 244, as 245 would be 1003520.
    EXPECT_GT(uint64_t{fs.total_clusters} * cluster + cluster, total);
    EXPECT_LE(fs.free_clusters, fs.total_clusters);
    // Other programs may write between the two calls, hence 64 MiB of slack besides the cluster.
    EXPECT_NEAR(static_cast<double>(uint64_t{fs.free_clusters} * cluster), static_cast<double>(avail),
                static_cast<double>(cluster) + 64.0 * 1024 * 1024);

    drive_select(5);
    ASSERT_EQ(dos_free_space(0, &fs), 0);   // 0 = the current drive
    EXPECT_GT(fs.total_clusters, 0u);

    EXPECT_EQ(dos_free_space(17, &fs), -1);
    EXPECT_EQ(dos_error(), DOS_INVALID_DRIVE);
}

TEST(DosDisk, TheVolumeSerialNumberIsTheFileSystemsIdentity) {
    DosScratch s;
    s.dir("sub");
    std::string shm = "/dev/shm";
    s.map("C:" + s.root + ";E:" + s.root + "/sub" + ";F:" + shm);
    uint32_t c = 0, e = 0, f = 0;
    ASSERT_EQ(dos_volume_serial(3, &c), 0);
    ASSERT_EQ(dos_volume_serial(5, &e), 0);
    EXPECT_EQ(c, e) << "two letters in one file system";
    // A host where F gives no serial number skips the comparison instead of failing.
    if (dos_volume_serial(6, &f) == 0) {
        EXPECT_NE(c, f) << "a file system of its own";
    }
    EXPECT_EQ(dos_volume_serial(17, &f), -1);
    EXPECT_EQ(dos_error(), DOS_INVALID_DRIVE);
}

}  // namespace
