// The disk buffer under the DOS handles: what reaches the host file and
// when, coherence between handles and with other programs, the dirty bound,
// and fault injection still counting DOS calls.
#include "platform/disk_buffer.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "tests/platform/test_dos_scratch.h"

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Eight blocks a file, so at most four (16 KiB) are dirty.
constexpr int kBlocks = 8;
constexpr int kBlock = DISK_BUFFER_BLOCK_SIZE;

class DiskBuffer : public ::testing::Test {
protected:
    DosScratch s;
    std::vector<int> opened;
    void SetUp() override {
        s.map("C:" + s.root);
        drive_select(3);
        ASSERT_EQ(dos_chdir("C:\\"), 0);
        ASSERT_EQ(dos_set_buffers(kBlocks), 0);
    }
    void TearDown() override {
        for (int h : opened) dos_close(h);
        dos_set_buffers(0);
        dos_fail_after('r', -1, 0);
        dos_fail_after('w', -1, 0);
        dos_fail_after('o', -1, 0);
    }
    int keep(int h) {
        if (h >= 0) opened.push_back(h);
        return h;
    }
    void close_kept(int h) {
        EXPECT_EQ(dos_close(h), 0);
        std::erase(opened, h);
    }
    // The host file as any other program reads it.
    std::string host(const std::string& name) const {
        std::string out;
        int fd = open(s.path(name).c_str(), O_RDONLY);
        char buf[4096];
        ssize_t n;
        while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        if (fd >= 0) close(fd);
        return out;
    }
    std::string dos_read_at(int h, int32_t at, uint32_t count) {
        std::string out(count, '?');
        EXPECT_EQ(dos_seek(h, at, DOS_SEEK_SET), at);
        int32_t n = dos_read(h, out.data(), count);
        out.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return out;
    }
};

TEST_F(DiskBuffer, TwoHandlesOfOneFileSeeEachOthersWrites) {
    int a = keep(dos_create("shared.dat", 0));
    ASSERT_GE(a, 0);
    ASSERT_EQ(dos_write(a, "abc", 3), 3);
    int b = keep(dos_open("SHARED.DAT", DOS_READ_WRITE));
    ASSERT_GE(b, 0);
    EXPECT_EQ(dos_read_at(b, 0, 10), "abc");
    // Past the end: the gap reads as zeros, and both handles know the size.
    ASSERT_EQ(dos_seek(b, 5000, DOS_SEEK_SET), 5000);
    ASSERT_EQ(dos_write(b, "XYZ", 3), 3);
    EXPECT_EQ(dos_seek(a, 0, DOS_SEEK_END), 5003);
    EXPECT_EQ(dos_read_at(a, 4998, 10), std::string("\0\0XYZ", 5));
    EXPECT_EQ(host("shared.dat"), "") << "written back before any reason to";

    close_kept(b);
    std::string on_disk = host("shared.dat");
    ASSERT_EQ(on_disk.size(), 5003u);
    EXPECT_EQ(on_disk.substr(0, 3), "abc");
    EXPECT_EQ(on_disk.substr(4998), std::string("\0\0XYZ", 5));
    // The remaining handle goes on from where it stood.
    ASSERT_EQ(dos_write(a, "!", 1), 1);
    EXPECT_EQ(dos_seek(a, 0, DOS_SEEK_END), 5004);
}

// Each way the data must reach the host file before another program asks.
TEST_F(DiskBuffer, WritesReachTheHostWhenTheyMust) {
    struct Case {
        const char* name;
        std::function<int(int)> settle;   // returns 0 when the call succeeded
        const char* file;                 // where the data is looked for
    };
    const std::vector<Case> cases = {
        {"close", [&](int h) { close_kept(h); return 0; }, "F.DAT"},
        {"commit", [](int h) { return dos_commit(h); }, "F.DAT"},
        {"attributes", [](int) { return dos_get_attr("F.DAT") < 0; }, "F.DAT"},
        {"rename", [](int) { return dos_rename("F.DAT", "G.DAT"); }, "G.DAT"},
        {"delete of another file", [&](int) { s.file("x.tmp"); return dos_delete("X.TMP"); }, "F.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int h = keep(dos_create("F.DAT", 0));
        ASSERT_GE(h, 0);
        ASSERT_EQ(dos_write(h, "payload", 7), 7);
        ASSERT_EQ(host("F.DAT"), "");
        EXPECT_EQ(c.settle(h), 0);
        EXPECT_EQ(host(c.file), "payload");
        for (int k : opened) dos_close(k);
        opened.clear();
        unlink(s.path("F.DAT").c_str());
        unlink(s.path("G.DAT").c_str());
    }
}

TEST_F(DiskBuffer, TruncationAndFileTimeWriteBackFirst) {
    int h = keep(dos_create("T.DAT", 0));
    ASSERT_EQ(dos_write(h, "0123456789", 10), 10);
    ASSERT_EQ(dos_seek(h, 4, DOS_SEEK_SET), 4);
    ASSERT_EQ(dos_write(h, "", 0), 0);
    EXPECT_EQ(host("T.DAT"), "0123");
    EXPECT_EQ(dos_seek(h, 0, DOS_SEEK_END), 4);
    EXPECT_EQ(dos_read_at(h, 0, 10), "0123");

    // Later dirty blocks must not restamp the time set: they go first.
    ASSERT_EQ(dos_write(h, "more", 4), 4);
    const uint16_t date = (40u << 9) | (6u << 5) | 15u, time = (12u << 11) | (30u << 5);
    ASSERT_EQ(dos_set_ftime(h, date, time), 0);
    close_kept(h);
    EXPECT_EQ(host("T.DAT"), "0123more");
    int again = keep(dos_open("T.DAT", DOS_READ));
    uint16_t got_date = 0, got_time = 0;
    ASSERT_EQ(dos_get_ftime(again, &got_date, &got_time), 0);
    EXPECT_EQ(got_date, date);
    EXPECT_EQ(got_time, time);
}

TEST_F(DiskBuffer, DirtyBlocksAreBounded) {
    int h = keep(dos_create("BIG.DAT", 0));
    std::string block(kBlock, 'a');
    for (int i = 0; i < kBlocks / 2; ++i) {
        block[0] = static_cast<char>('A' + i);
        ASSERT_EQ(dos_write(h, block.data(), kBlock), kBlock);
    }
    // Rewriting a block that is dirty already takes nothing new.
    ASSERT_EQ(dos_seek(h, 1, DOS_SEEK_SET), 1);
    ASSERT_EQ(dos_write(h, "b", 1), 1);
    EXPECT_EQ(host("BIG.DAT").size(), 0u);
    // One more block over the bound: the dirty ones go back, the new one stays.
    ASSERT_EQ(dos_seek(h, 0, DOS_SEEK_END), 4 * kBlock);
    ASSERT_EQ(dos_write(h, "tail", 4), 4);
    std::string on_disk = host("BIG.DAT");
    ASSERT_EQ(on_disk.size(), static_cast<size_t>(4 * kBlock));
    EXPECT_EQ(on_disk.substr(0, 2), "Ab");
    EXPECT_EQ(on_disk[3 * kBlock], 'D');
    EXPECT_EQ(dos_read_at(h, 4 * kBlock, 8), "tail");
}

// A write across a block boundary that does not fit the bound makes room
// first: the host gets the blocks dirty before it, never a part of it.
TEST_F(DiskBuffer, OneWriteNeverReachesTheHostInPart) {
    int h = keep(dos_create("REC.DAT", 0));
    std::string block(kBlock, 'a');
    for (int i = 0; i < kBlocks / 2 - 1; ++i) ASSERT_EQ(dos_write(h, block.data(), kBlock), kBlock);
    std::string record(100, 'r');
    ASSERT_EQ(dos_seek(h, 4 * kBlock - 50, DOS_SEEK_SET), 4 * kBlock - 50);
    ASSERT_EQ(dos_write(h, record.data(), 100), 100);
    EXPECT_EQ(host("REC.DAT"), std::string(3 * kBlock, 'a'));
    close_kept(h);
    std::string on_disk = host("REC.DAT");
    ASSERT_EQ(on_disk.size(), static_cast<size_t>(4 * kBlock + 50));
    EXPECT_EQ(on_disk.substr(4 * kBlock - 50), record);
}

TEST_F(DiskBuffer, LargeTransfersStayCoherentWithBufferedBlocks) {
    int h = keep(dos_create("L.DAT", 0));
    ASSERT_EQ(dos_write(h, "small", 5), 5);
    // A large write goes straight to the host over the dirty block.
    std::string big(DISK_BUFFER_DIRECT_BYTES + 100, 'x');
    ASSERT_EQ(dos_seek(h, 2, DOS_SEEK_SET), 2);
    ASSERT_EQ(dos_write(h, big.data(), static_cast<uint32_t>(big.size())), static_cast<int32_t>(big.size()));
    EXPECT_EQ(dos_read_at(h, 0, 4), "smxx");
    // A large read sees small writes still held in the buffer.
    ASSERT_EQ(dos_seek(h, 10, DOS_SEEK_SET), 10);
    ASSERT_EQ(dos_write(h, "MID", 3), 3);
    std::string all = dos_read_at(h, 0, static_cast<uint32_t>(big.size() + 2));
    ASSERT_EQ(all.size(), big.size() + 2);
    EXPECT_EQ(all.substr(0, 14), "smxxxxxxxxMIDx");
}

// A file opened for sharing turns the buffers off: what a shared handle
// writes is on the host at once, and a change by another program is seen.
TEST_F(DiskBuffer, SharedFilesAreReadAndWrittenOnTheHost) {
    int plain = keep(dos_create("P.DAT", 0));
    ASSERT_EQ(dos_write(plain, "held", 4), 4);
    int shared = keep(dos_open("P.DAT", 0x42));
    ASSERT_GE(shared, 0);
    EXPECT_EQ(host("P.DAT"), "held");
    ASSERT_EQ(dos_seek(shared, 4, DOS_SEEK_SET), 4);
    ASSERT_EQ(dos_write(shared, "+s", 2), 2);
    EXPECT_EQ(host("P.DAT"), "held+s");
    s.file("P.DAT", "other program");
    EXPECT_EQ(dos_read_at(plain, 0, 20), "other program");
    close_kept(shared);
    // Sharing over: buffered again.
    ASSERT_EQ(dos_write(plain, "!", 1), 1);
    EXPECT_EQ(host("P.DAT"), "other program");
}

// A shared file whose writes are held: however much is written (here far
// past the dirty bound, and past the old end), this program reads it back
// over the host's bytes, other programs see the file as it was (size
// included), and the release puts all of it on the host at once. A write
// fault, a commit or a second handle's close hand nothing out meanwhile;
// truncation is refused while held. A handle opened without buffers holds
// too.
TEST_F(DiskBuffer, HeldWritesReachTheHostOnlyAtTheRelease) {
    for (int buffers : {kBlocks, 0}) {
        SCOPED_TRACE(buffers);
        ASSERT_EQ(dos_set_buffers(buffers), 0);
        std::string before(3 * kBlock + 100, 'o');
        s.file("H.DAT", before);
        int h = keep(dos_open("H.DAT", 0x42));
        int other = keep(dos_open("H.DAT", 0x42));
        ASSERT_GE(h, 0);
        ASSERT_GE(other, 0);
        ASSERT_EQ(dos_hold_writes(h), 0);
        std::string expect = before;
        // Scattered small writes, one spanning two blocks, and a run of
        // twenty blocks beyond the end.
        const std::vector<std::pair<int32_t, std::string>> writes = {
            {10, "head"}, {kBlock - 2, "SPAN"}, {2 * kBlock + 7, "mid"}};
        for (const auto& [at, text] : writes) {
            ASSERT_EQ(dos_seek(h, at, DOS_SEEK_SET), at);
            ASSERT_EQ(dos_write(h, text.data(), static_cast<uint32_t>(text.size())), static_cast<int32_t>(text.size()));
            expect.replace(static_cast<size_t>(at), text.size(), text);
        }
        std::string tail(20 * kBlock, 't');
        for (size_t i = 0; i < tail.size(); i += 997) tail[i] = static_cast<char>('a' + i % 26);
        ASSERT_EQ(dos_seek(h, 0, DOS_SEEK_END), static_cast<int32_t>(before.size()));
        ASSERT_EQ(dos_write(h, tail.data(), static_cast<uint32_t>(tail.size())), static_cast<int32_t>(tail.size()));
        expect += tail;
        EXPECT_EQ(dos_held_bytes(h), 24u * kBlock);
        EXPECT_EQ(dos_commit(h), 0);
        EXPECT_EQ(dos_write(h, "", 0), -1);  // no truncation while held
        EXPECT_EQ(host("H.DAT"), before);
        // Both handles of this program read the held bytes, across the
        // blocks held and not.
        EXPECT_EQ(dos_seek(other, 0, DOS_SEEK_END), static_cast<int32_t>(expect.size()));
        EXPECT_EQ(dos_read_at(other, 0, static_cast<uint32_t>(expect.size())), expect);
        EXPECT_EQ(dos_read_at(h, kBlock - 4, 10), expect.substr(kBlock - 4, 10));
        close_kept(other);
        EXPECT_EQ(host("H.DAT"), before);
        ASSERT_EQ(dos_release_writes(h), 0);
        EXPECT_EQ(dos_held_bytes(h), 0u);
        EXPECT_EQ(host("H.DAT"), expect);
        // Held no longer: a write goes to the host at once again.
        ASSERT_EQ(dos_seek(h, 0, DOS_SEEK_SET), 0);
        ASSERT_EQ(dos_write(h, "N", 1), 1);
        EXPECT_EQ(host("H.DAT")[0], 'N');
        close_kept(h);
    }
}

// Another process sees the data once this one exits, also without close; a
// forked child that exits writes back only its own buffers.
TEST_F(DiskBuffer, ExitWritesBackTheProcessOwnBuffers) {
    int h = keep(dos_create("PARENT.DAT", 0));
    ASSERT_EQ(dos_write(h, "parent", 6), 6);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int c = dos_create("CHILD.DAT", 0);
        int ok = c >= 0 && dos_write(c, "child", 5) == 5;
        std::exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(host("CHILD.DAT"), "child");
    EXPECT_EQ(host("PARENT.DAT"), "");
}

// A host that refuses the write-back (here: a file size limit, as a full
// disk would): the blocks stay dirty and go out on a later try; a write
// that needed the write-back takes fewer bytes than asked, as on a full disk.
TEST_F(DiskBuffer, RefusedWriteBackKeepsTheBlocksForLater) {
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
    int h = keep(dos_create("Q.DAT", 0));
    std::string data(3 * kBlock, 'q');
    data[2 * kBlock + 7] = 'Z';
    ASSERT_EQ(dos_write(h, data.data(), static_cast<uint32_t>(data.size())), static_cast<int32_t>(data.size()));

    struct rlimit small = old_limit;
    small.rlim_cur = kBlock + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_EQ(dos_commit(h), -1);
    EXPECT_EQ(host("Q.DAT").size(), static_cast<size_t>(kBlock + 100));
    std::string more(3 * kBlock, 'm');
    ASSERT_EQ(dos_seek(h, 0, DOS_SEEK_END), 3 * kBlock);
    int32_t taken = dos_write(h, more.data(), static_cast<uint32_t>(more.size()));
    EXPECT_GE(taken, 0);
    EXPECT_LT(taken, static_cast<int32_t>(more.size()));

    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    std::signal(SIGXFSZ, old_signal);
    EXPECT_EQ(dos_commit(h), 0);
    std::string on_disk = host("Q.DAT");
    ASSERT_EQ(on_disk.size(), static_cast<size_t>(3 * kBlock + taken));
    EXPECT_EQ(on_disk.substr(0, data.size()), data);
}

// Injected failures still hit the Nth DOS call, whether or not the buffer
// would have gone to the host for it.
TEST_F(DiskBuffer, FaultInjectionCountsDosCalls) {
    int h = keep(dos_create("F.DAT", 0));
    dos_fail_after('w', 2, DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_write(h, "a", 1), 1);
    EXPECT_EQ(dos_write(h, "b", 1), 1);
    EXPECT_EQ(dos_write(h, "c", 1), -1);
    EXPECT_EQ(dos_error(), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_write(h, "d", 1), 1);
    dos_fail_after('r', 1, DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_read_at(h, 0, 1), "a");
    EXPECT_EQ(dos_read_at(h, 0, 1), "");
    EXPECT_EQ(dos_error(), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_read_at(h, 0, 8), "abd");
    dos_fail_after('o', 0, DOS_TOO_MANY_FILES);
    EXPECT_EQ(dos_open("F.DAT", DOS_READ), -1);
    EXPECT_EQ(dos_error(), DOS_TOO_MANY_FILES);
    close_kept(h);
    EXPECT_EQ(host("F.DAT"), "abd");
}

// Random transfers over a file many times the buffer's size, through two
// handles, against a copy kept in memory: eviction, the block index and
// write-back must never lose or mix up bytes.
// Transfers at random places, and (the second round) mostly going on where
// the last one ended, as a set is read record by record: reading in order
// brings the blocks ahead along, which must stay coherent with the writes.
class DiskBufferModel : public DiskBuffer, public ::testing::WithParamInterface<bool> {};

TEST_P(DiskBufferModel, RandomTransfersMatchAModel) {
    const bool in_order = GetParam();
    ASSERT_EQ(dos_set_buffers(in_order ? 16 : DISK_BUFFER_MAX_BLOCKS), 0);
    int a = keep(dos_create("R.DAT", 0));
    int b = keep(dos_open("R.DAT", DOS_READ_WRITE));
    std::string model;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    int32_t end = 0;
    for (int step = 0; step < 20000; ++step) {
        int h = next() % 2 ? a : b;
        int32_t at = static_cast<int32_t>(next() % (4 * DISK_BUFFER_MAX_BLOCKS * kBlock));
        if (in_order && next() % 8 != 0) at = end;
        uint32_t count = next() % 3 == 0 ? next() % (2 * kBlock) : next() % 300;
        end = at + static_cast<int32_t>(count);
        ASSERT_EQ(dos_seek(h, at, DOS_SEEK_SET), at);
        if (next() % 2) {
            std::string data(count, static_cast<char>('a' + step % 26));
            ASSERT_EQ(dos_write(h, data.data(), count), static_cast<int32_t>(count));
            if (count == 0) model.resize(static_cast<size_t>(at), '\0');  // a write of nothing truncates
            if (model.size() < at + count) model.resize(at + count, '\0');
            model.replace(static_cast<size_t>(at), count, data);
        } else {
            std::string got(count, '?');
            int32_t n = dos_read(h, got.data(), count);
            size_t want = static_cast<size_t>(at) >= model.size() ? 0 : std::min<size_t>(count, model.size() - at);
            ASSERT_EQ(n, static_cast<int32_t>(want)) << "step " << step;
            if (want) {
                ASSERT_EQ(got.substr(0, want), model.substr(static_cast<size_t>(at), want)) << "step " << step;
            }
        }
    }
    EXPECT_EQ(dos_seek(a, 0, DOS_SEEK_END), static_cast<int32_t>(model.size()));
    close_kept(a);
    close_kept(b);
    EXPECT_TRUE(host("R.DAT") == model);
}

INSTANTIATE_TEST_SUITE_P(Places, DiskBufferModel, ::testing::Bool());

// A scope's setting holds for the files opened in it, nested scopes
// included, and the program's comes back after it: a buffered write stays
// off the host until the handle closes, an unbuffered one is there at once.
TEST_F(DiskBuffer, ScopesSetTheBufferingOfTheFilesOpenedInThem) {
    auto reaches_host_at_once = [&](const char* name) {
        int h = keep(dos_create(name, 0));
        EXPECT_EQ(dos_write(h, "data", 4), 4);
        bool at_once = host(name) == "data";
        close_kept(h);
        return at_once;
    };
    {
        DosBufferScope none(0);
        EXPECT_TRUE(reaches_host_at_once("a.dat"));
        {
            DosBufferScope some(DISK_BUFFER_MAX_BLOCKS);
            EXPECT_FALSE(reaches_host_at_once("b.dat"));
        }
        EXPECT_TRUE(reaches_host_at_once("c.dat"));
    }
    EXPECT_FALSE(reaches_host_at_once("d.dat"));
}

TEST(DiskBufferSetting, BlockCountsOutsideTheRangeAreRefused) {
    for (int bad : {-1, 1, DISK_BUFFER_MAX_BLOCKS + 1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(dos_set_buffers(bad), -1);
        EXPECT_EQ(dos_error(), DOS_INVALID_FUNCTION);
    }
    EXPECT_EQ(dos_set_buffers(DISK_BUFFER_MAX_BLOCKS), 0);
    EXPECT_EQ(dos_set_buffers(0), 0);
}

}  // namespace
