// The DOS machine: memory, vector table, BIOS data area, the chain of
// memory control blocks, our PSP, DOS's small state and the interrupt
// controller mask.
//
// A memory control block is the paragraph in front of a block:
//   OFFSET SIZE MEANING
//   0      1    'M' (more blocks follow) or 'Z' (the last block)
//   1      2    owner: the PSP segment of the owning program, 0 when free
//   3      2    size of the block in paragraphs, without this header
//
// Our PSP (the fields the runner uses):
//   OFFSET SIZE MEANING
//   00h    2    INT 20h instruction (CD 20h)
//   02h    2    segment just above our memory
//   0Ah    4    terminate address (INT 22h)
//   0Eh    4    Ctrl-Break address (INT 23h)
//   12h    4    critical-error address (INT 24h)
//   16h    2    PSP of the parent (the command interpreter)
//   18h    20   the default handle table
//   2Ch    2    segment of our environment
//   2Eh    4    DOS's saved stack pointer
//   32h    2    handle count
//   34h    4    far pointer to the handle table
//   5Ch    16   first FCB
//   6Ch    16   second FCB
//   80h    128  command tail
#include "platform/dos_machine.h"

#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/dos_drivers.h"
#include "platform/dos_ems.h"

namespace {

enum : uint16_t {
    SEG_BIOS_DATA = 0x0040,
    SEG_DOS = 0x0070,
    SEG_FIRST_MCB = 0x0200,
    SEG_ROM = 0xF000,
    PARENT_PARAGRAPHS = 0x0800,
    ENV_PARAGRAPHS = 0x0020,
    CODE_OFFSET_PARAGRAPHS = 0x0010,
    OFF_INDOS = 0x0300,
    OFF_DOS_STACK = 0x0800,
    OFF_DOS_HANDLERS = 0x0400,
    OFF_ROM_HANDLERS = 0xE000,
};

enum : uint16_t {
    PSP_TOP = 0x02, PSP_TERMINATE = 0x0A, PSP_BREAK = 0x0E, PSP_CRITICAL = 0x12, PSP_PARENT = 0x16,
    PSP_HANDLES = 0x18, PSP_ENV = 0x2C, PSP_DOS_STACK = 0x2E, PSP_HANDLE_COUNT = 0x32,
    PSP_HANDLE_POINTER = 0x34, PSP_TAIL = 0x80, DEFAULT_HANDLES = 20,
};

const uint8_t kDefaultPicMask = 0xB8;

struct Machine {
    bool built = false;
    int dos_major = 5;
    uint16_t psp = 0;
    uint32_t dta = 0;
    uint8_t pic_mask = kDefaultPicMask;
};

uint8_t g_memory[DOS_MEMORY_BYTES];
Machine g;

uint32_t linear(uint16_t seg, uint16_t off) { return far_linear(far_ptr(seg, off)); }

void ensure() {
    if (g.built) return;
    dos_machine_reset(DosMachineSetup{});
    // The optional drivers of a machine nobody set up are the settings'.
    int pages = dos_count_setting(std::getenv("ZAV_EMS_PAGES"), DOS_EMS_MAX_PAGES);
    if (pages > 0) dos_ems_install(static_cast<uint16_t>(pages));
    int mouse = dos_count_setting(std::getenv("ZAV_MOUSE_STATE"), DOS_MOUSE_MAX_STATE);
    if (mouse > 0) dos_mouse_install(static_cast<uint16_t>(mouse));
    const char* keeper = std::getenv("ZAV_KEEPER");
    if (keeper && std::strcmp(keeper, "1") == 0) dos_keeper_install();
}

}  // namespace

int dos_count_setting(const char* value, int max) {
    if (!value || !*value) return 0;
    long n = 0;
    for (const char* p = value; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        if (n <= max) n = n * 10 + (*p - '0');
    }
    return n > max ? max : static_cast<int>(n);
}

namespace {

void write_mcb(uint16_t seg, char sig, uint16_t owner, uint16_t size) {
    uint32_t a = linear(seg, 0);
    g_memory[a] = static_cast<uint8_t>(sig);
    mem_write16(a + 1, owner);
    mem_write16(a + 3, size);
}

void fill_pattern(uint16_t seg, uint16_t paragraphs) {
    uint32_t a = linear(seg, 0);
    for (uint32_t i = 0; i < static_cast<uint32_t>(paragraphs) * 16; ++i) g_memory[a + i] = dos_pattern_byte(a + i);
}

void set_default_vectors() {
    for (int v = 0; v < 256; ++v) {
        uint32_t handler = 0;
        if (v < 0x20 || (v >= 0x70 && v <= 0x77)) handler = far_ptr(SEG_ROM, static_cast<uint16_t>(OFF_ROM_HANDLERS + v * 4));
        else if (v < 0x40) handler = far_ptr(SEG_DOS, static_cast<uint16_t>(OFF_DOS_HANDLERS + v * 4));
        if (handler) g_memory[far_linear(handler)] = IRET_BYTE;
        mem_write_far(static_cast<uint32_t>(v) * 4, handler);
    }
}

void build_psp(uint16_t psp, uint16_t env, uint16_t handle_count) {
    uint32_t p = linear(psp, 0);
    g_memory[p] = 0xCD;
    g_memory[p + 1] = 0x20;
    mem_write16(p + PSP_TOP, DOS_MEMORY_TOP);
    uint16_t parent = SEG_FIRST_MCB + 1;
    mem_write_far(p + PSP_TERMINATE, far_ptr(parent, 0x0100));
    mem_write_far(p + PSP_BREAK, far_ptr(parent, 0x0110));
    mem_write_far(p + PSP_CRITICAL, far_ptr(parent, 0x0120));
    mem_write16(p + PSP_PARENT, parent);
    const uint8_t handles[DEFAULT_HANDLES] = {1, 1, 1, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(g_memory + p + PSP_HANDLES, handles, sizeof handles);
    mem_write16(p + PSP_ENV, env);
    mem_write_far(p + PSP_DOS_STACK, far_ptr(SEG_DOS, OFF_DOS_STACK));
    mem_write16(p + PSP_HANDLE_COUNT, handle_count);
    mem_write_far(p + PSP_HANDLE_POINTER, far_ptr(psp, PSP_HANDLES));
    g_memory[p + PSP_TAIL] = 0;
    g_memory[p + PSP_TAIL + 1] = '\r';
}

// Joins every run of free blocks from `seg` on into one.
void merge_free(uint16_t seg) {
    for (;;) {
        uint32_t a = linear(seg, 0);
        if (g_memory[a] != 'M' || mem_read16(a + 1) != 0) return;
        uint16_t size = mem_read16(a + 3);
        uint32_t next_seg = static_cast<uint32_t>(seg) + size + 1;
        if (next_seg > 0xFFFF) return;
        uint32_t n = linear(static_cast<uint16_t>(next_seg), 0);
        if ((g_memory[n] != 'M' && g_memory[n] != 'Z') || mem_read16(n + 1) != 0) return;
        write_mcb(seg, static_cast<char>(g_memory[n]), 0, static_cast<uint16_t>(size + mem_read16(n + 3) + 1));
    }
}

}  // namespace

uint8_t dos_pattern_byte(uint32_t a) { return static_cast<uint8_t>(a * 7 + (a >> 8) + 0x5A); }

void dos_machine_reset(const DosMachineSetup& setup) {
    g = Machine{};
    g.built = true;
    g.dos_major = setup.dos_major;
    std::memset(g_memory, 0, sizeof g_memory);
    dos_ems_reset();
    dos_drivers_reset();
    set_default_vectors();

    mem_write16(linear(SEG_BIOS_DATA, 0x10), bios_equipment());
    g_memory[linear(SEG_BIOS_DATA, 0x49)] = static_cast<uint8_t>(bios_video_mode());
    g_memory[linear(SEG_BIOS_DATA, 0x87)] = 0x60;    // VGA active, no EGA switches

    uint16_t seg = SEG_FIRST_MCB;
    uint16_t parent = seg + 1;
    write_mcb(seg, 'M', parent, PARENT_PARAGRAPHS);
    seg = static_cast<uint16_t>(seg + PARENT_PARAGRAPHS + 1);
    uint16_t env_mcb = seg;
    uint16_t psp = static_cast<uint16_t>(env_mcb + ENV_PARAGRAPHS + 2);
    write_mcb(env_mcb, 'M', psp, ENV_PARAGRAPHS);
    seg = static_cast<uint16_t>(psp - 1);
    write_mcb(seg, 'M', psp, setup.program_paragraphs);
    g.psp = psp;
    fill_pattern(static_cast<uint16_t>(psp + CODE_OFFSET_PARAGRAPHS),
                 static_cast<uint16_t>(setup.program_paragraphs - CODE_OFFSET_PARAGRAPHS));
    build_psp(psp, static_cast<uint16_t>(env_mcb + 1), setup.handle_count);
    seg = static_cast<uint16_t>(seg + setup.program_paragraphs + 1);
    for (const DosBlockSetup& b : setup.blocks) {
        write_mcb(seg, 'M', b.free ? 0 : psp, b.paragraphs);
        if (!b.free) fill_pattern(static_cast<uint16_t>(seg + 1), b.paragraphs);
        seg = static_cast<uint16_t>(seg + b.paragraphs + 1);
    }
    write_mcb(seg, 'Z', 0, static_cast<uint16_t>(DOS_MEMORY_TOP - seg - 1));
    g.dta = far_ptr(psp, PSP_TAIL);
}

uint8_t* dos_memory() {
    ensure();
    return g_memory;
}

uint8_t mem_read8(uint32_t a) { return dos_memory()[a & (DOS_MEMORY_BYTES - 1)]; }

uint16_t mem_read16(uint32_t a) {
    return static_cast<uint16_t>(mem_read8(a) | (mem_read8(a + 1) << 8));
}

uint32_t mem_read_far(uint32_t a) {
    uint16_t off = mem_read16(a);
    return far_ptr(mem_read16(a + 2), off);
}

void mem_write8(uint32_t a, uint8_t v) { dos_memory()[a & (DOS_MEMORY_BYTES - 1)] = v; }

void mem_write16(uint32_t a, uint16_t v) {
    mem_write8(a, static_cast<uint8_t>(v));
    mem_write8(a + 1, static_cast<uint8_t>(v >> 8));
}

void mem_write_far(uint32_t a, uint32_t v) {
    mem_write16(a, far_offset(v));
    mem_write16(a + 2, far_segment(v));
}

// Copies run in at most two pieces: up to the end of the megabyte, then
// from address 0 on, as real mode wraps.
void mem_read(uint32_t a, void* out, uint32_t count) {
    uint8_t* o = static_cast<uint8_t*>(out);
    const uint8_t* m = dos_memory();
    while (count > 0) {
        a &= DOS_MEMORY_BYTES - 1;
        uint32_t n = count < DOS_MEMORY_BYTES - a ? count : DOS_MEMORY_BYTES - a;
        std::memcpy(o, m + a, n);
        o += n;
        a += n;
        count -= n;
    }
}

void mem_write(uint32_t a, const void* data, uint32_t count) {
    const uint8_t* d = static_cast<const uint8_t*>(data);
    uint8_t* m = dos_memory();
    while (count > 0) {
        a &= DOS_MEMORY_BYTES - 1;
        uint32_t n = count < DOS_MEMORY_BYTES - a ? count : DOS_MEMORY_BYTES - a;
        std::memcpy(m + a, d, n);
        d += n;
        a += n;
        count -= n;
    }
}

uint32_t dos_get_vector(int vector) { return mem_read_far(static_cast<uint32_t>(vector & 0xFF) * 4); }

void dos_set_vector(int vector, uint32_t handler) { mem_write_far(static_cast<uint32_t>(vector & 0xFF) * 4, handler); }

uint16_t dos_psp_segment() {
    ensure();
    return g.psp;
}

uint16_t dos_code_segment() { return static_cast<uint16_t>(dos_psp_segment() + CODE_OFFSET_PARAGRAPHS); }

int dos_version_major() {
    ensure();
    return g.dos_major;
}

uint32_t dos_indos_address() { return far_ptr(SEG_DOS, OFF_INDOS); }

uint32_t dos_get_dta() {
    ensure();
    return g.dta;
}

void dos_set_dta(uint32_t dta) {
    ensure();
    g.dta = dta;
}

int dos_alloc(uint16_t paragraphs, uint16_t* segment, uint16_t* largest) {
    ensure();
    uint16_t best = 0;
    uint32_t seg = SEG_FIRST_MCB;
    for (int guard = 0; guard < 0x10000; ++guard) {
        uint32_t a = linear(static_cast<uint16_t>(seg), 0);
        char sig = static_cast<char>(g_memory[a]);
        if (sig != 'M' && sig != 'Z') return 7;
        merge_free(static_cast<uint16_t>(seg));
        uint16_t owner = mem_read16(a + 1);
        uint16_t size = mem_read16(a + 3);
        if (owner == 0 && size >= paragraphs) {
            if (size > paragraphs) {
                uint16_t rest = static_cast<uint16_t>(seg + paragraphs + 1);
                write_mcb(rest, sig, 0, static_cast<uint16_t>(size - paragraphs - 1));
                sig = 'M';
            }
            write_mcb(static_cast<uint16_t>(seg), sig, g.psp, paragraphs);
            *segment = static_cast<uint16_t>(seg + 1);
            return 0;
        }
        if (owner == 0 && size > best) best = size;
        if (sig == 'Z') break;
        seg += static_cast<uint32_t>(size) + 1;
        if (seg > 0xFFFF) return 7;
    }
    if (largest) *largest = best;
    return 8;
}

int dos_free(uint16_t segment) {
    ensure();
    if (segment == 0) return 9;
    uint32_t a = linear(static_cast<uint16_t>(segment - 1), 0);
    if ((g_memory[a] != 'M' && g_memory[a] != 'Z') || mem_read16(a + 1) == 0) return 9;
    mem_write16(a + 1, 0);
    return 0;
}

uint8_t pic_read_mask() {
    ensure();
    return g.pic_mask;
}

void pic_write_mask(uint8_t mask) {
    ensure();
    g.pic_mask = mask;
}
