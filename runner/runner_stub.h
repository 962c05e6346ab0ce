// The resident stub: the part of the runner that stays in memory while the
// child runs, at the very start of the program's first code segment, right
// behind the PSP. Everything behind it may be swapped out.
//
//   OFFSET  SIZE  MEANING (in the code segment)
//   0040h   8     "TSRINT()": the keeper's presence question
//   0050h   6     "Vexarn": the keeper's table question
//   0100h   1     the do-nothing handler (IRET)
//   0110h   3     the critical-error handler: MOV AL,n; IRET (n = 0 under DOS 2, 3 later)
//   0120h   1     the INT 21h hook (terminate calls counted)
//   0130h   1     the INT 09h hook (Ctrl+Alt+Del catcher)
//   0200h   128   the runner's own disk transfer area
//   0280h   128   the command tail: length byte, characters, carriage return
//   0300h   14    the EXEC parameter block
//   0400h   ...   the runner's stack, to the end of the stub
#pragma once
#include <cstdint>
#include <string>

enum : uint16_t {
    STUB_PARAGRAPHS = 0x0180,       // 6 KB
    STUB_PRESENT_KEY = 0x0040,
    STUB_TABLE_KEY = 0x0050,
    STUB_NOTHING_HANDLER = 0x0100,
    STUB_CRITICAL_HANDLER = 0x0110,
    STUB_DOS_HOOK = 0x0120,
    STUB_KEYBOARD_HOOK = 0x0130,
    STUB_DTA = 0x0200,
    STUB_TAIL = 0x0280,
    STUB_EXEC_BLOCK = 0x0300,
};

// Writes the stub's fixed bytes for this run (the critical-error answer
// depends on the DOS version).
void stub_install();

// The far address of a place in the stub.
uint32_t stub_address(uint16_t offset);

// The first paragraph of the program's memory that may be swapped: the
// one behind the stub.
uint16_t stub_end_segment();

// Stores the command tail (as runner_command_tail gives it) and the EXEC
// parameter block (environment segment, tail, the PSP's two FCBs).
void stub_store_exec(const std::string& tail, uint16_t env_segment);

// What the critical-error handler answers: ignore (0) under DOS 2, fail
// (3) under later versions.
uint8_t runner_critical_error_answer();
