// The vector table and its default flag words.
#include "runner/vector_table.h"

#include "runner/runner.h"

namespace {

// Both ends are inclusive, and no two ranges overlap, so the order of the list does not matter.
struct Range {
    uint8_t first, last;
    uint16_t flags;
};

// Vectors not listed here have 10h (put back after the child).
const Range kDefaults[] = {
    {0x04, 0x07, 0x11}, {0x0B, 0x0C, 0x11}, {0x1C, 0x1C, 0x11}, {0x22, 0x22, 0x11},
    {0x2B, 0x2D, 0x11}, {0x30, 0x30, 0x11}, {0x33, 0x3F, 0x11},
    {0x1B, 0x1B, 0x14}, {0x23, 0x24, 0x14},
    {0x08, 0x09, 0x31}, {0x0D, 0x14, 0x31}, {0x16, 0x17, 0x31}, {0x19, 0x1A, 0x31},
    {0x21, 0x21, 0x31}, {0x25, 0x2A, 0x31}, {0x2E, 0x2F, 0x31}, {0x48, 0x4A, 0x31},
    {0x59, 0x5D, 0x31}, {0x68, 0x68, 0x31},
};

struct Table {
    VectorEntry entries[VECTOR_COUNT];
    Table() {
        for (int v = 0; v < VECTOR_COUNT; ++v) entries[v].flags = vector_default_flags(v);
    }
};

// Built on the first call, so the default flags are in place before anyone can read or change an
// entry.
Table& table() {
    static Table t;
    return t;
}

}  // namespace

uint16_t vector_default_flags(int vector) {
    for (const Range& r : kDefaults)
        if (vector >= r.first && vector <= r.last) return r.flags;
    return VEC_RESTORE;
}

VectorEntry* vector_table() { return table().entries; }

void vector_clear_runtime_bits() {
    // Bits 40h, 80h and 100h go and the caller's bits stay: 1B1h becomes 31h.
    for (VectorEntry& e : table().entries) e.flags &= static_cast<uint16_t>(~VEC_RUNTIME_BITS);
}

void runner_set_vector_flags(int vector, int flags) {
    // A value above 3Fh is refused whole, so a caller cannot set a runtime bit from here.
    if (vector < 0 || vector >= VECTOR_COUNT || flags < 0 || flags > VEC_CALLER_BITS) return;
    VectorEntry& e = vector_table()[vector];
    // The caller bits are replaced, not added to: word 91h with flags 04h gives 84h.
    e.flags = static_cast<uint16_t>((e.flags & VEC_RUNTIME_BITS) | flags);
}

int runner_vector_flags(int vector) {
    if (vector < 0 || vector >= VECTOR_COUNT) return 0;
    return vector_table()[vector].flags;
}

// Clearing the bit as it is reported makes repeated calls walk the changed vectors in ascending
// order, each once, until FFFFh.
uint16_t runner_next_changed_vector() {
    for (int v = 0; v < VECTOR_COUNT; ++v) {
        VectorEntry& e = vector_table()[v];
        if (e.flags & VEC_CHANGED) {
            e.flags &= static_cast<uint16_t>(~VEC_CHANGED);
            return static_cast<uint16_t>(v);
        }
    }
    return 0xFFFF;
}
