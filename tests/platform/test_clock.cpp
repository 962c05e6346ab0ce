// The DOS clock: ZAV_CLOCK parsing, the fixed date and time, the tick
// count, and DOS packed date and time words.
#include "platform/dos_clock.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs a test in UTC so that packed words and host times correspond.
class UtcZone {
public:
    UtcZone() {
        // The pointer from getenv may go stale once setenv changes the variable, so the text is
        // copied into old_ before TZ is overwritten.
        const char* tz = getenv("TZ");
        had_ = tz != nullptr;
        if (tz) old_ = tz;
        setenv("TZ", "UTC0", 1);
        // The C library is told to take up the new TZ here; the destructor repeats the call for
        // the same reason.
        tzset();
    }
    ~UtcZone() {
        // had_ keeps an unset TZ apart from one set to an empty string, since the two can select
        // different zones.
        if (had_) setenv("TZ", old_.c_str(), 1); else unsetenv("TZ");
        tzset();
    }
private:
    bool had_ = false;
    std::string old_;
};

class DosClock : public ::testing::Test {
protected:
    void TearDown() override {
        // The variable goes first, because clock_init reads it: the second call then puts the host
        // clock back, and no fixed time is left for the next test.
        unsetenv("ZAV_CLOCK");
        std::string err;
        clock_init(&err);
    }
};

TEST_F(DosClock, RejectsMalformedClockValues) {
    // Values that break the form (length, separators, digits, stray blanks) stand beside
    // well-formed ones that name no real moment: 2023 has no 29 February, and 1979 and 2108 lie
    // just outside the years 1980 to 2107 that a DOS date can hold.
    const char* bad[] = {
        "", "2024-01-01", "2024-01-01 12:00", "2024-01-01 12:00:00 ", " 2024-01-01 12:00:00",
        "2024/01/01 12:00:00", "2024-1-01 12:00:00", "2024-01-01T12:00:00", "2024-13-01 12:00:00",
        "2024-00-10 12:00:00", "2023-02-29 12:00:00", "2024-04-31 12:00:00", "2024-01-00 12:00:00",
        "2024-01-01 24:00:00", "2024-01-01 12:60:00", "2024-01-01 12:00:60", "1979-12-31 23:59:59",
        "2108-01-01 00:00:00", "20x4-01-01 12:00:00", "2024-01-01 1a:00:00",
    };
    for (const char* value : bad) {
        setenv("ZAV_CLOCK", value, 1);
        std::string err;
        EXPECT_FALSE(clock_init(&err)) << '"' << value << '"';
        // The message has to name the variable, so that a user can tell which setting was refused.
        EXPECT_NE(err.find("ZAV_CLOCK"), std::string::npos) << value;
    }
}

TEST_F(DosClock, FixedClockGivesItsDateAndTime) {
    // The fourth number is the weekday, counted from Sunday as 0: 29 February 2024 was a Thursday,
    // hence 4, and 17 June 2007 a Sunday, hence 0.
    struct Case {
        const char* value;
        DosDateTime t;
    } cases[] = {
        {"2024-02-29 23:59:58", {2024, 2, 29, 4, 23, 59, 58, 0}},
        {"1980-01-01 00:00:00", {1980, 1, 1, 2, 0, 0, 0, 0}},
        {"2007-06-17 08:05:09", {2007, 6, 17, 0, 8, 5, 9, 0}},
        {"2000-03-01 12:00:00", {2000, 3, 1, 3, 12, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        setenv("ZAV_CLOCK", c.value, 1);
        std::string err;
        // Stops at a refused value, as the comparisons below would otherwise read a clock that
        // this case did not set.
        ASSERT_TRUE(clock_init(&err)) << c.value << ": " << err;
        DosDateTime t = {};
        dos_get_datetime(&t);
        EXPECT_EQ(t.year, c.t.year) << c.value;
        EXPECT_EQ(t.month, c.t.month) << c.value;
        EXPECT_EQ(t.day, c.t.day) << c.value;
        EXPECT_EQ(t.weekday, c.t.weekday) << c.value;
        EXPECT_EQ(t.hour, c.t.hour) << c.value;
        EXPECT_EQ(t.minute, c.t.minute) << c.value;
        EXPECT_EQ(t.second, c.t.second) << c.value;
        EXPECT_EQ(t.hundredths, 0) << c.value;
    }
}

TEST_F(DosClock, TicksCountFromMidnight) {
    // 12:00:00 is half a day of 1800B0h ticks; the count may have moved on
    // by the time it is read, never back.
    setenv("ZAV_CLOCK", "2024-01-01 12:00:00", 1);
    std::string err;
    ASSERT_TRUE(clock_init(&err));
    uint32_t first = bios_ticks();
    EXPECT_GE(first, 1573040u / 2);
    // Half of 1573040 is 786520; at about 18.2 ticks a second, the 1080 ticks of slack allow
    // roughly a minute between setting the clock and reading it.
    EXPECT_LT(first, 1573040u / 2 + 18 * 60);
    EXPECT_GE(bios_ticks(), first);

    unsetenv("ZAV_CLOCK");
    ASSERT_TRUE(clock_init(&err));
    // On the host clock the time of day is unknown, so only the bound of one day's ticks can be
    // checked.
    EXPECT_LT(bios_ticks(), 1573040u);
}

TEST(DosPackedTime, PacksAndUnpacksLocalTime) {
    // Must be in place before the first conversion, because packing uses local time and the
    // expected words are written for UTC.
    UtcZone utc;
    // The date word holds the year less 1980 from bit 9, the month from bit 5 and the day below;
    // the time word holds hours from bit 11, minutes from bit 5 and seconds halved. So 08:05:08
    // ends in 4.
    struct Case {
        long long unix_time;
        uint16_t date, time;
    } cases[] = {
        {315532800LL, (0 << 9) | (1 << 5) | 1, 0},                                   // 1980-01-01 00:00:00
        {1182067509LL - 1, (27 << 9) | (6 << 5) | 17, (8 << 11) | (5 << 5) | 4},     // 2007-06-17 08:05:08
        {1709251199LL, (44 << 9) | (2 << 5) | 29, (23 << 11) | (59 << 5) | 29},      // 2024-02-29 23:59:58
    };
    for (const Case& c : cases) {
        uint16_t date = 0, time = 0;
        dos_pack_time(c.unix_time, &date, &time);
        EXPECT_EQ(date, c.date) << c.unix_time;
        EXPECT_EQ(time, c.time) << c.unix_time;
        // The halved seconds lose an odd second on the way back: 1709251199 is packed with 29 and
        // returns as 1709251198.
        EXPECT_EQ(dos_unpack_time(c.date, c.time), c.unix_time - (c.unix_time % 2)) << c.unix_time;
    }
    // Odd seconds go down to the 2-second step.
    uint16_t date = 0, time = 0;
    dos_pack_time(315532800LL + 3, &date, &time);
    EXPECT_EQ(time, 1);
    // Times outside the DOS range are clamped to its ends.
    dos_pack_time(0, &date, &time);
    // Unix time 0 lies in 1970, so it becomes 1980-01-01, whose year bits are 0.
    EXPECT_EQ(date, (1 << 5) | 1);
    EXPECT_EQ(time, 0);
    dos_pack_time(4354819200LL, &date, &time);   // 2108-01-01
    // The upper end is 2107-12-31, with 127 in the year bits.
    EXPECT_EQ(date, (127 << 9) | (12 << 5) | 31);
}

}  // namespace
