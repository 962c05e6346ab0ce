// The scratch directory of a served directory in a shared temporary
// directory: made private, emptied of what a killed program left, and never
// taken when someone else could have put it there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host_scratch.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(HostScratch, AScratchDirectoryIsPrivateEmptiedAndNeverSomeoneElses) {
    ScratchDir tmp;
    const fs::path served = tmp.path() / "data";
    fs::create_directories(served);
    const std::string dir = host_scratch_dir(tmp.path().string(), "zav", served.string());
    ASSERT_FALSE(dir.empty());
    struct stat st = {};
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // What a killed program left goes; the same directory serves again.
    ASSERT_TRUE(write_file(fs::path(dir) / "zav-screen-1", "left"));
    EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), dir);
    EXPECT_TRUE(fs::is_empty(dir));

    // A directory others may enter, another user's, or a link in its place
    // is not taken.
    fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
    EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), "");
    fs::permissions(dir, fs::perms::others_exec, fs::perm_options::remove);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), 1234, 1234), 0);
        EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), "");
    }
    fs::remove(dir);
    fs::create_directories(tmp.path() / "elsewhere");
    ASSERT_TRUE(write_file(tmp.path() / "elsewhere" / "keep", "theirs"));
    fs::permissions(tmp.path() / "elsewhere", fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove);
    fs::create_directory_symlink(tmp.path() / "elsewhere", dir);
    EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), "");
    EXPECT_EQ(slurp(tmp.path() / "elsewhere" / "keep"), "theirs");

    fs::remove(dir);

    const std::string again = host_scratch_dir(tmp.path().string(), "zav", served.string());
    ASSERT_TRUE(write_file(fs::path(again) / "zav-keys-1", "x"));
    host_scratch_dir_remove(again);
    EXPECT_FALSE(fs::exists(again));
    EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", (tmp.path() / "missing").string()), "");
}

}  // namespace
