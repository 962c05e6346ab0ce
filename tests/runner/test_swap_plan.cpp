// The block list and the swap plan on the DOS machine, and the choice of
// the memory file from a path list.
#include <cstring>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/dos_disk.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/dos_machine.h"
#include "runner/memory_blocks.h"
#include "runner/memory_file.h"
#include "runner/runner.h"
#include "runner/runner_stub.h"
#include "tests/platform/test_dos_scratch.h"

namespace {

// Own block 4000h, then blocks of 2000h, 2000h and 15C0h owned by us: the
// free 'Z' block on top has 19h paragraphs.
DosMachineSetup full_machine() {
    DosMachineSetup m;
    m.blocks = {{0x2000, false}, {0x2000, false}, {0x15C0, false}};
    return m;
}

TEST(SwapPlan, KilobytesDecideHowMuchIsSwappedFromTheTop) {
    dos_machine_reset(full_machine());
    std::vector<MemoryBlock> base;
    ASSERT_EQ(blocks_walk(dos_psp_segment(), &base), 0);
    ASSERT_EQ(base.size(), 5u);
    EXPECT_EQ(base.back().size, 0x19);
    EXPECT_EQ(base.back().flags, BLOCK_FREE);
    uint16_t first = stub_end_segment();
    uint32_t own_behind_stub = base[0].segment + 1u + base[0].size - first;

    struct Case {
        uint16_t kilobytes, env_paragraphs;
        uint32_t total;
        std::vector<uint8_t> flags;   // per block, without BLOCK_FREE
        uint16_t tail_count;
    } cases[] = {
        // 0: every block behind the stub; the free block is counted, not swapped.
        {0, 0, 0x2000 + 0x2000 + 0x15C0 + own_behind_stub,
         {BLOCK_SWAP_TAIL, BLOCK_SWAP_WHOLE, BLOCK_SWAP_WHOLE, BLOCK_SWAP_WHOLE, 0},
         static_cast<uint16_t>(own_behind_stub)},
        // 16 KB + 4 KB = 500h paragraphs: 19h free on top, the rest from the 15C0h block's tail.
        {16, 0, 0x500 - 0x19, {0, 0, 0, BLOCK_SWAP_TAIL, 0}, 0x500 - 0x19},
        // The environment adds its paragraphs / 64 in kilobytes: 16 + 4 + 2 KB.
        {16, 130, 22 * 64 - 0x19, {0, 0, 0, BLOCK_SWAP_TAIL, 0}, 22 * 64 - 0x19},
        // More than there is: everything, as for 0.
        {0xFFFF, 0, 0x2000 + 0x2000 + 0x15C0 + own_behind_stub,
         {BLOCK_SWAP_TAIL, BLOCK_SWAP_WHOLE, BLOCK_SWAP_WHOLE, BLOCK_SWAP_WHOLE, 0},
         static_cast<uint16_t>(own_behind_stub)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kilobytes);
        std::vector<MemoryBlock> blocks = base;
        SwapPlan plan = swap_plan_make(&blocks, swap_wanted(c.kilobytes, c.env_paragraphs), first);
        EXPECT_EQ(plan.total, c.total);
        EXPECT_EQ(plan.tail_count, c.tail_count);
        for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].flags & ~BLOCK_FREE, c.flags[i]) << i;
        uint32_t pieces = 0;
        for (const SwapPiece& p : swap_pieces(blocks, plan)) pieces += p.paragraphs;
        EXPECT_EQ(pieces, plan.total);
    }
}

TEST(SwapPlan, AFreeBlockIsNeverSplitAndEmptyBlocksAreSkipped) {
    std::vector<MemoryBlock> blocks = {{0x1000, 0x1001, 0x3000, 0}, {0x4001, 0x1001, 0, 0}, {0x4002, 0, 0x5000, BLOCK_FREE}};
    SwapPlan plan = swap_plan_make(&blocks, swap_wanted(8, 0), 0x1200);
    EXPECT_EQ(plan.total, 0u);   // the free block on top is larger than wanted: enough is free
    for (const MemoryBlock& b : blocks) EXPECT_EQ(b.flags & (BLOCK_SWAP_WHOLE | BLOCK_SWAP_TAIL), 0);
    plan = swap_plan_make(&blocks, swap_wanted(0, 0), 0x1200);
    EXPECT_EQ(plan.total, 0x1001u + 0x3000 - 0x1200);   // only the own block's tail
    EXPECT_EQ(blocks[1].flags, 0);
}

TEST(SwapPlan, ChainWalkLimitsAndBrokenHeaders) {
    DosMachineSetup m;
    m.program_paragraphs = 0x1000;
    m.blocks.assign(78, DosBlockSetup{0x10, false});   // own + 78 + the free one = 80
    dos_machine_reset(m);
    std::vector<MemoryBlock> blocks;
    EXPECT_EQ(blocks_walk(dos_psp_segment(), &blocks), 0);
    EXPECT_EQ(blocks.size(), 80u);
    m.blocks.push_back({0x10, false});
    dos_machine_reset(m);
    EXPECT_EQ(blocks_walk(dos_psp_segment(), &blocks), 18);

    dos_machine_reset(DosMachineSetup{});
    ASSERT_EQ(blocks_walk(dos_psp_segment(), &blocks), 0);
    mem_write8(static_cast<uint32_t>(blocks[1].segment) * 16, 'X');
    EXPECT_EQ(blocks_walk(dos_psp_segment(), &blocks), 7);
    dos_machine_reset(DosMachineSetup{});
}

class MemoryFileChoice : public ::testing::Test {
protected:
    DosScratch s;
    MemoryFile f;
    void SetUp() override {
        s.dir("tmp");
        s.dir("work");
        s.file("work/taken.swp", "old");
        s.map("C:" + s.root);
        ASSERT_EQ(dos_chdir("C:\\WORK"), 0);
    }
    void TearDown() override {
        if (f.handle >= 0) dos_close(f.handle);
    }
    int make(const char* list, bool overwrite = false, uint32_t paragraphs = 0x100) {
        if (f.handle >= 0) dos_close(f.handle);
        f = MemoryFile{};
        return memory_file_create(list, paragraphs, overwrite, &f);
    }
};

TEST_F(MemoryFileChoice, PathListRules) {
    struct Case {
        const char* list;
        bool overwrite;
        int result;
        const char* name_prefix;   // expected start of the name ("" none)
    } cases[] = {
        {"Q:\\TMP;C:\\TMP", false, 0, "C:\\TMP\\"},          // a missing drive is skipped
        {"C:\\NOWHERE\\;C:\\TMP\\", false, 0, "C:\\TMP\\"},   // so is a missing directory
        {".", false, 0, "C:\\WORK\\"},                        // relative to the drive's directory
        {"\r\n C:\\TMP", false, 15, ""},                       // " C:\TMP" is no usable path
        {"\r\nC:\\TMP", false, 0, "C:\\TMP\\"},                // line breaks are skipped
        {"TAKEN.SWP", false, 16, ""},
        {"TAKEN.SWP", true, 0, "C:\\WORK\\TAKEN.SWP"},
        {"C:\\TMP\\NEW.SWP", false, 0, "C:\\TMP\\NEW.SWP"},
        {"C:\\NOWHERE\\X.SWP", false, 15, ""},
        {"C:\\WORK\\TAKEN.SWP\\", false, 15, ""},
        {"C:\\TMP;Q:\\", false, 0, "C:\\TMP\\"},
        {"C:\\NOWHERE\\;Q:\\", false, 11, ""},                // the last entry's drive is invalid
        {"", false, 0, "C:\\WORK\\"},                         // the current directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(make(c.list, c.overwrite), c.result);
        if (c.result == 0) {
            EXPECT_EQ(f.name.compare(0, std::strlen(c.name_prefix), c.name_prefix), 0) << f.name;
            EXPECT_GE(f.handle, 5);
            dos_close(f.handle);
            f.handle = -1;
            dos_delete(f.name.c_str());
        }
    }
    std::string long_path = "C:\\" + std::string(70, 'A');
    EXPECT_EQ(make((long_path + ";C:\\TMP").c_str()), 15);   // ends the search at once
    dos_free_space_limit(0x100 * 16 - 1);   // one byte short of the 100h paragraphs asked for
    EXPECT_EQ(make("C:\\TMP"), RUNNER_NO_ROOM);
    EXPECT_EQ(make("C:\\TMP;."), RUNNER_NO_ROOM);
    EXPECT_EQ(make("C:\\TMP;Q:"), RUNNER_BAD_LAST_DRIVE);
    dos_free_space_limit(UINT64_MAX);
}

TEST_F(MemoryFileChoice, GeneratedNamesAreEightHexDigitsAndNeverTakeAnExistingFile) {
    ASSERT_EQ(make("C:\\TMP"), 0);
    std::string name = f.name.substr(std::strlen("C:\\TMP\\"));
    ASSERT_EQ(name.size(), 8u) << f.name;
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
    // The next one, made while the first exists, has another name.
    MemoryFile second;
    ASSERT_EQ(memory_file_create("C:\\TMP", 0x10, false, &second), 0);
    EXPECT_NE(second.name, f.name);
    dos_close(second.handle);
    EXPECT_EQ(memory_file_prompt(f), "Please insert the disk with the memory file in drive C:");
}

}  // namespace
