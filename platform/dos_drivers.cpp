// The mouse driver and the resident keeper of the DOS machine.
#include "platform/dos_drivers.h"

#include <cstring>

#include "platform/dos_machine.h"

namespace {

const uint16_t kMouseSegment = 0xCD00;
const uint16_t kKeeperSegment = 0xCE00;
// The pointer table fills 256 * 4 = 400h bytes from offset 0, so the handlers start right behind
// it: vector 21h has its table entry at 84h and its handler at 484h.
const uint16_t kKeeperHandlers = 0x0400;   // one four-byte handler per vector behind the table
const uint16_t kHandlerOffset = 0x0100;
const uint8_t kStiByte = 0xFB;             // the first byte of a real handler
const char kPresentKey[] = "TSRINT()";
const char kTableKey[] = "Vexarn";

struct Drivers {
    bool mouse = false;
    std::vector<uint8_t> mouse_state;
    bool keeper = false;
};

Drivers g;

// Stops at the end of `text`, so whatever follows the key in DOS memory is not looked at.
bool text_at(uint16_t seg, uint16_t off, const char* text) {
    uint32_t a = far_linear(far_ptr(seg, off));
    for (size_t i = 0; text[i]; ++i)
        if (mem_read8(a + static_cast<uint32_t>(i)) != static_cast<uint8_t>(text[i])) return false;
    return true;
}

}  // namespace

void dos_mouse_install(uint16_t state_bytes) {
    g.mouse = true;
    g.mouse_state.resize(state_bytes);
    // Gives 1, 14, 27 and so on, modulo 256; as 13 is odd, no value repeats within 256 bytes.
    for (size_t i = 0; i < g.mouse_state.size(); ++i) g.mouse_state[i] = static_cast<uint8_t>(i * 13 + 1);
    mem_write8(far_linear(far_ptr(kMouseSegment, kHandlerOffset)), kStiByte);
    dos_set_vector(0x33, far_ptr(kMouseSegment, kHandlerOffset));
}

// Sets no interrupt vector: programs get the table's address through dos_multiplex.
// dos_keeper_handler computes the same addresses without reading the table, so a change of layout
// must be made in both.
void dos_keeper_install() {
    g.keeper = true;
    for (int v = 0; v < 256; ++v) {
        uint16_t handler = static_cast<uint16_t>(kKeeperHandlers + v * 4);
        mem_write_far(far_linear(far_ptr(kKeeperSegment, static_cast<uint16_t>(v * 4))), far_ptr(kKeeperSegment, handler));
        mem_write8(far_linear(far_ptr(kKeeperSegment, handler)), kStiByte);
    }
}

// Clears only the state held here; DOS memory and vector 33h keep what the installs wrote.
void dos_drivers_reset() { g = Drivers{}; }

uint16_t mouse_state_size() { return static_cast<uint16_t>(g.mouse_state.size()); }

// `buffer` must have room for mouse_state_size() bytes.
void mouse_save_state(uint8_t* buffer) { std::memcpy(buffer, g.mouse_state.data(), g.mouse_state.size()); }

void mouse_restore_state(const uint8_t* buffer) { std::memcpy(g.mouse_state.data(), buffer, g.mouse_state.size()); }

std::vector<uint8_t>& dos_mouse_state() { return g.mouse_state; }

void dos_multiplex(DosRegs* r) {
    if (!g.keeper || (r->ax >> 8) != 0xCB || r->bx != 0xFFFF) return;
    uint8_t al = static_cast<uint8_t>(r->ax);
    if (al == 0 && text_at(r->ds, r->dx, kPresentKey)) {
        r->ax = 0;
        r->bx = 0;
    } else if (al == 2 && text_at(r->es, r->di, kTableKey)) {
        r->ax = 0;
        r->bx = 0;
        r->dx = 0;
        // ES held the key's segment until now, so it is replaced only after the match.
        r->es = kKeeperSegment;
        r->cx = 0;
    }
}

// Only the low byte of `vector` counts: 121h gives the handler of 21h.
uint32_t dos_keeper_handler(int vector) {
    if (!g.keeper) return 0;
    return far_ptr(kKeeperSegment, static_cast<uint16_t>(kKeeperHandlers + (vector & 0xFF) * 4));
}
