// Day numbers (1 January 1921 = 1) and the DOS clock.
#include "screen/date.h"

#include <cstdio>

#include "platform/dos_clock.h"

const char* const month_names[13] = {
    "   ",  "January", "February", "March",     "April",   "May",      "June",
    "July", "August",  "September", "October", "November", "December"};

namespace {

// Days before each month, ordinary and leap year.
constexpr int k_cumulative[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Years since 1921 with a remainder of 3 are the leap years (1924, 1928...).
int leap_index(int years_since_1921) { return (years_since_1921 % 4 + 4) % 4 == 3 ? 1 : 0; }

} // namespace

int day_number(int year, int month, int day) {
    if (month < 1 || month > 12) return 0;
    int y = year - 1921;
    // y / 4 counts the leap days of the years already complete. 1 March 1924 has y = 3: 1095 + 0 +
    // 60 + 1 = 1156.
    return y * 365 + y / 4 + k_cumulative[leap_index(y)][month - 1] + day;
}

DateParts day_to_date(int n) {
    DateParts out;
    if (n <= 0) return out;
    int years = n / 365;
    int r = n % 365 - years / 4;
    // Dividing by 365 runs ahead near the end of a year because of the leap days. Day 1461 gives 4
    // years and r = 1 - 1 = 0, so it steps back to year 3 and r = 366, which is 31 December 1924.
    if (r <= 0) {
        --years;
        r += k_cumulative[leap_index(years)][12];
    }
    const int* table = k_cumulative[leap_index(years)];
    // Stops at the month whose preceding days are fewer than r: r = 59 in an ordinary year stays
    // in February, day 28.
    int month = 1;
    while (month < 12 && table[month] < r) ++month;
    out.year = 1921 + years;
    out.month = month;
    out.day = r - table[month - 1];
    return out;
}

int today() {
    DosDateTime now{};
    dos_get_datetime(&now);
    return day_number(now.year, now.month, now.day);
}

uint16_t time_now() {
    DosDateTime now{};
    dos_get_datetime(&now);
    // Seconds are kept in steps of two: 13:45:30 packs to 26624 + 1440 + 15 = 28079.
    return static_cast<uint16_t>(now.hour * 2048 + now.minute * 32 + now.second / 2);
}

TimeParts time_parts() {
    // One clock reading supplies all four parts, so they belong to the same moment.
    DosDateTime now{};
    dos_get_datetime(&now);
    TimeParts t;
    t.hours = now.hour;
    t.minutes = now.minute;
    t.seconds = now.second;
    t.hundredths = now.hundredths;
    return t;
}

const char* date_text(int n) {
    static char text[16];
    text[0] = '\0';
    if (n == 0) return text;
    static const char k_months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    DateParts d = day_to_date(n);
    // Negative day numbers come back with month 0 and also give the empty text.
    if (d.month < 1) return text;
    int yy = d.year - 1900;
    // The century is lost: 1921 and 2021 both print as 21.
    if (yy >= 100) yy -= 100;
    std::snprintf(text, sizeof text, "%02d-%.3s-%02d", d.day % 100, k_months + 3 * (d.month - 1),
                  ((yy % 100) + 100) % 100);
    return text;
}
