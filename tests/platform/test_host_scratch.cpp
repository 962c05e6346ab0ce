// The scratch directory of a served directory in a shared temporary
// directory: made private, rid of what a killed program left but never of
// a running program's files, and never taken when someone else could have
// put it there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host_scratch.h"
#include "tests/support/scratch_dir.h"

namespace {

// The process number of a program that has ended.
pid_t ended_process() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(HostScratch, AScratchDirectoryIsPrivateAndKeepsOnlyTheFilesOfRunningPrograms) {
    ScratchDir tmp;
    const fs::path served = tmp.path() / "data";
    fs::create_directories(served);
    const std::string dir = host_scratch_dir(tmp.path().string(), "zav", served.string());
    ASSERT_FALSE(dir.empty());
    struct stat st = {};
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string mine = host_scratch_file(dir, "zav-screen");
    ASSERT_FALSE(mine.empty());
    ASSERT_EQ(stat(mine.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // What an ended program left goes; a running one's files stay (several
    // programs may serve the directory at once), as do names of no program.
    const fs::path left = fs::path(dir) / ("zav-keys-" + std::to_string(ended_process()) + "-abcdef");
    ASSERT_TRUE(write_file(left, "left"));
    ASSERT_TRUE(write_file(fs::path(dir) / "notes", "other"));
    EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), dir);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(fs::path(dir) / "notes"));
    // This program's files go when it removes the directory; another's
    // keep the directory.
    host_scratch_dir_remove(dir);
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(dir));
    fs::remove(fs::path(dir) / "notes");
    host_scratch_dir_remove(dir);
    EXPECT_FALSE(fs::exists(dir));

    // A directory others may enter, another user's, or a link in its place
    // is not taken.
    ASSERT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), dir);
    fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
    EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), "");
    fs::permissions(dir, fs::perms::others_exec, fs::perm_options::remove);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), 1234, 1234), 0);
        EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), "");
    }
    fs::remove(dir);
    fs::create_directories(tmp.path() / "elsewhere");
    ASSERT_TRUE(write_file(tmp.path() / "elsewhere" / ("zav-end-" + std::to_string(ended_process()) + "-x"), "theirs"));
    fs::permissions(tmp.path() / "elsewhere", fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove);
    fs::create_directory_symlink(tmp.path() / "elsewhere", dir);
    EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", served.string()), "");
    EXPECT_FALSE(fs::is_empty(tmp.path() / "elsewhere"));
    EXPECT_EQ(host_scratch_dir(tmp.path().string(), "zav", (tmp.path() / "missing").string()), "");
}

}  // namespace
