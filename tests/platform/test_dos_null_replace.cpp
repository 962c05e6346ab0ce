// The null device and the one-step replacement of a file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_replace.h"
#include "tests/platform/test_dos_scratch.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs the null device check and the replacement sequence (open, write, then commit or cancel)
// against a real directory tree mapped as drive C:. Each test gets a fresh tree holding sub and
// old.c. It acts through DOS names and then looks at the result through host paths, so both views
// must agree. A DosReplace carries the handle to write to and the work file's path from the open
// to the commit or cancel.
class NullAndReplace : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.dir("sub");
        s.file("old.c", "old contents\n", 0640);
        s.map("C:" + s.root);
        // Needs the mapping above; the tests' relative names such as OLD.C resolve from this
        // directory.
        ASSERT_EQ(dos_chdir("C:\\"), 0);
    }
    int write_text(int h, const std::string& text) {
        return dos_write(h, text.data(), static_cast<uint32_t>(text.size()));
    }
};

TEST_F(NullAndReplace, NullIsADeviceInAnyFormAndAnyDirectory) {
    for (const char* name : {"NUL", "nul", "NUL:", "C:\\SUB\\Nul", "sub/nul:", "C:NUL", "\\no\\such\\dir\\NUL"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(dos_is_null_device(name));
        // The list is built before the loop body runs, so all three handles are open at once, and
        // dos_create_new succeeds although the name was just created.
        for (int h : {dos_open(name, DOS_READ_WRITE), dos_create(name, 0), dos_create_new(name, 0)}) {
            // DOS gives 0 to 4 to the standard handles, so an opened file starts at 5.
            ASSERT_GE(h, 5);
            EXPECT_EQ(dos_write(h, "vanishes", 8), 8);
            char c;
            EXPECT_EQ(dos_read(h, &c, 1), 0);
            EXPECT_EQ(dos_close(h), 0);
        }
    }
    // Only a whole last component counts: NUL.C has an extension, NUL\X uses the name as a
    // directory, and C: names nothing.
    for (const char* name : {"NULL", "NU", "ANUL", "NUL.C", "NUL\\X", "C:"}) EXPECT_FALSE(dos_is_null_device(name)) << name;
    EXPECT_NE(access(s.path("nul").c_str(), F_OK), 0);
    EXPECT_NE(access(s.path("NUL").c_str(), F_OK), 0);
    EXPECT_NE(access(s.path("sub/nul:").c_str(), F_OK), 0);
}

TEST_F(NullAndReplace, CommitPutsTheNewFileInPlaceWithTheOldPermissions) {
    DosReplace r;
    ASSERT_GE(dos_replace_open("OLD.C", &r), 5);
    EXPECT_EQ(slurp(s.path("old.c")), "old contents\n");   // untouched until the commit
    ASSERT_EQ(write_text(r.handle, "new contents\n"), 13);
    ASSERT_EQ(dos_replace_commit(&r), 0);
    EXPECT_EQ(slurp(s.path("old.c")), "new contents\n");
    struct stat st;
    ASSERT_EQ(stat(s.path("old.c").c_str(), &st), 0);
    // The text arrived in a different file, so the mode 0640 from SetUp must have been carried
    // over to it.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(access(r.temp.c_str(), F_OK), 0);

    // A new name in an existing directory.
    ASSERT_GE(dos_replace_open("SUB\\FRESH.C", &r), 5);
    ASSERT_EQ(write_text(r.handle, "x"), 1);
    ASSERT_EQ(dos_replace_commit(&r), 0);
    // With no old file to take a spelling from, the host name keeps the capitals it was given,
    // while SUB still finds the existing sub.
    EXPECT_EQ(slurp(s.path("sub/FRESH.C")), "x");
}

TEST_F(NullAndReplace, CancelLeavesTheTargetAndNoStrayFile) {
    DosReplace r;
    ASSERT_GE(dos_replace_open("old.c", &r), 5);
    ASSERT_EQ(write_text(r.handle, "half"), 4);
    // Copied first, so the check below does not depend on what the cancel leaves in r.
    std::string temp = r.temp;
    dos_replace_cancel(&r);
    EXPECT_EQ(slurp(s.path("old.c")), "old contents\n");
    EXPECT_NE(access(temp.c_str(), F_OK), 0);
}

// A work file that a killed program left (its process gone) goes at the
// next replacement in its directory; one whose program still runs, one of
// another form, and anything not a plain file stay.
TEST_F(NullAndReplace, WorkFilesOfKilledProgramsAreRemovedAndNothingElse) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    // Until it is reaped, an ended child still holds its process number and could pass for a
    // running one.
    waitpid(gone, nullptr, 0);
    std::string dead = ".zav-new-" + std::to_string(gone) + "-abcdef";
    // The parent is certain to be running and is not this process, so the file stays for its
    // owner's sake.
    std::string alive = ".zav-new-" + std::to_string(getppid()) + "-abcdef";
    s.file(dead, "left", 0600);
    s.file(alive, "in use", 0600);
    s.file(".zav-new-abcdef", "older form", 0600);
    // Carries the ended process's number, so only its three-letter ending, where the others have
    // six, keeps it.
    s.file(".zav-new-" + std::to_string(gone) + "-abc", "not the form", 0600);
    s.dir(".zav-new-" + std::to_string(gone) + "-dirdir");
    DosReplace r;
    // Opening and cancelling is enough for the removal; no commit is needed.
    ASSERT_GE(dos_replace_open("old.c", &r), 5);
    dos_replace_cancel(&r);
    EXPECT_NE(access(s.path(dead).c_str(), F_OK), 0);
    for (const std::string& kept : {alive, std::string(".zav-new-abcdef"), ".zav-new-" + std::to_string(gone) + "-abc",
                                    ".zav-new-" + std::to_string(gone) + "-dirdir"})
        EXPECT_EQ(access(s.path(kept).c_str(), F_OK), 0) << kept;
}

TEST_F(NullAndReplace, ALinkIsFollowedToTheFileItNames) {
    ASSERT_EQ(symlink("old.c", s.path("link.c").c_str()), 0);
    DosReplace r;
    ASSERT_GE(dos_replace_open("LINK.C", &r), 5);
    ASSERT_EQ(write_text(r.handle, "through the link"), 16);
    ASSERT_EQ(dos_replace_commit(&r), 0);
    struct stat st;
    // lstat looks at the link itself. Had the new file been put over link.c, this would show a
    // plain file and old.c would keep its old text.
    ASSERT_EQ(lstat(s.path("link.c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(s.path("old.c")), "through the link");
}

TEST_F(NullAndReplace, RefusesWhatCannotBeReplaced) {
    // On the host, renaming over a file needs write permission on the directory only, so the
    // refusal must come from the file's own mode.
    s.file("ro.c", "keep", 0444);
    DosReplace r;
    struct Case {
        const char* path;
        int error;
    } cases[] = {{"RO.C", DOS_ACCESS_DENIED}, {"SUB", DOS_ACCESS_DENIED}, {"NOWHERE\\X.C", DOS_PATH_NOT_FOUND},
                 {"Q:\\X.C", DOS_INVALID_DRIVE}};
    for (const Case& c : cases) {
        EXPECT_EQ(dos_replace_open(c.path, &r), -1) << c.path;
        EXPECT_EQ(dos_error(), c.error) << c.path;
    }
    EXPECT_EQ(slurp(s.path("ro.c")), "keep");
}

TEST_F(NullAndReplace, SameFileSeesOtherNamesOfOneFile) {
    // A hard link shares no part of its path with old.c, so comparing names, even resolved ones,
    // could not match them.
    ASSERT_EQ(link(s.path("old.c").c_str(), s.path("sub/hard.c").c_str()), 0);
    EXPECT_TRUE(dos_same_file("old.c", "C:\\SUB\\..\\OLD.C"));
    EXPECT_TRUE(dos_same_file("old.c", "sub/hard.c"));
    EXPECT_FALSE(dos_same_file("old.c", "missing.c"));
    // Equal spelling is not enough: the device does not count as a file, even against itself.
    EXPECT_FALSE(dos_same_file("NUL", "NUL"));
}

}  // namespace
