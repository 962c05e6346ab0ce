// The optional resident programs of the DOS machine: a mouse driver
// (INT 33h) and a resident keeper that holds interrupt handlers for other
// programs (reached through the multiplex interrupt, INT 2Fh). Both are
// absent unless installed; the default machine installs them when the
// settings ZAV_MOUSE_STATE (the size of the mouse state in bytes) and
// ZAV_KEEPER=1 ask for them.
#pragma once
#include <cstdint>
#include <vector>

// The registers of a software interrupt call.
struct DosRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, di = 0, ds = 0, es = 0;
};

// Installs the mouse driver with a state of `state_bytes` bytes (its
// contents made up by the driver); INT 33h then points at its handler.
void dos_mouse_install(uint16_t state_bytes);
// Installs the keeper; its handler table holds one far pointer per vector.
void dos_keeper_install();
// Removes both (dos_machine_reset calls it).
void dos_drivers_reset();

// INT 33h function 15h: the size of the state buffer; 16h: the state
// saved into `buffer`; 17h: the state taken back from it.
uint16_t mouse_state_size();
void mouse_save_state(uint8_t* buffer);
void mouse_restore_state(const uint8_t* buffer);
// The driver's state as it stands (tests change it and look at it).
std::vector<uint8_t>& dos_mouse_state();

// INT 2Fh. The keeper answers AH = CBh: AL = 0 with BX = FFFFh and DS:DX
// at the eight characters "TSRINT()": present, AX and BX come back 0;
// AL = 2 with BX = FFFFh and ES:DI at the six characters "Vexarn": AX, BX
// and DX come back 0 and ES:CX points at its table of handler pointers.
// Any other call comes back unchanged.
void dos_multiplex(DosRegs* regs);
// The keeper's handler for a vector (0 without a keeper).
uint32_t dos_keeper_handler(int vector);
