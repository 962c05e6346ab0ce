// The DOS clock: ZAV_CLOCK="YYYY-MM-DD HH:MM:SS" fixes it, else host local
// time. The BIOS tick count runs at 18.2 Hz from midnight; with a fixed
// clock it starts at the fixed time of day and still advances, so that
// delays and timeouts measured in ticks keep working.
#pragma once
#include <cstdint>
#include <string>

struct DosDateTime {
    int year, month, day, weekday;         // weekday 0 = Sunday
    int hour, minute, second, hundredths;
};

// Validates ZAV_CLOCK. true, or false with a message in *err.
bool clock_init(std::string* err);
void dos_get_datetime(DosDateTime* out);
uint32_t bios_ticks();                     // ticks since midnight
// Milliseconds of the host's monotonic clock (from an unspecified start;
// never set back).
uint64_t clock_monotonic_ms();
// Sleeps `ms` milliseconds (nothing for 0 or less); a signal that arrives
// meanwhile does not cut the sleep short.
void clock_sleep_ms(int ms);
// Host time <-> DOS packed date and time words (local time).
void dos_pack_time(long long unix_time, uint16_t* date, uint16_t* time);
long long dos_unpack_time(uint16_t date, uint16_t time);
