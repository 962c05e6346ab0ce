// The resident stub's bytes in the program's first code segment.
#include "runner/runner_stub.h"

#include "platform/dos_machine.h"

namespace {

// Fills the fixed places of the resident stub: the keeper's question strings, tiny handlers in
// machine code, and the EXEC data. Callers get far addresses from one helper, so the offsets stay
// relative to the code segment. stub_install runs before the vectors are pointed here.
enum : uint16_t { PSP_FCB1 = 0x5C, PSP_FCB2 = 0x6C };

const char kPresentKey[] = "TSRINT()";
const char kTableKey[] = "Vexarn";

}  // namespace

uint32_t stub_address(uint16_t offset) { return far_ptr(dos_code_segment(), offset); }

// Counts in paragraphs: code segment 1000h gives 1180h, 6 KB higher.
uint16_t stub_end_segment() { return static_cast<uint16_t>(dos_code_segment() + STUB_PARAGRAPHS); }

uint8_t runner_critical_error_answer() { return dos_version_major() < 3 ? 0 : 3; }

void stub_install() {
    mem_write(far_linear(stub_address(STUB_PRESENT_KEY)), kPresentKey, 8);
    mem_write(far_linear(stub_address(STUB_TABLE_KEY)), kTableKey, 6);
    mem_write8(far_linear(stub_address(STUB_NOTHING_HANDLER)), IRET_BYTE);
    const uint8_t critical[3] = {0xB0, runner_critical_error_answer(), IRET_BYTE};
    mem_write(far_linear(stub_address(STUB_CRITICAL_HANDLER)), critical, 3);
    mem_write8(far_linear(stub_address(STUB_DOS_HOOK)), IRET_BYTE);
    mem_write8(far_linear(stub_address(STUB_KEYBOARD_HOOK)), IRET_BYTE);
}

void stub_store_exec(const std::string& tail, uint16_t env_segment) {
    uint32_t t = far_linear(stub_address(STUB_TAIL));
    // The length byte leaves out the carriage return: a 6-character tail stores 6, with the return
    // at t + 7.
    mem_write8(t, static_cast<uint8_t>(tail.size()));
    mem_write(t + 1, tail.data(), static_cast<uint32_t>(tail.size()));
    mem_write8(t + 1 + static_cast<uint32_t>(tail.size()), '\r');
    uint32_t b = far_linear(stub_address(STUB_EXEC_BLOCK));
    uint16_t psp = dos_psp_segment();
    // A segment of 0 makes DOS pass on the parent's environment.
    mem_write16(b, env_segment);
    mem_write_far(b + 2, stub_address(STUB_TAIL));
    mem_write_far(b + 6, far_ptr(psp, PSP_FCB1));
    mem_write_far(b + 10, far_ptr(psp, PSP_FCB2));
}
