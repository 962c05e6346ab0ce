// The runner's vector table: for each of the 256 interrupt vectors the far
// pointer saved at the start of a run and a 16-bit flag word
// (RunnerVectorFlag). The caller's bits (below 40h) start from the default
// table and stay from one run to the next; the runtime bits are cleared at
// the start of every run.
#pragma once
#include <cstdint>

enum { VECTOR_COUNT = 256, VEC_CALLER_BITS = 0x3F, VEC_RUNTIME_BITS = 0x1C0 };

struct VectorEntry {
    uint32_t saved = 0;     // segment << 16 | offset, as saved at the start of a run
    uint16_t flags = 0;
};

// The table (module-wide, lives for the whole program).
VectorEntry* vector_table();

// The default flag word of a vector: 10h, 11h, 14h or 31h.
uint16_t vector_default_flags(int vector);

// Clears the runtime bits of every flag word.
void vector_clear_runtime_bits();
