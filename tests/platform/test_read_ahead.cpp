// The read-ahead workers below the DOS handles: what a worker made of a
// hinted file reaches the program's open of it, the file reads as it
// would without workers, and every descriptor and digest of the hints the
// program passed over or dropped is given back.
#include "platform/dos_files.h"
#include "platform/dos_search.h"
#include "platform/read_ahead.h"
#include "tests/platform/test_dos_scratch.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_live_digests{0};

struct Digest {
    uint64_t sum = 0;
    uint64_t bytes = 0;
};

void* sum_digest(const void* context, ReadAheadSource* source) {
    EXPECT_EQ(context, &g_live_digests);
    Digest* d = new Digest;
    ++g_live_digests;
    char buf[100];  // small reads: a file goes by in several
    for (;;) {
        int32_t n = read_ahead_read(source, buf, sizeof buf);
        if (n <= 0) break;
        for (int32_t i = 0; i < n; ++i) d->sum = d->sum * 31 + static_cast<uint8_t>(buf[i]);
        d->bytes += static_cast<uint64_t>(n);
    }
    EXPECT_EQ(d->bytes, read_ahead_size(source));
    return d;
}

void release_sum(void* digest) {
    delete static_cast<Digest*>(digest);
    --g_live_digests;
}

uint64_t sum_of(const std::string& text) {
    uint64_t sum = 0;
    for (char c : text) sum = sum * 31 + static_cast<uint8_t>(c);
    return sum;
}

int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

std::string content_of(int i) { return std::string(static_cast<size_t>(i * 37 % 500), static_cast<char>('a' + i % 26)) + "\n"; }

class ReadAhead : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.dir("d");
        for (int i = 0; i < 60; ++i) s.file("d/F" + std::to_string(i) + ".C", content_of(i));
        s.dir("d/sub.c");  // found by no file search, refused by the workers
        s.map("C:" + s.path("d"));
        read_ahead_set_threads(4);
        read_ahead_set_digest(sum_digest, release_sum);
    }
    void TearDown() override {
        read_ahead_stop();
        read_ahead_set_digest(nullptr, nullptr);
        read_ahead_set_threads(0);
        EXPECT_EQ(g_live_digests.load(), 0);
    }

    // Opens the file, checks what it reads and what the worker made of it;
    // true when a digest came with it.
    bool open_and_check(const std::string& dos_path, int i) {
        // As a search opens its sources: without a disk buffer of its own
        // (a file the program buffers already may hold what no worker saw).
        int h;
        {
            DosBufferScope unbuffered(0);
            h = dos_open(dos_path.c_str(), DOS_READ);
        }
        EXPECT_GE(h, 0) << dos_path;
        if (h < 0) return false;
        const void* context = nullptr;
        Digest* d = static_cast<Digest*>(dos_take_digest(h, &context));
        std::string got(1000, '\0');
        int32_t n = dos_read(h, got.data(), static_cast<uint32_t>(got.size()));
        got.resize(n > 0 ? static_cast<size_t>(n) : 0);
        EXPECT_EQ(got, content_of(i)) << dos_path;
        if (d) {
            EXPECT_EQ(context, &g_live_digests);
            EXPECT_EQ(d->sum, sum_of(content_of(i))) << dos_path;
            EXPECT_EQ(d->bytes, content_of(i).size());
            release_sum(d);
        }
        EXPECT_EQ(dos_take_digest(h, nullptr), nullptr);  // taken once
        EXPECT_EQ(dos_close(h), 0);
        return d != nullptr;
    }
};

TEST_F(ReadAhead, OpensGetWhatTheWorkersReadAndPassedOverHintsAreGivenBack) {
    const int before = open_descriptors();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Names hinted, a missing one and a directory among them; every
        // third file opened, the others passed over.
        for (int i = 0; i < 60; ++i) {
            read_ahead_hint(("C:\\F" + std::to_string(i) + ".C").c_str(), &g_live_digests);
            if (i == 10) read_ahead_hint("C:\\MISSING.C", &g_live_digests);
            if (i == 20) read_ahead_hint("C:\\SUB.C", &g_live_digests);
        }
        // The last round gives the workers time to get ahead of the opens:
        // then files come digested (which ones depends on the threads).
        if (round == 2) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int digests = 0;
        for (int i = 0; i < 60; ++i)
            if (i % 3 == 0 || i == 59) digests += open_and_check("C:\\F" + std::to_string(i) + ".C", i);
        if (round == 2) {
            EXPECT_GT(digests, 0);
        }
        EXPECT_EQ(read_ahead_pending(), 0);
        // A directory hinted still opens as one does without workers.
        read_ahead_hint("C:\\SUB.C", &g_live_digests);
        EXPECT_LT(dos_open("C:\\SUB.C", DOS_READ), 0);
    }
    // Hints left when the program goes on without them.
    for (int i = 0; i < 60; ++i) read_ahead_hint(("C:\\F" + std::to_string(i) + ".C").c_str(), &g_live_digests);
    read_ahead_drop_all();
    EXPECT_EQ(read_ahead_pending(), 0);
    EXPECT_EQ(g_live_digests.load(), 0);
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(ReadAhead, FilesFoundBySearchesForReadingKeepTheirDescriptors) {
    const int before = open_descriptors();
    std::vector<std::string> paths;
    DosFindData dta;
    for (int rc = dos_find_first_to_read("C:\\F*.C", 0, &dta); rc == 0; rc = dos_find_next(&dta)) {
        std::string path;
        ASSERT_TRUE(read_ahead_hint_found(&dta, &g_live_digests, &path)) << dta.name;
        EXPECT_TRUE(dos_same_file(path.c_str(), (std::string("C:\\") + dta.name).c_str())) << path;
        paths.push_back(path);
    }
    ASSERT_EQ(paths.size(), 60u);
    // In the order found ("F0.C", "F1.C", "F10.C", ...); every one opened.
    for (const std::string& path : paths) {
        size_t at = path.find_last_of('F');
        ASSERT_NE(at, std::string::npos) << path;
        open_and_check(path, std::stoi(path.substr(at + 1)));
    }
    EXPECT_EQ(read_ahead_pending(), 0);
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(ReadAhead, AFileThisProgramWritesThroughItsBufferIsReadThroughIt) {
    int w = dos_open("C:\\F5.C", DOS_READ_WRITE);
    ASSERT_GE(w, 0);
    ASSERT_EQ(dos_write(w, "CHANGED", 7), 7);  // held in the disk buffer
    read_ahead_hint("C:\\F5.C", &g_live_digests);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int h;
    {
        DosBufferScope unbuffered(0);
        h = dos_open("C:\\F5.C", DOS_READ);
    }
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_take_digest(h, nullptr), nullptr);
    char got[8] = {};
    EXPECT_EQ(dos_read(h, got, 7), 7);
    EXPECT_STREQ(got, "CHANGED");
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(dos_close(w), 0);
}

TEST(ReadAheadThreads, DefaultFollowsTheCoresAndTheSetting) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const char* set = getenv("ZAV_THREADS");
    const std::string kept = set ? set : "";
    struct Case {
        int cores;          // the first ones of those the test may use
        const char* value;  // ZAV_THREADS; nullptr: unset
        int threads;
    } cases[] = {
        {1, nullptr, 1}, {2, nullptr, 2}, {3, nullptr, 3}, {2, "", 2},    {2, "0", 2},
        {1, "2", 2},     {3, "1", 1},     {2, "12", 12}, {2, "999", 64}, {3, "x", 3},
        {12, nullptr, 8},
    };
    for (const Case& c : cases) {
        cpu_set_t use;
        CPU_ZERO(&use);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < c.cores; ++cpu) {
            if (!CPU_ISSET(cpu, &before)) continue;
            CPU_SET(cpu, &use);
            ++taken;
        }
        if (CPU_COUNT(&use) < c.cores) continue;  // a machine with fewer cores
        ASSERT_EQ(sched_setaffinity(0, sizeof use, &use), 0);
        if (c.value) setenv("ZAV_THREADS", c.value, 1);
        else unsetenv("ZAV_THREADS");
        read_ahead_set_threads(0);
        EXPECT_EQ(read_ahead_threads(), c.threads) << c.cores << " cores, ZAV_THREADS " << (c.value ? c.value : "unset");
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    if (set) setenv("ZAV_THREADS", kept.c_str(), 1);
    else unsetenv("ZAV_THREADS");
    read_ahead_set_threads(0);
}

TEST_F(ReadAhead, OneThreadHintsNothing) {
    read_ahead_set_threads(1);
    read_ahead_hint("C:\\F1.C", &g_live_digests);
    EXPECT_EQ(read_ahead_pending(), 0);
    DosFindData dta;
    ASSERT_EQ(dos_find_first_to_read("C:\\F1.C", 0, &dta), 0);
    std::string path;
    EXPECT_FALSE(read_ahead_hint_found(&dta, &g_live_digests, &path));
    EXPECT_FALSE(open_and_check("C:\\F1.C", 1));
}

}  // namespace
