// The BIOS answers for colour and monochrome machines.
#include "platform/bios.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(Bios, ColourUnlessMonoIsAsked) {
    unsetenv("ZAV_VIDEO");
    EXPECT_EQ(bios_equipment() & 0x30, 0x20);
    EXPECT_EQ(bios_ega_info(0x10), 0);     // a VGA with a colour monitor answers
    setenv("ZAV_VIDEO", "mono", 1);
    EXPECT_EQ(bios_equipment() & 0x30, 0x30);
    EXPECT_EQ(bios_ega_info(0x10), 1);
    unsetenv("ZAV_VIDEO");
}

TEST(Bios, MachineIdentification) {
    EXPECT_EQ(bios_model_byte(), 0xFC);
    EXPECT_FALSE(bios_rom_has("COMPAQ"));
    EXPECT_TRUE(bios_rom_has("ZAV"));
    bios_set_video_mode(7);
    EXPECT_EQ(bios_video_mode(), 7);
    bios_set_video_mode(0x83);   // bit 7 (keep the memory) is not part of the mode
    EXPECT_EQ(bios_video_mode(), 3);
}

}  // namespace
