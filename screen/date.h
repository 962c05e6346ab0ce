// Dates and times: day numbers counted from 1 January 1921 = 1 (0 = no
// date) and packed times of day (hours*2048 + minutes*32 + seconds/2).
#pragma once

#include <cstdint>

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct TimeParts {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// Day number of a date (no range check; leap years are those divisible by 4).
int day_number(int year, int month, int day);

// The date of a day number; all parts 0 for day number 0.
DateParts day_to_date(int day_number);

// Today's day number from the DOS clock.
int today();

// The packed time of day from the DOS clock (hundredths dropped).
uint16_t time_now();

// Hours, minutes, seconds and hundredths from the DOS clock.
TimeParts time_parts();

// "dd-Mon-yy" for a day number, empty for 0. The text is static and is
// overwritten by the next call.
const char* date_text(int day_number);

// Month names, index 1..12; index 0 is three blanks.
extern const char* const month_names[13];
