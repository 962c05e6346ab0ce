// The count settings of the optional drivers: digits only, bounded, so that
// ZAV_EMS_PAGES=99999999999 neither overflows nor takes gigabytes.
#include <gtest/gtest.h>

#include "platform/dos_machine.h"

namespace {

TEST(DosCountSetting, DigitsOnlyAndNeverAboveTheMost) {
    struct Case {
        const char* value;
        int max;
        int count;
    } cases[] = {
        {nullptr, 2048, 0}, {"", 2048, 0},      {"0", 2048, 0},    {"64", 2048, 64},
        {"2048", 2048, 2048}, {"2049", 2048, 2048}, {"99999999999999999999", 2048, 2048},
        {"-5", 2048, 0},    {" 8", 2048, 0},    {"8 ", 2048, 0},   {"8k", 2048, 0},  {"0x10", 2048, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_count_setting(c.value, c.max), c.count) << (c.value ? c.value : "(unset)");
}

}  // namespace
