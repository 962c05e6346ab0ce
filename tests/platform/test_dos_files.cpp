// DOS file handles: the handle table, access codes, DOS error codes,
// attributes, file times and the fault-injection countdown.
#include "platform/dos_clock.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "tests/platform/test_dos_scratch.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Fixture with a small tree on C: and a second drive D: inside it. Handles passed through keep()
// are closed at the end of each test, and the handle count and fault countdowns, which live
// outside the fixture, are set back there too.
class DosFiles : public ::testing::Test {
protected:
    DosScratch s;
    std::vector<int> opened;
    void SetUp() override {
        s.dir("dir");
        s.file("data.bin", "0123456789");
        s.file("locked.txt", "ro", 0444);
        s.dir("other");
        s.map("C:" + s.root + ";D:" + s.path("other"));
        // Drive 3 is C:. Together with the change to its root, this makes the plain names used in
        // the tests resolve against the scratch root.
        drive_select(3);
        ASSERT_EQ(dos_chdir("C:\\"), 0);
    }
    void TearDown() override {
        for (int h : opened) dos_close(h);
        // This comes after the handles are closed, because the table refuses to shrink below one
        // that is still open.
        dos_set_handle_count(20);
        dos_fail_after('r', -1, 0);
        dos_fail_after('w', -1, 0);
        dos_fail_after('o', -1, 0);
        dos_fail_after('s', -1, 0);
    }
    // Hands its argument back, so that it can wrap a call inside an assertion. A failed open
    // returns -1 and is not recorded, so TearDown closes only real handles.
    int keep(int h) {
        if (h >= 0) opened.push_back(h);
        return h;
    }
    // Collects a file in pieces of up to 64 bytes until a read gives 0 or an error. If the open
    // fails the loop never runs and the result is empty, so a missing file looks the same as an
    // empty one.
    std::string read_all(const char* path) {
        int h = dos_open(path, DOS_READ);
        std::string out;
        char buf[64];
        int32_t n;
        while (h >= 0 && (n = dos_read(h, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        dos_close(h);
        return out;
    }
};

TEST_F(DosFiles, WritesReadsSeeksAndTruncates) {
    int h = keep(dos_create("new.dat", 0));
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos_write(h, "hello world", 11), 11);
    EXPECT_EQ(dos_seek(h, 0, DOS_SEEK_END), 11);
    // The position is 11 after the seek to the end, so going back 5 gives 6. The next read asks
    // for 16 bytes but gets only the 5 that are left, and the zeroed buffer ends the string.
    EXPECT_EQ(dos_seek(h, -5, DOS_SEEK_CUR), 6);
    char buf[16] = {};
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(dos_seek(h, 5, DOS_SEEK_SET), 5);
    EXPECT_EQ(dos_write(h, "", 0), 0);   // a write of 0 bytes cuts the file here
    EXPECT_EQ(dos_seek(h, 0, DOS_SEEK_END), 5);
    EXPECT_EQ(dos_commit(h), 0);
    // The file is read by a second handle while the first is still open, and under a name in other
    // case than the one it was created with.
    EXPECT_EQ(read_all("NEW.DAT"), "hello");

    // Create truncates an existing file; sharing bits are accepted.
    int again = keep(dos_create("C:\\New.dat", 0));
    ASSERT_GE(again, 5);
    // The first handle is still open on this file, so the new one must take a different slot even
    // though both reach the same data.
    EXPECT_NE(again, h);
    EXPECT_EQ(dos_seek(again, 0, DOS_SEEK_END), 0);
    int shared = keep(dos_open("data.bin", DOS_READ_WRITE | 0x40 | 0x80));
    ASSERT_GE(shared, 5);
    EXPECT_EQ(dos_read(shared, buf, 4), 4);
    // The shareable attribute of a network create has no host form.
    EXPECT_GE(keep(dos_create("shared.dat", DOS_ATTR_SHAREABLE)), 5);
    EXPECT_EQ(dos_get_attr("SHARED.DAT"), DOS_ATTR_ARCHIVE);
}

TEST_F(DosFiles, FailuresGiveDosErrorCodes) {
    // One handle for each direction, used below to try the operation it does not allow. They also
    // leave slots 9 and 19 unopened inside the table of 20, while 300 lies beyond its end.
    int reader = keep(dos_open("data.bin", DOS_READ));
    int writer = keep(dos_open("data.bin", DOS_WRITE));
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    char buf[4];
    struct Case {
        const char* what;
        // The call is stored and not run while the table is built, so each one happens inside the
        // loop, after the error code has been cleared.
        std::function<int()> call;
        int code;
    } cases[] = {
        {"open missing", [] { return dos_open("nothere.c", DOS_READ); }, DOS_FILE_NOT_FOUND},
        {"open in missing dir", [] { return dos_open("nodir\\x.c", DOS_READ); }, DOS_PATH_NOT_FOUND},
        {"open unmapped drive", [] { return dos_open("Q:\\x.c", DOS_READ); }, DOS_INVALID_DRIVE},
        {"open directory", [] { return dos_open("dir", DOS_READ); }, DOS_ACCESS_DENIED},
        {"open bad access", [] { return dos_open("data.bin", 3); }, DOS_INVALID_ACCESS},
        {"open read-only for writing", [] { return dos_open("locked.txt", DOS_READ_WRITE); }, DOS_ACCESS_DENIED},
        {"create over read-only", [] { return dos_create("locked.txt", 0); }, DOS_ACCESS_DENIED},
        {"create over directory", [] { return dos_create("dir", 0); }, DOS_ACCESS_DENIED},
        {"create in missing dir", [] { return dos_create("nodir\\x.c", 0); }, DOS_PATH_NOT_FOUND},
        {"create on unmapped drive", [] { return dos_create("Q:x.c", 0); }, DOS_INVALID_DRIVE},
        {"create new existing", [] { return dos_create_new("DATA.BIN", 0); }, DOS_FILE_EXISTS},
        {"read closed handle", [&] { return int{dos_read(9, buf, 1)}; }, DOS_INVALID_HANDLE},
        {"read out of table", [&] { return int{dos_read(300, buf, 1)}; }, DOS_INVALID_HANDLE},
        {"read negative handle", [&] { return int{dos_read(-1, buf, 1)}; }, DOS_INVALID_HANDLE},
        {"write read-only handle", [&] { return int{dos_write(reader, "x", 1)}; }, DOS_ACCESS_DENIED},
        {"read write-only handle", [&] { return int{dos_read(writer, buf, 1)}; }, DOS_ACCESS_DENIED},
        {"seek before start", [&] { return int{dos_seek(reader, -1, DOS_SEEK_SET)}; }, DOS_INVALID_FUNCTION},
        {"close closed handle", [] { return dos_close(19); }, DOS_INVALID_HANDLE},
        {"delete missing", [] { return dos_delete("nothere.c"); }, DOS_FILE_NOT_FOUND},
        {"delete read-only", [] { return dos_delete("locked.txt"); }, DOS_ACCESS_DENIED},
        {"delete directory", [] { return dos_delete("dir"); }, DOS_ACCESS_DENIED},
        {"rename missing", [] { return dos_rename("nothere.c", "x.c"); }, DOS_FILE_NOT_FOUND},
        {"rename onto existing", [] { return dos_rename("data.bin", "LOCKED.TXT"); }, DOS_ACCESS_DENIED},
        {"rename across drives", [] { return dos_rename("data.bin", "D:\\data.bin"); }, DOS_NOT_SAME_DEVICE},
        {"rename into missing dir", [] { return dos_rename("data.bin", "nodir\\x"); }, DOS_PATH_NOT_FOUND},
        {"attr of missing", [] { return dos_get_attr("nothere.c"); }, DOS_FILE_NOT_FOUND},
        {"set directory attr", [] { return dos_set_attr("data.bin", DOS_ATTR_DIRECTORY); }, DOS_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        // Clearing the code first keeps a row from passing on the error left by the row before it.
        dos_set_error(0);
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(dos_error(), c.code) << c.what;
    }
    EXPECT_EQ(read_all("data.bin"), "0123456789");   // nothing was changed
}

TEST_F(DosFiles, HandleTableHoldsTheHandleCount) {
    EXPECT_EQ(dos_handle_count(), 20);
    // Handles 0..4 are the devices: 15 files fit in the default table.
    for (int i = 0; i < 15; ++i) ASSERT_GE(keep(dos_open("data.bin", DOS_READ)), 5) << i;
    EXPECT_EQ(dos_open("data.bin", DOS_READ), -1);
    EXPECT_EQ(dos_error(), DOS_TOO_MANY_FILES);
    EXPECT_EQ(dos_create("more.dat", 0), -1);
    EXPECT_EQ(dos_error(), DOS_TOO_MANY_FILES);

    // The 20 slots are already full, so a table of 47 has room for exactly 27 more files. The
    // highest handle is then 46, as numbering starts at 0.
    ASSERT_EQ(dos_set_handle_count(47), 0);
    EXPECT_EQ(dos_handle_count(), 47);
    int last = -1;
    for (int i = 0; i < 27; ++i) ASSERT_GE(last = keep(dos_open("data.bin", DOS_READ)), 0) << i;
    EXPECT_EQ(last, 46);
    EXPECT_EQ(dos_open("data.bin", DOS_READ), -1);
    // The table cannot shrink below open handles.
    EXPECT_EQ(dos_set_handle_count(30), -1);

    // A closed slot is used again first.
    ASSERT_EQ(dos_close(7), 0);
    // This handle needs no keep(): the number 7 was recorded when it was first opened, so TearDown
    // closes the reused slot.
    EXPECT_EQ(dos_open("data.bin", DOS_READ), 7);
}

TEST_F(DosFiles, StandardOutputAndErrorGoToTheHost) {
    std::string out_path = s.path("stdout.txt");
    // A copy of the real standard output is kept, so that descriptor 1 can be pointed at a file
    // and put back afterwards.
    int saved = dup(1);
    int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    dup2(fd, 1);
    close(fd);
    // The results are only stored here and checked after descriptor 1 is restored. A failing check
    // at this point would print its message into the captured file.
    int32_t n = dos_write(1, "to stdout\n", 10);
    int32_t aux = dos_write(3, "swallowed", 9);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(aux, 9);
    // The exact match also shows that the 9 bytes written to handle 3 were counted as written but
    // did not reach standard output.
    EXPECT_EQ(read_all("stdout.txt"), "to stdout\n");
}

// A disk file reads in full up to its end, shorter only there, and says
// it is no device; the standard devices and host devices say they are.
TEST_F(DosFiles, DeviceInformationTellsFilesFromDevices) {
    int h = keep(dos_open("data.bin", DOS_READ));
    ASSERT_GE(h, 5);
    EXPECT_EQ(dos_device_info(h), 0);
    char buf[64];
    // The file holds 10 bytes: the first read takes 4, the second asks for 64 and gets the
    // remaining 6, and the third gets 0, which marks the end and is not an error.
    EXPECT_EQ(dos_read(h, buf, 4), 4);
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 6);
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 0);
    for (int dev = 0; dev < 5; ++dev) EXPECT_EQ(dos_device_info(dev), DOS_DEVICE_CHAR) << dev;
    int null_dev = keep(dos_open("NUL", DOS_READ));
    ASSERT_GE(null_dev, 5);
    EXPECT_EQ(dos_device_info(null_dev), DOS_DEVICE_CHAR);
    EXPECT_EQ(dos_device_info(19), -1);
    EXPECT_EQ(dos_error(), DOS_INVALID_HANDLE);
}

TEST_F(DosFiles, AttributesFollowTheHostFile) {
    // A leading dot in the host name is what gives the hidden attribute in the table below.
    s.file(".hidden");
    struct Case {
        const char* path;
        int attr;
    } cases[] = {
        {"data.bin", DOS_ATTR_ARCHIVE},
        {"LOCKED.TXT", DOS_ATTR_ARCHIVE | DOS_ATTR_READONLY},
        {".HIDDEN", DOS_ATTR_ARCHIVE | DOS_ATTR_HIDDEN},
        {"dir", DOS_ATTR_DIRECTORY},
        {"C:\\", DOS_ATTR_DIRECTORY},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_get_attr(c.path), c.attr) << c.path;

    // Read-only is the host's write permission, both ways; a file created
    // read-only can still be written through the handle that made it.
    int h = keep(dos_create("ro.dat", DOS_ATTR_READONLY));
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "abc", 3), 3);
    EXPECT_EQ(dos_get_attr("ro.dat"), DOS_ATTR_ARCHIVE | DOS_ATTR_READONLY);
    // A new open for writing is refused while the handle from the create is still open and has
    // just written, so the attribute is applied to later opens only.
    EXPECT_EQ(dos_open("ro.dat", DOS_WRITE), -1);
    ASSERT_EQ(dos_set_attr("ro.dat", DOS_ATTR_ARCHIVE), 0);
    EXPECT_EQ(dos_get_attr("ro.dat"), DOS_ATTR_ARCHIVE);
    EXPECT_GE(keep(dos_open("ro.dat", DOS_WRITE)), 0);
    // The same delete is tried twice, with the read-only attribute set and then cleared. Attribute
    // 0 is enough to make the file writable again.
    ASSERT_EQ(dos_set_attr("data.bin", DOS_ATTR_READONLY), 0);
    EXPECT_EQ(dos_delete("data.bin"), -1);
    ASSERT_EQ(dos_set_attr("data.bin", 0), 0);
    EXPECT_EQ(dos_delete("data.bin"), 0);
    EXPECT_EQ(dos_get_attr("data.bin"), -1);
}

TEST_F(DosFiles, RenamesWithinADrive) {
    // The target lies in another directory of the same drive, so a rename also moves the file.
    ASSERT_EQ(dos_rename("data.bin", "DIR\\MOVED.BIN"), 0);
    EXPECT_EQ(read_all("dir\\moved.bin"), "0123456789");
    ASSERT_EQ(dos_rename("dir\\moved.bin", "dir\\MOVED.bin"), 0);   // the same file: nothing to do
    EXPECT_EQ(read_all("C:\\DIR\\MOVED.BIN"), "0123456789");
    // Renaming a directory takes its contents along: the file moved into it is then found under
    // the new directory name.
    ASSERT_EQ(dos_rename("dir", "newdir"), 0);
    EXPECT_EQ(dos_get_attr("NEWDIR\\MOVED.BIN"), DOS_ATTR_ARCHIVE);
}

TEST_F(DosFiles, FileTimesRoundTripThroughTheHost) {
    int h = keep(dos_open("data.bin", DOS_READ_WRITE));
    ASSERT_GE(h, 0);
    // Dates from 1980 to 2107; seconds are kept in 2-second steps.
    struct Case {
        uint16_t date, time;
    } cases[] = {
        {(0 << 9) | (1 << 5) | 2, (0 << 11) | (0 << 5) | 0},
        {(27 << 9) | (3 << 5) | 14, (13 << 11) | (45 << 5) | 29},
        {(44 << 9) | (2 << 5) | 29, (23 << 11) | (59 << 5) | 0},
        {(127 << 9) | (12 << 5) | 30, (12 << 11) | (0 << 5) | 15},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(dos_set_ftime(h, c.date, c.time), 0);
        uint16_t date = 0, time = 0;
        ASSERT_EQ(dos_get_ftime(h, &date, &time), 0);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
    }
    // The time stays with the file after closing.
    dos_close(h);
    // The closed handle is forgotten, because the next open may be given the same number and
    // TearDown would then close it twice.
    opened.clear();
    h = keep(dos_open("data.bin", DOS_READ));
    uint16_t date = 0, time = 0;
    ASSERT_EQ(dos_get_ftime(h, &date, &time), 0);
    // The loop set the time once per row, so the file keeps the values of the last row.
    EXPECT_EQ(date, cases[3].date);
    EXPECT_EQ(dos_get_ftime(12, &date, &time), -1);
    EXPECT_EQ(dos_error(), DOS_INVALID_HANDLE);
}

// The count is the number of operations that still succeed. With 2, the writes of "a" and "b"
// pass, "c" fails with the given code, and "d" passes again because the countdown is used up.
TEST_F(DosFiles, FaultCountdownFailsTheNthOperationOnce) {
    int h = keep(dos_create("f.dat", 0));
    ASSERT_GE(h, 0);
    dos_fail_after('w', 2, DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_write(h, "a", 1), 1);
    EXPECT_EQ(dos_write(h, "b", 1), 1);
    EXPECT_EQ(dos_write(h, "c", 1), -1);
    EXPECT_EQ(dos_error(), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_write(h, "d", 1), 1);

    // Each kind of operation has its own countdown, and several can be pending at once. The code
    // is handed through to dos_error() as it is. Opening and creating share 'o': with a count of 1
    // the open passes and the create after it fails.
    dos_fail_after('r', 0, 30);
    dos_fail_after('s', 0, 25);
    dos_fail_after('o', 1, DOS_TOO_MANY_FILES);
    char c;
    EXPECT_EQ(dos_read(h, &c, 1), -1);
    EXPECT_EQ(dos_error(), 30);
    EXPECT_EQ(dos_seek(h, 0, DOS_SEEK_SET), -1);
    EXPECT_EQ(dos_error(), 25);
    EXPECT_EQ(dos_seek(h, 0, DOS_SEEK_SET), 0);
    EXPECT_GE(keep(dos_open("f.dat", DOS_READ)), 0);
    EXPECT_EQ(dos_create("g.dat", 0), -1);
    EXPECT_EQ(dos_error(), DOS_TOO_MANY_FILES);
    EXPECT_EQ(dos_get_attr("g.dat"), -1);   // the failed create made nothing
    dos_close(h);
    opened.clear();
    // The failed write of "c" stored nothing and did not move the position, so "d" follows "b"
    // directly.
    EXPECT_EQ(read_all("f.dat"), "abd");
}

}  // namespace
