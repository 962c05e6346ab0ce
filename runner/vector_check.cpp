// The vector check, the vectors after the child, and their restoration.
#include "runner/vector_check.h"

#include "platform/dos_drivers.h"
#include "platform/dos_machine.h"
#include "runner/runner.h"
#include "runner/runner_stub.h"
#include "runner/vector_table.h"

namespace {

// Keeps interrupt vectors from pointing into memory that is swapped out while the child runs. The
// saved values are taken first; the check then compares them with the swap plan and replaces
// vectors according to their flags, either by the keeper's handlers or the runner's own. Runtime
// bits in the shared vector table record what was done, and the steps after the child and the
// final restoration act on those bits.
enum : int { VEC_SERIAL_2 = 0x0B, VEC_SERIAL_1 = 0x0C, VEC_TERMINATE = 0x22, VEC_CRITICAL = 0x24, VEC_MULTIPLEX = 0x2F };
enum : uint16_t { PSP_TERMINATE = 0x0A };
enum : uint8_t { IRQ3_BIT = 0x08, IRQ4_BIT = 0x10 };

const uint16_t kKeeperFunction = 0xCB00;
const uint16_t kKeeperPresent = 0x00;
const uint16_t kKeeperTable = 0x02;

bool is_serial(int v) { return v == VEC_SERIAL_2 || v == VEC_SERIAL_1; }

// The keeper's handler table, asked for once per run: 0 without a keeper.
uint32_t keeper_table(VectorRun* run) {
    if (run->keeper_asked) return run->keeper_table;
    // Set before asking, so that a refusal is remembered too and later vectors don't repeat the
    // calls.
    run->keeper_asked = true;
    if (dos_get_vector(VEC_MULTIPLEX) == 0) return 0;
    DosRegs r;
    r.ax = kKeeperFunction | kKeeperPresent;
    // BX starts nonzero and must come back 0, so a call that nobody answers is not taken for a
    // keeper.
    r.bx = 0xFFFF;
    r.ds = far_segment(stub_address(STUB_PRESENT_KEY));
    r.dx = far_offset(stub_address(STUB_PRESENT_KEY));
    dos_multiplex(&r);
    if (r.ax != 0 || r.bx != 0) return 0;
    r = DosRegs{};
    r.ax = kKeeperFunction | kKeeperTable;
    r.bx = 0xFFFF;
    r.es = far_segment(stub_address(STUB_TABLE_KEY));
    r.di = far_offset(stub_address(STUB_TABLE_KEY));
    dos_multiplex(&r);
    if (r.ax != 0 || r.bx != 0 || r.dx != 0) return 0;
    run->keeper_table = far_ptr(r.es, r.cx);
    return run->keeper_table;
}

// Four bytes per vector: the entry for 21h lies at table + 84h.
uint32_t keeper_handler(uint32_t table, int v) { return mem_read_far(far_linear(table) + static_cast<uint32_t>(v) * 4); }

// The runner's own replacement of a vector (not the keeper's).
uint32_t own_replacement(int v) {
    // The PSP holds the program's terminate address at 0Ah.
    if (v == VEC_TERMINATE) return mem_read_far(far_linear(far_ptr(dos_psp_segment(), PSP_TERMINATE)));
    if (v == VEC_CRITICAL) return stub_address(STUB_CRITICAL_HANDLER);
    return stub_address(STUB_NOTHING_HANDLER);
}

// Replaces vector v for the run: 0, or 13 when only the keeper may stand
// in and none does.
int replace(int v, bool use_keeper, VectorRun* run) {
    VectorEntry& e = vector_table()[v];
    if (is_serial(v)) {
        // Saved only once: the second serial vector would otherwise save a mask that already has
        // the first one's bit.
        if (!run->mask_saved) {
            run->mask_before = pic_read_mask();
            run->mask_saved = true;
        }
        // Masking the IRQ keeps the serial handler from being entered, so its vector can stay.
        // Mask A0h becomes A8h for 0Bh, then B8h for 0Ch.
        pic_write_mask(static_cast<uint8_t>(pic_read_mask() | (v == VEC_SERIAL_2 ? IRQ3_BIT : IRQ4_BIT)));
    } else if (v == VEC_TERMINATE || v == VEC_CRITICAL) {
        dos_set_vector(v, own_replacement(v));
    } else {
        // With use_keeper off the table counts as 0, so a keeper-only vector refuses the run.
        uint32_t table = use_keeper ? keeper_table(run) : 0;
        if (table) {
            dos_set_vector(v, keeper_handler(table, v));
            e.flags |= VEC_KEEPER_HOLDS;
        } else if (e.flags & VEC_KEEPER_ONLY) {
            return RUNNER_UNSAFE_VECTOR;
        } else {
            dos_set_vector(v, own_replacement(v));
        }
    }
    // Set for serial vectors as well, though only their mask changed; later steps test is_serial
    // where that matters.
    e.flags |= VEC_REPLACED;
    run->redirected = true;
    return 0;
}

}  // namespace

void vectors_save() {
    for (int v = 0; v < VECTOR_COUNT; ++v) vector_table()[v].saved = dos_get_vector(v);
}

int vectors_check(const std::vector<MemoryBlock>& blocks, const SwapPlan& plan, bool use_keeper, VectorRun* run) {
    // Replacement bits from an earlier run would make the later steps rewrite vectors that this
    // run left alone.
    vector_clear_runtime_bits();
    for (int v = 0; v < VECTOR_COUNT; ++v) {
        uint16_t flags = vector_table()[v].flags;
        // Judged by the saved value, so vectors_save must have run before.
        bool swapped = swap_covers(blocks, plan, far_linear(vector_table()[v].saved));
        int rc = 0;
        if (flags & VEC_ALWAYS_REPLACE) rc = replace(v, use_keeper, run);
        else if ((flags & VEC_REPLACE_IF_SWAPPED) && swapped) rc = replace(v, use_keeper, run);
        else if ((flags & VEC_REFUSE_IF_SWAPPED) && swapped) rc = RUNNER_UNSAFE_VECTOR;
        if (rc) {
            // Must come before the bits are cleared, since it finds the vectors to undo by them.
            vectors_put_back(run);
            vector_clear_runtime_bits();
            return rc;
        }
    }
    return 0;
}

void vectors_after_child(VectorRun* run) {
    for (int v = 0; v < VECTOR_COUNT; ++v) {
        VectorEntry& e = vector_table()[v];
        // The first matching branch decides. Replaced vectors are set again because the child may
        // have changed them, and their saved handlers may still lie in memory not yet read back.
        if (e.flags & VEC_KEEPER_HOLDS) {
            dos_set_vector(v, keeper_handler(run->keeper_table, v));
        } else if (e.flags & VEC_REPLACED) {
            // The serial vectors were never changed, only their IRQs masked.
            if (!is_serial(v)) dos_set_vector(v, own_replacement(v));
        } else if (e.flags & VEC_CHECK_CHANGED) {
            if (dos_get_vector(v) != e.saved) {
                e.flags |= VEC_CHANGED;
                run->changed = true;
            }
        } else if (e.flags & VEC_RESTORE) {
            dos_set_vector(v, e.saved);
        }
    }
}

void vectors_put_back(VectorRun* run) {
    for (int v = 0; v < VECTOR_COUNT; ++v) {
        VectorEntry& e = vector_table()[v];
        // After a child run this is called once memory is back, so the saved handlers exist again.
        // The bits stay set until the next check clears them.
        if (e.flags & (VEC_REPLACED | VEC_KEEPER_HOLDS)) dos_set_vector(v, e.saved);
    }
    if (run->mask_saved) pic_write_mask(run->mask_before);
    // A repeated call then leaves the interrupt mask alone.
    run->mask_saved = false;
}

bool vectors_on_nothing_handler() {
    for (int v = 0; v < VECTOR_COUNT; ++v) {
        const VectorEntry& e = vector_table()[v];
        // These have their own treatment, an IRQ mask, the PSP address or the critical-error
        // handler, and so don't count as standing on the do-nothing handler.
        if (is_serial(v) || v == VEC_TERMINATE || v == VEC_CRITICAL) continue;
        if ((e.flags & VEC_REPLACED) && !(e.flags & VEC_KEEPER_HOLDS)) return true;
    }
    return false;
}

bool vectors_keeper_holds_any() {
    for (int v = 0; v < VECTOR_COUNT; ++v)
        if (vector_table()[v].flags & VEC_KEEPER_HOLDS) return true;
    return false;
}

// Also moves vectors that stood on the runner's own handlers. It reads run.keeper_table directly,
// so the keeper must have answered in this run.
void vectors_all_to_keeper(const VectorRun& run) {
    for (int v = 0; v < VECTOR_COUNT; ++v)
        if (vector_table()[v].flags & (VEC_REPLACED | VEC_KEEPER_HOLDS))
            dos_set_vector(v, keeper_handler(run.keeper_table, v));
}
