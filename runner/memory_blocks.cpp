// The block list, the swap plan, and the chain rewritten for the child.
//
// The swap plan walks the list backwards from the last block while
// paragraphs are still wanted. A block of size 0 is skipped. A whole block
// other than the program's own that fits into what is still wanted is
// marked swap-whole and its size taken off; a free block is counted so but
// neither marked nor written. The first block that is larger than what is
// still wanted, or the program's own block, is split: only its last n
// paragraphs are marked swap-tail (n what is still wanted; for the own
// block at most the part behind the resident stub), and the walk ends. A
// free block is never split: the walk ends there.
#include "runner/memory_blocks.h"

#include "platform/dos_machine.h"

namespace {

enum : uint16_t { MAX_ENV_PARAGRAPHS = 0x0800, WANT_ALL = 0xFFFF, PARAGRAPHS_PER_KB = 64, EXTRA_KB = 4 };

uint32_t header(uint16_t seg) { return static_cast<uint32_t>(seg) * 16; }

void write_header(uint16_t seg, char sig, uint16_t owner, uint16_t size) {
    uint32_t a = header(seg);
    mem_write8(a, static_cast<uint8_t>(sig));
    mem_write16(a + 1, owner);
    mem_write16(a + 3, size);
}

uint32_t block_end(const MemoryBlock& b) { return static_cast<uint32_t>(b.segment) + 1 + b.size; }

}  // namespace

int blocks_walk(uint16_t psp, std::vector<MemoryBlock>* out) {
    out->clear();
    uint32_t seg = static_cast<uint32_t>(psp) - 1;
    for (;;) {
        uint32_t a = header(static_cast<uint16_t>(seg));
        uint8_t sig = mem_read8(a);
        if (sig != 'M' && sig != 'Z') return 7;
        if (out->size() == RUNNER_MAX_BLOCKS) return 18;
        MemoryBlock b;
        b.segment = static_cast<uint16_t>(seg);
        b.owner = mem_read16(a + 1);
        b.size = mem_read16(a + 3);
        b.flags = b.owner == 0 ? BLOCK_FREE : 0;
        out->push_back(b);
        if (sig == 'Z') return 0;
        seg = block_end(b);
        if (seg >= DOS_MEMORY_BYTES / 16) return 7;
    }
}

uint16_t swap_wanted(uint16_t kilobytes, uint16_t env_paragraphs) {
    if (kilobytes == 0) return WANT_ALL;
    uint32_t product = (static_cast<uint32_t>(kilobytes) + EXTRA_KB + env_paragraphs / PARAGRAPHS_PER_KB) * PARAGRAPHS_PER_KB;
    if (product == 0 || product > WANT_ALL) return WANT_ALL;
    return static_cast<uint16_t>(product);
}

SwapPlan swap_plan_make(std::vector<MemoryBlock>* blocks, uint16_t wanted, uint16_t first_swappable) {
    SwapPlan plan;
    uint32_t want = wanted;
    for (int i = static_cast<int>(blocks->size()) - 1; i >= 0 && want > 0; --i) {
        MemoryBlock& b = (*blocks)[i];
        if (b.size == 0) continue;
        if (i != 0 && b.size <= want) {
            want -= b.size;
            if (b.flags & BLOCK_FREE) continue;
            b.flags |= BLOCK_SWAP_WHOLE;
            plan.total += b.size;
            continue;
        }
        if (b.flags & BLOCK_FREE) break;
        uint32_t end = block_end(b);
        uint32_t start = i == 0 ? first_swappable : static_cast<uint32_t>(b.segment) + 1;
        uint32_t room = end > start ? end - start : 0;
        uint32_t n = want < room ? want : room;
        if (n == 0) break;
        b.flags |= BLOCK_SWAP_TAIL;
        plan.tail_block = i;
        plan.tail_first = static_cast<uint16_t>(end - n);
        plan.tail_count = static_cast<uint16_t>(n);
        plan.tail_keeps = static_cast<uint16_t>(b.size - n);
        plan.total += n;
        break;
    }
    return plan;
}

std::vector<SwapPiece> swap_pieces(const std::vector<MemoryBlock>& blocks, const SwapPlan& plan) {
    std::vector<SwapPiece> pieces;
    for (const MemoryBlock& b : blocks) {
        if (b.flags & BLOCK_SWAP_WHOLE) pieces.push_back({header(b.segment) + 16, b.size});
        if (b.flags & BLOCK_SWAP_TAIL) pieces.push_back({header(plan.tail_first), plan.tail_count});
    }
    return pieces;
}

bool swap_covers(const std::vector<MemoryBlock>& blocks, const SwapPlan& plan, uint32_t linear) {
    for (const SwapPiece& p : swap_pieces(blocks, plan))
        if (linear >= p.linear && linear < p.linear + p.paragraphs * 16) return true;
    return false;
}

void env_block_fill(uint16_t segment, const std::vector<std::string>& env) {
    uint32_t a = header(segment);
    for (const std::string& s : env) {
        mem_write(a, s.c_str(), static_cast<uint32_t>(s.size()) + 1);
        a += static_cast<uint32_t>(s.size()) + 1;
    }
    mem_write8(a, 0);
}

uint16_t blocks_free_for_child(const std::vector<MemoryBlock>& blocks, const SwapPlan& plan, uint16_t psp,
                               const std::vector<std::string>* env, uint16_t env_paragraphs) {
    uint32_t start = 0;
    for (const MemoryBlock& b : blocks) {
        if (b.flags & BLOCK_SWAP_TAIL) start = plan.tail_first;
        else if (b.flags & BLOCK_SWAP_WHOLE) start = b.segment;
        if (start) break;
    }
    if (!start) return 0;
    uint32_t end = block_end(blocks.back());
    if (plan.tail_block >= 0) {
        const MemoryBlock& split = blocks[static_cast<size_t>(plan.tail_block)];
        write_header(split.segment, 'M', split.owner, plan.tail_keeps);
    }
    uint32_t room = end - start;
    if (env && env_paragraphs <= MAX_ENV_PARAGRAPHS && static_cast<uint32_t>(env_paragraphs) + 2 <= room) {
        write_header(static_cast<uint16_t>(start), 'M', psp, env_paragraphs);
        env_block_fill(static_cast<uint16_t>(start + 1), *env);
        uint32_t rest = start + 1 + env_paragraphs;
        write_header(static_cast<uint16_t>(rest), 'Z', 0, static_cast<uint16_t>(end - rest - 1));
        return static_cast<uint16_t>(start + 1);
    }
    write_header(static_cast<uint16_t>(start), 'Z', 0, static_cast<uint16_t>(end - start - 1));
    return 0;
}

void blocks_restore(const std::vector<MemoryBlock>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        const MemoryBlock& b = blocks[i];
        write_header(b.segment, i + 1 == blocks.size() ? 'Z' : 'M', b.owner, b.size);
    }
}
