// The PC BIOS as the toolkit sees it.
//
// The machine has a VGA. ZAV_VIDEO=mono makes
// it a monochrome one: equipment bits 4-5 = 3 and video mode 7; otherwise
// colour 80x25 (bits 4-5 = 2, mode 3). The ROM holds our own identification
// text only, so that no program finds another maker's signature in it.
#include "platform/bios.h"

#include <cstdlib>
#include <cstring>

namespace {

const char ROM_TEXT[] = "ZAV PLATFORM BIOS 1.0";

int g_video_mode = -1;   // -1: not set yet, taken from ZAV_VIDEO

bool mono() {
    const char* video = getenv("ZAV_VIDEO");
    return video && strcmp(video, "mono") == 0;
}

}  // namespace

uint16_t bios_equipment() {
    // Bit 1 maths coprocessor, bits 4-5 initial video mode.
    return static_cast<uint16_t>(0x0002 | (mono() ? 0x0030 : 0x0020));
}

uint8_t bios_ega_info(uint8_t) { return mono() ? 1 : 0; }

bool bios_rom_has(const char* text) { return text && strstr(ROM_TEXT, text) != nullptr; }

int bios_video_mode() {
    if (g_video_mode < 0) g_video_mode = mono() ? 7 : 3;
    return g_video_mode;
}

void bios_set_video_mode(int mode) { g_video_mode = mode & 0x7F; }
