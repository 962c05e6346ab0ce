// The work files of a directory, held by one program at a time.
#include "platform/work_files.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "tests/platform/test_dos_scratch.h"

namespace {

TEST(WorkFiles, OneProgramAtATimeHoldsADirectorysWorkFiles) {
    DosScratch s;
    s.dir("proj");
    s.dir("other");
    s.map("C:" + s.root);
    // Two pipes set the order between the processes: the child reports on ready after its attempt
    // to hold, then blocks on done, so it is still alive while the parent checks.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t holder = fork();
    if (holder == 0) {
        char c = dos_hold_work_files("C:\\PROJ") == 0 ? 'y' : 'n';
        // Leaving by _exit keeps the forked copy from running the rest of the test or the exit
        // handlers inherited from the parent.
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(2);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_TRUE(host_work_files_held(s.path("proj")));
    EXPECT_FALSE(host_work_files_held(s.path("other")));
    EXPECT_EQ(dos_hold_work_files("C:\\PROJ"), -1);
    EXPECT_EQ(dos_error(), DOS_SHARING_VIOLATION);
    EXPECT_EQ(dos_hold_work_files("C:\\OTHER"), 0);
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    // Waiting here ensures the holder has ended before the directory is checked again; status 0
    // also shows that both its pipe transfers succeeded, since a failed one exits with 2.
    waitpid(holder, &status, 0);
    EXPECT_EQ(status, 0);
    // Free once the holder has ended; holding twice is holding.
    EXPECT_FALSE(host_work_files_held(s.path("proj")));
    EXPECT_EQ(dos_hold_work_files("C:\\PROJ"), 0);
    EXPECT_EQ(dos_hold_work_files("C:\\PROJ"), 0);
    EXPECT_EQ(dos_hold_work_files("C:\\NONE"), -1);
    EXPECT_EQ(dos_error(), DOS_PATH_NOT_FOUND);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
