// The DOS machine below the child runner: a real megabyte of memory with
// the interrupt vector table at 0000:0000, the BIOS data area at 0040:0000,
// the memory control block chain of conventional memory and the program's
// PSP; DOS's memory allocation, version, InDOS flag and disk transfer
// address; the interrupt controller's mask register (port 21h).
//
// The default machine (built on first use) is DOS 5 with the chain
//
//   SEGMENT  BLOCK
//   0200h    the command interpreter that started us (owner 0201h)
//   0A01h    our environment (owner: our PSP)
//   0A22h    our program: PSP at 0A23h, code from 0A33h (owner: our PSP)
//   ...      the further blocks of the set-up (default: one of 1000h
//            paragraphs owned by us, our heap)
//   last     free memory up to A000h, the 'Z' block
//
// Our program's memory holds a fixed pattern of bytes, so that a test can
// tell whether it survived a run. Vectors 00h-1Fh and 70h-77h point into
// the BIOS ROM at F000h, 20h-3Fh into DOS at 0070h (each at an IRET byte),
// the others are null; INT 33h and INT 67h are set when a mouse driver or
// an EMS driver is installed (see dos_drivers.h, dos_ems.h).
//
// Far pointers are 32 bits: segment in the high half, offset in the low.
#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t DOS_MEMORY_BYTES = 0x100000;
constexpr uint16_t DOS_MEMORY_TOP = 0xA000;       // end of conventional memory (segment)
constexpr uint8_t IRET_BYTE = 0xCF;

constexpr uint32_t far_ptr(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 16) | offset;
}
constexpr uint16_t far_segment(uint32_t p) { return static_cast<uint16_t>(p >> 16); }
constexpr uint16_t far_offset(uint32_t p) { return static_cast<uint16_t>(p & 0xFFFF); }
// The linear address of a far pointer (20 bits, wrapping as real mode does).
constexpr uint32_t far_linear(uint32_t p) {
    return ((static_cast<uint32_t>(far_segment(p)) << 4) + far_offset(p)) & (DOS_MEMORY_BYTES - 1);
}

// A block of the set-up after the program's own one.
struct DosBlockSetup {
    uint16_t paragraphs = 0;    // size of the block without its header
    bool free = false;          // owner 0 instead of our PSP
};

struct DosMachineSetup {
    int dos_major = 5;
    uint16_t program_paragraphs = 0x4000;             // our own block
    std::vector<DosBlockSetup> blocks = {{0x1000, false}};
    uint16_t handle_count = 20;                        // PSP word 32h
};

// Builds the machine afresh: memory, vectors, chain, PSP, BIOS data area
// (equipment word from the BIOS), no EMS, no mouse, no keeper, the
// interrupt controller mask 0B8h. REQUIRES: the blocks fit below A000h.
void dos_machine_reset(const DosMachineSetup& setup);

// The most the settings of the optional drivers give: LIM 4.0's 2048 EMS
// pages of 16 KB (32 MB), and a mouse state of 4 KB.
enum { DOS_EMS_MAX_PAGES = 2048, DOS_MOUSE_MAX_STATE = 4096 };

// A count setting (ZAV_EMS_PAGES, ZAV_MOUSE_STATE): decimal digits only,
// taken up to `max` (a larger count is the most there can be); unset,
// empty or anything else gives 0, no driver.
int dos_count_setting(const char* value, int max);

// The memory (builds the default machine on first use).
uint8_t* dos_memory();
uint8_t mem_read8(uint32_t linear);
uint16_t mem_read16(uint32_t linear);
uint32_t mem_read_far(uint32_t linear);
void mem_write8(uint32_t linear, uint8_t value);
void mem_write16(uint32_t linear, uint16_t value);
void mem_write_far(uint32_t linear, uint32_t value);
// Copies between host memory and the machine's (wrapping at 1 MB).
void mem_read(uint32_t linear, void* out, uint32_t count);
void mem_write(uint32_t linear, const void* data, uint32_t count);

// INT 21h functions 35h and 25h: the vector table at 0000:0000.
uint32_t dos_get_vector(int vector);
void dos_set_vector(int vector, uint32_t handler);

uint16_t dos_psp_segment();                 // function 62h
uint16_t dos_code_segment();                // the program's first code segment (PSP + 10h)
int dos_version_major();                    // function 30h, AL
uint32_t dos_indos_address();               // function 34h
uint32_t dos_get_dta();                     // function 2Fh
void dos_set_dta(uint32_t dta);             // function 1Ah

// DOS memory (functions 48h and 49h) from the free blocks of the chain:
// the first free block that is large enough is split. 0 with the segment
// of the block's memory, or 8 (not enough memory; *largest then holds the
// largest free size) or 7 (the chain is broken).
int dos_alloc(uint16_t paragraphs, uint16_t* segment, uint16_t* largest);
// 0, or 9 when `segment` is not the memory of an allocated block.
int dos_free(uint16_t segment);

// The interrupt controller's mask register (port 21h).
uint8_t pic_read_mask();
void pic_write_mask(uint8_t mask);

// The byte of the fixed pattern that the program's memory holds at a
// linear address (for tests that check memory came back).
uint8_t dos_pattern_byte(uint32_t linear);
