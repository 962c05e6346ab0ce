// Reading host files from outside: only regular files, never a wait at the
// open, and lines and files read up to a bound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/host_read.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(HostRead, OnlyARegularFileIsOpenedAndNothingWaits) {
    ScratchDir dir;
    std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream((dir.path() / "file").string()) << "x\n";
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {fifo, HOST_READ_NOT_REGULAR},  // no writer: an open that waited would hang here
        {"/dev/zero", HOST_READ_NOT_REGULAR},
        {dir.path().string(), HOST_READ_NOT_REGULAR},
        {(dir.path() / "none").string(), HOST_READ_MISSING},
        {(dir.path() / "file" / "below").string(), HOST_READ_MISSING},
        {(dir.path() / "file").string(), HOST_READ_OK},
    };
    for (const Case& c : cases) {
        std::string bytes = "left";
        EXPECT_EQ(host_read_file(c.path, 100, &bytes), c.result) << c.path;
        EXPECT_EQ(bytes, c.result == HOST_READ_OK ? "x\n" : "") << c.path;
    }
    std::string bytes;
    EXPECT_EQ(host_read_file((dir.path() / "file").string(), 1, &bytes), HOST_READ_TOO_LONG);
    EXPECT_EQ(bytes, "");
}

TEST(HostRead, ALineLongerThanTheBoundIsCutAndItsRestPassedOver) {
    ScratchDir dir;
    std::string path = (dir.path() / "list").string();
    std::ofstream(path, std::ios::binary) << "abc\n" << std::string(10000, 'y') << "\nlast";
    std::FILE* f = nullptr;
    ASSERT_EQ(host_open_regular(path, &f), HOST_READ_OK);
    std::string line;
    EXPECT_EQ(host_read_line(f, 8, &line), 1);
    EXPECT_EQ(line, "abc");
    EXPECT_EQ(host_read_line(f, 8, &line), 2);
    EXPECT_EQ(line, "yyyyyyyy");
    EXPECT_EQ(host_read_line(f, 8, &line), 1);  // a last line without LF
    EXPECT_EQ(line, "last");
    EXPECT_EQ(host_read_line(f, 8, &line), 0);
    std::fclose(f);
}

}  // namespace
