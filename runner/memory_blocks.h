// The memory control blocks from the program's own block to the end of
// the chain, and the swap plan that says which of their paragraphs go to
// EMS or to the memory file while the child runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum { RUNNER_MAX_BLOCKS = 80 };
enum : uint8_t { BLOCK_FREE = 0x01, BLOCK_SWAP_WHOLE = 0x02, BLOCK_SWAP_TAIL = 0x04 };

struct MemoryBlock {
    uint16_t segment = 0;   // of the header
    uint16_t owner = 0;     // 0 free
    uint16_t size = 0;      // paragraphs, without the header
    uint8_t flags = 0;
};

struct SwapPlan {
    uint32_t total = 0;          // paragraphs to save
    int tail_block = -1;         // the block whose tail is swapped, -1 none
    uint16_t tail_first = 0;     // its first swapped paragraph (a segment)
    uint16_t tail_count = 0;     // paragraphs swapped of it
    uint16_t tail_keeps = 0;     // the size it keeps
};

// A piece of memory to save: linear address and paragraphs.
struct SwapPiece {
    uint32_t linear = 0;
    uint32_t paragraphs = 0;
};

// Walks the chain from the header in front of `psp`: 0 with the blocks,
// 7 when a header is neither 'M' nor 'Z' (or a link leaves memory), 18 when
// there are more than 80 blocks.
int blocks_walk(uint16_t psp, std::vector<MemoryBlock>* out);

// Paragraphs wanted for `kilobytes` (plus 4 KB and the environment):
// FFFFh for 0, and for amounts that do not fit 16 bits.
uint16_t swap_wanted(uint16_t kilobytes, uint16_t env_paragraphs);

// Marks the blocks to swap, walking backwards from the last one while
// paragraphs are wanted (see memory_blocks.cpp). `first_swappable` is the
// first paragraph of the program's own block (blocks[0]) behind the stub.
SwapPlan swap_plan_make(std::vector<MemoryBlock>* blocks, uint16_t wanted, uint16_t first_swappable);

// The marked memory in list order.
std::vector<SwapPiece> swap_pieces(const std::vector<MemoryBlock>& blocks, const SwapPlan& plan);

// True when the linear address lies in memory marked for swapping.
bool swap_covers(const std::vector<MemoryBlock>& blocks, const SwapPlan& plan, uint32_t linear);

// For the child run: the swapped memory becomes one free area to the end
// of memory, a split block keeping its front part. With `env` (strings),
// when it has at most 800h paragraphs and fits, a block owned by `psp` at
// the start of the free area holds the strings and an empty one. Returns
// the environment block's segment, 0 when none was made.
uint16_t blocks_free_for_child(const std::vector<MemoryBlock>& blocks, const SwapPlan& plan, uint16_t psp,
                               const std::vector<std::string>* env, uint16_t env_paragraphs);

// Writes the strings and an empty string at `segment`.
void env_block_fill(uint16_t segment, const std::vector<std::string>& env);

// Writes every header back from the list ('M', 'Z' for the last).
void blocks_restore(const std::vector<MemoryBlock>& blocks);
