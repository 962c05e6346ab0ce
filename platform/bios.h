// The PC BIOS as the toolkit sees it: equipment word, the EGA/VGA answer,
// the ROM bytes, the video mode. Colour VGA unless ZAV_VIDEO=mono.
#pragma once
#include <cstdint>

uint16_t bios_equipment();                 // INT 11h: bits 4-5 = 3 for monochrome
// INT 10h function 12h, BL = 10h: returns BH as it comes back (0 colour
// monitor, 1 monochrome) or bh_in unchanged when no EGA/VGA answers.
uint8_t bios_ega_info(uint8_t bh_in);
// True when `text` occurs in ROM segment F000h from offset A000h.
bool bios_rom_has(const char* text);
int bios_video_mode();                     // INT 10h function 0Fh
void bios_set_video_mode(int mode);
