// Day numbers, date formats 0..7 and their parse with the pivot year,
// times on both clocks, and the DOS clock readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_clock.h"
#include "screen/date.h"
#include "screen/message_line.h"
#include "screen/value.h"

namespace {

// Puts n into the 16-bit form a date is stored in, then formats it under VT_DATE with the given
// argument. The default width of 30 is wider than the longest text expected here, so a text is cut
// only where a test passes a smaller width.
std::string date_shown(int n, int arg, int width = 30) {
    uint16_t value = static_cast<uint16_t>(n);
    char out[64];
    value_format(out, &value, make_type_word(VT_DATE, arg), width, nullptr);
    return out;
}

// Day 1 is 1 January 1921, which leaves 0 free to mean "no date" or, as with month 13, "not a
// date".
TEST(DayNumber, CountsFromTheFirstOfJanuary1921) {
    EXPECT_EQ(day_number(1921, 1, 1), 1);
    EXPECT_EQ(day_number(1921, 12, 31), 365);
    EXPECT_EQ(day_number(1922, 1, 1), 366);
    // Three years of 365 days (1921 to 1923), then January, the 29 days of leap-year February and
    // one day of March: 1095 + 61 = 1156.
    EXPECT_EQ(day_number(1924, 3, 1), 3 * 365 + 31 + 29 + 1);
    EXPECT_EQ(day_number(2000, 3, 1) - day_number(2000, 2, 28), 2); // 2000 is a leap year
    EXPECT_EQ(day_number(1992, 13, 1), 0);                          // no month 13
}

TEST(DayNumber, DayToDateInvertsItOverTheWholeRange) {
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (int n = 1; n <= 0xFFFF; ++n) {
        DateParts d = day_to_date(n);
        // ASSERT rather than EXPECT, so a broken conversion stops at the first wrong day instead
        // of reporting thousands.
        ASSERT_GE(d.month, 1) << n;
        ASSERT_LE(d.day, 31) << n;
        ASSERT_EQ(day_number(d.year, d.month, d.day), n) << d.year << "-" << d.month << "-" << d.day;
    }
    DateParts none = day_to_date(0);
    EXPECT_EQ(none.year + none.month + none.day, 0);
}

TEST(DateFormat, EveryFormatWithTwoAndFourDigitYears) {
    int n = day_number(1992, 2, 29);
    // The low bits of arg pick the layout and 0x20 asks for the four-digit year. Format 1 shows no
    // year, so both its rows expect the same text.
    const struct { int arg; const char* shown; } cases[] = {
        {0, "02/29/92"},           {0x20, "02/29/1992"},
        {1, "29-Feb"},             {0x21, "29-Feb"},
        {2, "Feb-92"},             {0x22, "Feb-1992"},
        {3, "29-Feb-92"},          {0x23, "29-Feb-1992"},
        {4, "February 29, 92"},    {0x24, "February 29, 1992"},
        {5, "FEB 29 92"},          {0x25, "FEB 29 1992"},
        {6, "022992"},             {0x27, "02291992"},
    };
    for (const auto& c : cases) EXPECT_EQ(date_shown(n, c.arg), c.shown) << std::hex << c.arg;
    EXPECT_EQ(date_shown(1, 3), "01-Jan-21");
    EXPECT_EQ(date_shown(1, 0x23), "01-Jan-1921");
    EXPECT_EQ(date_shown(day_number(2005, 7, 4), 4), "July 4, 05");
    EXPECT_EQ(date_shown(day_number(2005, 7, 4), 3), "04-Jul-05"); // 105 less 100
    EXPECT_EQ(date_shown(0, 0x23), "");
    // A width of 6 keeps just the first six characters of "29-Feb-1992".
    EXPECT_EQ(date_shown(n, 0x23, 6), "29-Feb");
}

TEST(DateParse, ValidDatesPivotAndRejections) {
    // Two-digit years 50 to 99 fall in the 1900s and 00 to 49 in the 2000s, even when the format
    // asks for four digits. A part that the format lacks gets a default: "05-Mar" takes the year
    // 1921 and becomes day 31 + 28 + 5 = 64, and "Dec-1999" takes the first of the month.
    const struct {
        int arg;
        const char* text;
        int year, month, day; // 0 0 0 with stored = the old value when refused
        bool stored;
    } cases[] = {
        {0x20, "02/29/1992", 1992, 2, 29, true},
        {0x20, "02/30/1992", 0, 0, 0, false},
        {0x20, "1/5/49", 2049, 1, 5, true},
        {0x20, "1/5/50", 1950, 1, 5, true},
        {0x20, "01/05/49", 2049, 1, 5, true},
        {0x20, " 1/ 5/1949", 1949, 1, 5, true},
        {0x20, "13/01/1990", 0, 0, 0, false},
        {0x20, "00/00/0000", 0, 0, 0, false},   // all zero and starting with '0'
        {0x20, "12/31/1920", 0, 0, 0, false},    // before day 1
        {0x20, "12/25/19x0", 0, 0, 0, false},
        {1, "05-Mar", 1921, 3, 5, true},
        {1, "05-Xyz", 0, 0, 0, false},           // no such month
        {2, "Dec-1999", 1999, 12, 1, true},
        {2, "dec-99", 1999, 12, 1, true},
        {3, "01-Jan-21", 2021, 1, 1, true},     // shown for day 1, but the pivot reads 2021
        {3, "29-Feb-93", 0, 0, 0, false},
        {3, "15-JUN-2010", 2010, 6, 15, true},
    };
    for (const auto& c : cases) {
        // A value no accepted case expects, so that a refusal can be seen to leave the old date
        // alone. The message is emptied as well, since it would otherwise carry over from the case
        // before.
        uint16_t value = 4242;
        pending_error = "";
        int stored = value_parse(c.text, &value, make_type_word(VT_DATE, c.arg), 11, nullptr);
        EXPECT_EQ(stored == 1, c.stored) << c.text;
        if (c.stored) {
            EXPECT_EQ(value, day_number(c.year, c.month, c.day)) << c.text;
            EXPECT_STREQ(pending_error, "") << c.text;
        } else {
            EXPECT_EQ(value, 4242) << c.text;
            EXPECT_STREQ(pending_error, "DATE NOT PROPERLY FORMED.") << c.text;
        }
    }
}

// Separators with nothing but blanks between them count as empty text, and empty text is a valid
// entry that stores 0.
TEST(DateParse, BlankTextClearsTheDateAndShownFormatsAreNotParsed) {
    uint16_t value = 500;
    EXPECT_EQ(value_parse("  /  /    ", &value, make_type_word(VT_DATE, 0), 10, nullptr), 1);
    EXPECT_EQ(value, 0);
    value = 500;
    EXPECT_EQ(value_parse("", &value, make_type_word(VT_DATE, 3), 11, nullptr), 1);
    EXPECT_EQ(value, 0);
    value = 500;
    pending_error = "";
    // Format 4 is for showing only: the parse returns 0 and keeps the value, but sets no message,
    // unlike a badly formed date.
    EXPECT_EQ(value_parse("January 1, 1990", &value, make_type_word(VT_DATE, 4), 20, nullptr), 0);
    EXPECT_EQ(value, 500);
    EXPECT_STREQ(pending_error, "");
}

TEST(DateParse, FormatThenParseRoundTripsFormats0To3) {
    // Formats 0 and 3 carry day, month and year. A text that lacks one of them could not give the
    // same day back.
    for (int arg : {0x20, 0x23, 0x00, 0x03})
        for (int n = 1; n < 60000; n += 97) {
            DateParts d = day_to_date(n);
            // Day 1 shows as "01/01/21" in format 0 and would be read back as 2021, so two-digit
            // runs keep to 1950 to 2049.
            if (!(arg & 0x20) && (d.year < 1950 || d.year > 2049)) continue; // two digits: pivot window
            std::string text = date_shown(n, arg);
            uint16_t back = 0;
            ASSERT_EQ(value_parse(text.c_str(), &back, make_type_word(VT_DATE, arg), 11, nullptr), 1) << text;
            EXPECT_EQ(back, n) << text;
        }
}

// Packs a time into 16 bits: hours from bit 11, minutes from bit 5, seconds halved in the low five
// bits. 23:59:58 gives 47104 + 1888 + 29 = 49021, and an odd second is rounded down to the even
// one below.
uint16_t packed(int h, int m, int s) { return static_cast<uint16_t>(h * 2048 + m * 32 + s / 2); }

TEST(TimeFormat, TwelveAndTwentyFourHourClocks) {
    // Bit 0 of arg adds the seconds and bit 1 selects the 24-hour clock. The value 0 shows as
    // blank on the 12-hour clock but as midnight on the 24-hour one.
    const struct { uint16_t t; int arg; const char* shown; } cases[] = {
        {packed(0, 30, 0), 0, "12:30 AM"},
        {packed(12, 5, 0), 0, "12:05 PM"},
        {packed(13, 0, 0), 0, " 1:00 PM"},
        {packed(23, 59, 58), 1, "11:59:58 PM"},
        {packed(9, 7, 4), 2, " 9:07"},
        {packed(9, 7, 4), 3, " 9:07:04"},
        {0, 0, ""},
        {0, 2, " 0:00"},
    };
    for (const auto& c : cases) {
        char out[32];
        value_format(out, &c.t, make_type_word(VT_TIME, c.arg), 20, nullptr);
        EXPECT_STREQ(out, c.shown);
    }
}

TEST(TimeParse, AcceptedAndRejectedTexts) {
    // Minutes and seconds may be left out, but not after a colon, and "p" alone is enough for pm.
    // With am or pm the hour must lie in 1 to 12, so both 13 and 0 are refused. 23:59:59 is stored
    // as 58 seconds because of the two-second steps.
    const struct { const char* text; int h, m, s; bool stored; } cases[] = {
        {"12:30 am", 0, 30, 0, true},
        {"12:30 pm", 12, 30, 0, true},
        {"1:05p", 13, 5, 0, true},
        {"  9:07:04", 9, 7, 4, true},
        {"23:59:59", 23, 59, 58, true},
        {"7", 7, 0, 0, true},
        {"11:15 AM", 11, 15, 0, true},
        {"", 0, 0, 0, true},
        {"13:00 pm", 0, 0, 0, false},
        {"0:10 am", 0, 0, 0, false},
        {"24:00", 0, 0, 0, false},
        {"10:60", 0, 0, 0, false},
        {"10:30 xm", 0, 0, 0, false},
        {"10:", 0, 0, 0, false},
        {"ten", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        uint16_t value = 1234;
        pending_error = "";
        int stored = value_parse(c.text, &value, make_type_word(VT_TIME, 0), 12, nullptr);
        EXPECT_EQ(stored == 1, c.stored) << c.text;
        // A refused text must leave the 1234 in place.
        EXPECT_EQ(value, c.stored ? packed(c.h, c.m, c.s) : 1234) << c.text;
        EXPECT_STREQ(pending_error, c.stored ? "" : "TIME NOT PROPERLY FORMED.") << c.text;
    }
}

// The same layout as date format 3 with two year digits, and empty text for day 0.
TEST(DateText, DayMonthAndTwoDigitYear) {
    EXPECT_STREQ(date_text(1), "01-Jan-21");
    EXPECT_STREQ(date_text(day_number(1999, 12, 31)), "31-Dec-99");
    EXPECT_STREQ(date_text(day_number(2003, 8, 9)), "09-Aug-03");
    EXPECT_STREQ(date_text(0), "");
}

TEST(DosClock, TodayAndTimeFromTheFixedClock) {
    // The variable must be set before clock_init, which takes the fixed moment from it.
    setenv("ZAV_CLOCK", "2026-03-14 15:09:27", 1);
    std::string err;
    ASSERT_TRUE(clock_init(&err)) << err;
    EXPECT_EQ(today(), day_number(2026, 3, 14));
    // The packed time holds 27 seconds as 13, so this comparison is only good to two seconds; the
    // exact 27 is checked through time_parts below.
    EXPECT_EQ(time_now(), packed(15, 9, 27));
    TimeParts t = time_parts();
    EXPECT_EQ(t.hours, 15);
    EXPECT_EQ(t.minutes, 9);
    EXPECT_EQ(t.seconds, 27);
    // Initialising again without the variable keeps the fixed moment from leaking into later
    // tests.
    unsetenv("ZAV_CLOCK");
    clock_init(&err);
}

} // namespace
