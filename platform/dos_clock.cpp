// The DOS clock and the BIOS tick count.
//
// ZAV_CLOCK="YYYY-MM-DD HH:MM:SS" fixes the date and time that the DOS
// clock returns, so that stored dates and times are reproducible. The tick
// count still advances from that time of day with the host's monotonic
// clock: delays and timeouts measured in ticks must keep working.
#include "platform/dos_clock.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr long long TICKS_PER_DAY = 1573040;   // 18.2 Hz: 1800B0h ticks a day
constexpr double SECONDS_PER_DAY = 86400.0;

struct ClockState {
    bool ready = false;
    bool fixed = false;
    DosDateTime fixed_time = {};
    double start_monotonic_s = 0;    // monotonic clock when the state was set
};

ClockState g_clock;

double monotonic_s() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

// Day of the week, 0 = Sunday, from a table of month offsets.
int weekday_of(int year, int month, int day) {
    static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + t[month - 1] + day) % 7;
}

// Reads `count` digits at text[pos]; -1 when one is not a digit.
int digits(const char* text, int pos, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Parses "YYYY-MM-DD HH:MM:SS" exactly; years 1980..2107 (the DOS range).
bool parse_clock(const char* text, DosDateTime* out) {
    int len = 0;
    while (text[len] && len < 20) ++len;
    if (len != 19) return false;
    const char* form = "dddd-dd-dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        if (form[i] != 'd' && text[i] != form[i]) return false;
    }
    DosDateTime t = {};
    t.year = digits(text, 0, 4);
    t.month = digits(text, 5, 2);
    t.day = digits(text, 8, 2);
    t.hour = digits(text, 11, 2);
    t.minute = digits(text, 14, 2);
    t.second = digits(text, 17, 2);
    if (t.year < 1980 || t.year > 2107 || t.month < 1 || t.month > 12) return false;
    if (t.day < 1 || t.day > days_in_month(t.year, t.month)) return false;
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) {
        return false;
    }
    t.weekday = weekday_of(t.year, t.month, t.day);
    *out = t;
    return true;
}

void ensure_clock() {
    if (g_clock.ready) return;
    std::string err;
    clock_init(&err);
}

}  // namespace

bool clock_init(std::string* err) {
    g_clock = ClockState{};
    g_clock.ready = true;
    g_clock.start_monotonic_s = monotonic_s();
    const char* env = getenv("ZAV_CLOCK");
    if (!env) return true;
    if (!parse_clock(env, &g_clock.fixed_time)) {
        if (err) *err = std::string("ZAV_CLOCK: expected \"YYYY-MM-DD HH:MM:SS\" (a valid date and time from 1980), got \"") + env + "\"";
        return false;
    }
    g_clock.fixed = true;
    return true;
}

void dos_get_datetime(DosDateTime* out) {
    ensure_clock();
    if (g_clock.fixed) {
        *out = g_clock.fixed_time;
        return;
    }
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm = {};
    localtime_r(&ts.tv_sec, &tm);
    out->year = tm.tm_year + 1900;
    out->month = tm.tm_mon + 1;
    out->day = tm.tm_mday;
    out->weekday = tm.tm_wday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
    out->second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    out->hundredths = static_cast<int>(ts.tv_nsec / 10000000);
}

uint32_t bios_ticks() {
    ensure_clock();
    double seconds;
    if (g_clock.fixed) {
        const DosDateTime& t = g_clock.fixed_time;
        seconds = t.hour * 3600.0 + t.minute * 60.0 + t.second + (monotonic_s() - g_clock.start_monotonic_s);
    } else {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        struct tm tm = {};
        localtime_r(&ts.tv_sec, &tm);
        seconds = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
    }
    long long ticks = static_cast<long long>(seconds * TICKS_PER_DAY / SECONDS_PER_DAY);
    return static_cast<uint32_t>(ticks % TICKS_PER_DAY);
}

void dos_pack_time(long long unix_time, uint16_t* date, uint16_t* time) {
    time_t t = static_cast<time_t>(unix_time);
    struct tm tm = {};
    localtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    // DOS dates cover 1980 to 2107; times outside are clamped to the ends.
    if (year < 1980) {
        *date = (1 << 5) | 1;
        *time = 0;
        return;
    }
    if (year > 2107) {
        *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    int second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    *date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (second / 2));
}

long long dos_unpack_time(uint16_t date, uint16_t time) {
    struct tm tm = {};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    tm.tm_isdst = -1;
    // Out-of-range fields (month 0, day 0) are carried over by mktime, as
    // a host time must exist for every pair of words.
    return static_cast<long long>(mktime(&tm));
}

uint64_t clock_monotonic_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

void clock_sleep_ms(int ms) {
    if (ms <= 0) return;
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
