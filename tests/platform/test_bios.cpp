// The BIOS answers that the toolkit's video start-up reads: colour unless
// a monochrome machine is asked for, and the video mode as set.
#include "platform/bios.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Bios, ColourUnlessMonoIsAsked) {
    struct Case {
        const char* video;   // ZAV_VIDEO, null: unset
        bool mono;
    } cases[] = {{nullptr, false}, {"colour", false}, {"color", false}, {"mono", true}};
    for (const Case& c : cases) {
        if (c.video) setenv("ZAV_VIDEO", c.video, 1);
        else unsetenv("ZAV_VIDEO");
        // Equipment bits 4-5: 3 monochrome, 2 colour 80x25; the EGA/VGA
        // answer (BH) tells the monitor.
        EXPECT_EQ(bios_equipment() & 0x30, c.mono ? 0x30 : 0x20) << (c.video ? c.video : "unset");
        EXPECT_EQ(bios_ega_info(0x80), c.mono ? 1 : 0) << (c.video ? c.video : "unset");
    }
    unsetenv("ZAV_VIDEO");
}

TEST(Bios, VideoModeKeepsItsLowSevenBits) {
    bios_set_video_mode(7);
    EXPECT_EQ(bios_video_mode(), 7);
    bios_set_video_mode(0x83);   // bit 7 (keep the memory) is not part of the mode
    EXPECT_EQ(bios_video_mode(), 3);
    EXPECT_FALSE(bios_rom_has(nullptr));
}

}  // namespace
