// Record locks on DOS handles: handles of one file exclude each other as
// programs do (and see each other's locks without taking one), a lock
// outlives the close of another handle of its file, a
// set of ranges is taken whole or not at all, and between processes a wait
// ends when the holder lets go, times out when it does not, and a killed
// holder leaves nothing locked.
#include "platform/dos_files.h"
#include "platform/dos_lock.h"
#include "tests/platform/test_dos_scratch.h"
#include "tests/support/peer_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class DosLock : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.file("data.bin", "0123456789");
        s.map("C:" + s.root);
        drive_select(3);
        ASSERT_EQ(dos_chdir("C:\\"), 0);
    }
    static int open_file() { return dos_open("DATA.BIN", 0x42); }
};

constexpr uint64_t kFar = uint64_t{1} << 36;  // far beyond the end of the file

TEST_F(DosLock, HandlesOfOneFileExcludeEachOtherAndKeepTheirLocks) {
    int a = open_file(), b = open_file(), c = open_file();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    ASSERT_EQ(dos_lock(a, 0, 8, 1, 0), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(b, 0, 8, 0, 0), DOS_LOCK_TIMED_OUT);
    EXPECT_EQ(dos_lock(b, 7, 1, 1, 1), DOS_LOCK_TIMED_OUT);  // one byte of it, after a wait
    EXPECT_EQ(dos_lock(b, 8, 8, 1, 0), DOS_LOCK_DONE);      // the next bytes are free
    // Closing another handle of the file leaves a's lock in place.
    dos_close(c);
    EXPECT_EQ(dos_lock(b, 0, 8, 0, 0), DOS_LOCK_TIMED_OUT);
    // a turns its lock shareable: b may share it, not take it exclusively.
    ASSERT_EQ(dos_lock(a, 0, 8, 0, 0), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(b, 0, 8, 0, 0), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(a, 0, 8, 1, 0), DOS_LOCK_TIMED_OUT);  // refused, a keeps its shared lock
    EXPECT_EQ(dos_unlock(b, 0, 16), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(b, 0, 8, 1, 0), DOS_LOCK_TIMED_OUT);
    // Ranges beyond the end of the file are locks like any other.
    EXPECT_EQ(dos_lock(a, kFar, 1, 1, 0), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(b, kFar, 1, 0, 0), DOS_LOCK_TIMED_OUT);
    // Asking whether a lock is held takes none: a's locks show to b, not
    // to a itself, and b's question leaves a free to change its own.
    EXPECT_EQ(dos_lock_held(b, kFar, 1), 1);
    EXPECT_EQ(dos_lock_held(b, 0, 1), 1);  // a shareable lock shows too
    EXPECT_EQ(dos_lock_held(a, kFar, 1), 0);
    EXPECT_EQ(dos_lock_held(b, kFar + 1, 4), 0);
    EXPECT_EQ(dos_lock(a, kFar, 1, 0, 0), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(a, kFar, 1, 1, 0), DOS_LOCK_DONE);
    // Closing a handle ends its locks.
    dos_close(a);
    EXPECT_EQ(dos_lock(b, 0, 8, 1, 0), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(b, kFar, 1, 1, 0), DOS_LOCK_DONE);
    dos_close(b);

    EXPECT_EQ(dos_lock(99, 0, 8, 1, 0), DOS_LOCK_FAILED);  // not a handle
}

TEST_F(DosLock, ASetIsTakenWholeOrNotAtAll) {
    int a = open_file(), b = open_file(), c = open_file();
    ASSERT_GE(c, 0);
    ASSERT_EQ(dos_lock(a, 100, 8, 1, 0), DOS_LOCK_DONE);
    DosLockRange set[3];
    set[0].handle = b;
    set[0].offset = 0;
    set[0].length = 8;
    set[1].handle = c;  // another handle, another file position: still one set
    set[1].offset = 50;
    set[1].length = 8;
    set[2].handle = b;
    set[2].offset = 100;
    set[2].length = 8;
    EXPECT_EQ(dos_lock_ranges(set, 3, 1, 2), DOS_LOCK_TIMED_OUT);
    // Nothing of the refused set is held.
    EXPECT_EQ(dos_lock(a, 0, 8, 1, 0), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(a, 50, 8, 1, 0), DOS_LOCK_DONE);
    ASSERT_EQ(dos_unlock(a, 0, 200), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock_ranges(set, 3, 1, 0), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(a, 50, 1, 0, 0), DOS_LOCK_TIMED_OUT);
    dos_close(a);
    dos_close(b);
    dos_close(c);
}

TEST_F(DosLock, BetweenProcessesWaitsEndWhenTheHolderLetsGoOrDies) {
    enum { OPEN = 1, LOCK_NOW, LOCK_WAITING, UNLOCK_SOON, UNLOCK };
    int held = -1;
    PeerProcess peer([&](int step) {
        switch (step) {
        case OPEN: held = open_file(); return held;
        case LOCK_NOW: return dos_lock(held, 0, 8, 1, 0);
        case LOCK_WAITING: return dos_lock(held, 0, 8, 1, 2);
        case UNLOCK_SOON: usleep(150000); return dos_unlock(held, 0, 8);
        case UNLOCK: return dos_unlock(held, 0, 8);
        default: return -99;
        }
    });
    ASSERT_TRUE(peer.ok());
    ASSERT_GE(peer.run(OPEN), 0);
    int mine = open_file();
    ASSERT_GE(mine, 0);

    ASSERT_EQ(peer.run(LOCK_NOW), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(mine, 0, 8, 0, 0), DOS_LOCK_TIMED_OUT);
    EXPECT_EQ(dos_lock(mine, 0, 8, 0, 2), DOS_LOCK_TIMED_OUT);
    // The holder lets go while this side waits (up to 10 s): granted.
    peer.send(UNLOCK_SOON);
    EXPECT_EQ(dos_lock(mine, 0, 8, 1, 182), DOS_LOCK_DONE);
    EXPECT_EQ(peer.answer(), DOS_LOCK_DONE);
    EXPECT_EQ(peer.run(LOCK_WAITING), DOS_LOCK_TIMED_OUT);
    ASSERT_EQ(dos_unlock(mine, 0, 8), DOS_LOCK_DONE);

    // A holder killed with its lock leaves nothing locked.
    ASSERT_EQ(peer.run(LOCK_NOW), DOS_LOCK_DONE);
    EXPECT_EQ(dos_lock(mine, 0, 8, 1, 0), DOS_LOCK_TIMED_OUT);
    peer.kill();
    EXPECT_EQ(dos_lock(mine, 0, 8, 1, 0), DOS_LOCK_DONE);
    dos_close(mine);
}

}  // namespace
