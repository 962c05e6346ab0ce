// The interrupt vectors around a child run: the check before anything is
// written (replace what would point into swapped memory, or refuse), the
// treatment after the child, and the vectors put back at the end.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/memory_blocks.h"

struct VectorRun {
    bool redirected = false;      // the runner replaced at least one vector
    bool changed = false;         // a vector with flag 08h was changed by the child
    bool mask_saved = false;      // the interrupt controller mask as it was before the run
    uint8_t mask_before = 0;
    bool keeper_asked = false;    // the keeper was asked for its table this run
    uint32_t keeper_table = 0;    // its table of handlers, 0 without a keeper
};

// Saves all 256 vectors into the vector table (start of a run).
void vectors_save();

// Clears the runtime bits, then for each vector: flag 04h replaces it;
// else with 01h or 02h, a handler inside memory marked for swapping is
// replaced (01h) or refuses the run (02h: result 13). Replacing means: for
// 0Bh and 0Ch the interrupt controller masks IRQ 3 or IRQ 4; 22h points at
// the PSP's terminate address; 24h at the runner's critical-error
// handler; any other vector at the resident keeper's handler when
// `use_keeper` is on and the keeper answers (flag 40h), else, with flag
// 20h, the run is refused (13), else at the do-nothing handler. Every
// replaced vector gets flag 80h. 0, or 13 with every vector and the mask
// as they were.
int vectors_check(const std::vector<MemoryBlock>& blocks, const SwapPlan& plan, bool use_keeper, VectorRun* run);

// After the child: a vector held by the keeper gets its handler again, one
// the runner replaced gets the runner's replacement again; any other with
// flag 08h is compared with its saved value (a difference sets 100h and
// run->changed); any other with flag 10h gets its saved value back.
void vectors_after_child(VectorRun* run);

// Puts back every vector the runner replaced (80h or 40h) from its saved
// value, and the interrupt controller mask.
void vectors_put_back(VectorRun* run);

// For the fatal path: true when a replaced vector other than 0Bh, 0Ch, 22h
// and 24h is held by nothing but the do-nothing handler.
bool vectors_on_nothing_handler();
// For the fatal path: every vector the runner replaced points at the
// keeper's handler (when a keeper holds any).
bool vectors_keeper_holds_any();
void vectors_all_to_keeper(const VectorRun& run);
