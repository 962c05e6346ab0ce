// Dates (type 8) and times of day (type 9) as display text and back.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/ascii_case.h"
#include "screen/date.h"
#include "screen/message_line.h"
#include "screen/value.h"
#include "screen/value_internal.h"

namespace {

// Indexed by the format number. date_format writes a format with a null entry without a picture;
// date_parse reads only formats 0 to 3, which all have one.
const char* const k_date_pictures[8] = {"nn/nn/nnnn", "nn-Aaa", "Aaa-nnnn", "nn-Aaa-nnnn",
                                        nullptr,      "AAA nn nnnn", nullptr, nullptr};

const char k_date_error[] = "DATE NOT PROPERLY FORMED.";
const char k_time_error[] = "TIME NOT PROPERLY FORMED.";

constexpr int PIVOT_YEAR = 50; // two-digit years below it are 20xx

// memcpy puts no alignment demand on the value's address.
uint16_t load_word(const void* p) {
    uint16_t w = 0;
    std::memcpy(&w, p, 2);
    return w;
}

void store_word(void* p, uint16_t w) { std::memcpy(p, &w, 2); }

// Cuts src to its first width characters; dst needs one more byte for the zero.
void copy_cut(char* dst, const char* src, int width) {
    int n = static_cast<int>(strnlen(src, static_cast<size_t>(width)));
    std::memcpy(dst, src, static_cast<size_t>(n));
    dst[n] = '\0';
}

// One part of a date picture: a run of 'n' (a number) or of letters (the
// month), or a single literal.
struct PicturePart {
    char kind = 0; // 'n' number, 'm' month, 'l' literal
    int length = 0;
    char literal = 0;
};

// Returns the number of parts, at most cap. A run ends where the placeholder changes between
// number and letter, so "nn-Aaa-nnnn" gives five parts: number 2, literal, month 3, literal,
// number 4.
int split_picture(const char* picture, PicturePart* parts, int cap) {
    int count = 0;
    for (int i = 0; picture[i] && count < cap;) {
        PicturePart part;
        if (picture_placeholder(picture[i])) {
            bool number = ascii_lower(picture[i]) == 'n';
            part.kind = number ? 'n' : 'm';
            while (picture[i] && picture_placeholder(picture[i]) &&
                   (ascii_lower(picture[i]) == 'n') == number) {
                ++part.length;
                ++i;
            }
        } else {
            part.kind = 'l';
            part.literal = picture[i++];
        }
        parts[count++] = part;
    }
    return count;
}

// Month number of a three-letter text: 1..12, 0 for blanks, 13 for no match.
int month_of(const char* text) {
    if (text[0] == '\0') return 0;
    for (int m = 1; m <= 12; ++m) {
        int k = 0;
        // A text shorter than three letters fails here at its zero byte, so "Ja" matches no month.
        while (k < 3 && ascii_lower(text[k]) == ascii_lower(month_names[m][k]))
            ++k;
        if (k == 3) return m;
    }
    return 13;
}

} // namespace

// ---- type 8: date -------------------------------------------------------------

int date_format(char* dst, const void* value, int arg, int width) {
    dst[0] = '\0';
    int n = load_word(value);
    // Day number 0 is the blank date, which date_parse stores for a blank text.
    if (n == 0 || width < 1) return 0;
    DateParts d = day_to_date(n);
    int format = arg & DATE_FORMAT_MASK;
    char year[16];
    if (arg & DATE_FOUR_DIGIT_YEAR) {
        std::snprintf(year, sizeof year, "%04d", d.year);
    } else {
        int yy = d.year - 1900;
        // Keeps the last two digits for years from 2000 on: 2005 gives 105, then "05".
        if (yy >= 100) yy -= 100;
        std::snprintf(year, sizeof year, "%02d", yy);
    }
    char mon[4] = {month_names[d.month][0], month_names[d.month][1], month_names[d.month][2], 0};
    char src[48];
    switch (format) {
    // The parts are packed without separators because the picture supplies them later. Formats 6
    // and 7 have no picture, so with a four-digit year 5 January 1949 shows as "01051949".
    case 0: case 6: case 7: std::snprintf(src, sizeof src, "%02d%02d%s", d.month, d.day, year); break;
    case 1: std::snprintf(src, sizeof src, "%02d%s", d.day, mon); break;
    case 2: std::snprintf(src, sizeof src, "%s%s", mon, year); break;
    case 3: std::snprintf(src, sizeof src, "%02d%s%s", d.day, mon, year); break;
    case 4:
        // This form carries its own punctuation and an unpadded day, so it skips the picture step.
        std::snprintf(src, sizeof src, "%s %d, %s", month_names[d.month], d.day, year);
        copy_cut(dst, src, width);
        return 0;
    default:
        // mon is a local copy, so the capitals do not reach month_names.
        ascii_upper_in_place(mon);
        std::snprintf(src, sizeof src, "%s%02d%s", mon, d.day, year);
        break;
    }
    if (k_date_pictures[format])
        picture_layout(dst, src, static_cast<int>(std::strlen(src)), k_date_pictures[format],
                       width, false);
    else
        copy_cut(dst, src, width);
    return 0;
}

// Takes the parts of formats 0..3 in the order of the picture. A number
// ends at its picture length or at the picture's next literal, so both the
// aligned text of the picture editor ("01/05/1949") and a typed short form
// ("1/5/49") are read; blanks inside numbers are ignored.
int date_parse(const char* text, void* value, int arg) {
    int format = arg & DATE_FORMAT_MASK;
    // Must stay ahead of split_picture, which would read through the null pictures of formats 4, 6
    // and 7.
    if (format > 3) return 0; // shown only
    PicturePart parts[8];
    int count = split_picture(k_date_pictures[format], parts, 8);
    int numbers[3] = {0, 0, 0};
    int number_count = 0;
    int month = 0;
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        const PicturePart& part = parts[i];
        // The literal that may end this part early; 0 when no literal follows, and then only the
        // length or the end of the text stops it.
        char stop = (i + 1 < count && parts[i + 1].kind == 'l') ? parts[i + 1].literal : 0;
        if (part.kind == 'l') {
            // A missing literal is no error: "010549" reads as 1, 5 and 49, just like "01/05/49".
            if (*p == part.literal) ++p;
        } else if (part.kind == 'n') {
            int n = 0;
            // Skipped blanks still count towards the length, which keeps the columns of an aligned
            // text in step.
            for (int k = 0; k < part.length && *p && *p != stop; ++k, ++p) {
                if (*p == ' ') continue;
                if (*p < '0' || *p > '9') goto bad;
                n = n * 10 + (*p - '0');
            }
            if (number_count < 3) numbers[number_count++] = n;
        } else {
            char letters[4] = {0, 0, 0, 0};
            int k = 0;
            for (int taken = 0; taken < part.length && *p && *p != stop; ++taken, ++p)
                if (*p != ' ' && k < 3) letters[k++] = *p;
            // Blanks were dropped above, so a blank month gives 0 and counts as empty below.
            month = month_of(letters);
        }
    }
    while (*p == ' ') ++p;
    if (*p) goto bad;
    {
        // The enclosing block keeps these variables out of scope at the bad label; C++ forbids a
        // goto that jumps past their initialisation into their scope.
        int year = 0, day = 0;
        switch (format) {
        // numbers holds the values in picture order, so each format assigns them its own way;
        // formats 1 to 3 already have month from the letters.
        case 0: month = numbers[0]; day = numbers[1]; year = numbers[2]; break;
        case 1: day = numbers[0]; break;
        case 2: year = numbers[0]; break;
        default: day = numbers[0]; year = numbers[1]; break;
        }
        bool all_zero = month == 0 && day == 0 && (year == 0 || format == 1);
        if (all_zero) {
            const char* t = text;
            while (*t == ' ') ++t;
            // Zeros typed by hand are refused, while an empty picture is accepted: "00/00/0000" is
            // an error, but "  /  /    " stores the blank date 0.
            if (*t == '0') goto bad;
            store_word(value, 0);
            return 1;
        }
        // The picture has no year, so a fixed one completes the date. It is set after the blank
        // test, as is the day 1 of format 2.
        if (format == 1) year = 1921;
        if (format == 2) day = 1;
        // 49 becomes 2049 and 50 becomes 1950. A year left out of format 0 is 0 here and becomes
        // 2000.
        if (year < 100) year += year < PIVOT_YEAR ? 2000 : 1900;
        int n = day_number(year, month, day);
        DateParts back = day_to_date(n);
        // Converting back catches impossible dates: 31 February or month 13 cannot return
        // unchanged. The range keeps 0 free for the blank date and fits the stored 16-bit word.
        if (n < 1 || n > 0xFFFF || back.year != year || back.month != month || back.day != day)
            goto bad;
        store_word(value, static_cast<uint16_t>(n));
        return 1;
    }
bad:
    // The value has not been written on any path that leads here.
    pending_error = k_date_error;
    return 0;
}

// ---- type 9: time of day ---------------------------------------------------------

int time_format(char* dst, const void* value, int arg, int width) {
    dst[0] = '\0';
    int t = load_word(value);
    bool clock24 = (arg & TIME_24_HOUR) != 0;
    // On the 12-hour clock 0 shows as empty; the 24-hour clock shows it as midnight, " 0:00".
    if (t == 0 && !clock24) return 0;
    // Hours sit in the top five bits, minutes in the next six, and seconds in the low five as a
    // count of two-second steps. 28079 splits into 13, 45 and 15, which is 13:45:30.
    int hours = t >> 11, minutes = (t >> 5) & 63, seconds = (t & 31) * 2;
    const char* half = "";
    if (!clock24) {
        half = hours >= 12 ? " PM" : " AM";
        // Hour 0 shows as 12 AM, and hour 12 stays 12 PM.
        if (hours == 0) hours = 12;
        else if (hours > 12) hours -= 12;
    }
    char text[32];
    if (arg & TIME_SECONDS)
        std::snprintf(text, sizeof text, "%2d:%02d:%02d%s", hours, minutes, seconds, half);
    else
        std::snprintf(text, sizeof text, "%2d:%02d%s", hours, minutes, half);
    copy_cut(dst, text, width);
    return 0;
}

namespace {

// Reads one or two digits; -1 when there is none.
int read_two_digits(const char*& p) {
    if (*p < '0' || *p > '9') return -1;
    int n = *p++ - '0';
    if (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
    return n;
}

} // namespace

int time_parse(const char* text, void* value) {
    const char* p = text;
    while (*p == ' ') ++p;
    // A blank text stores 0, the same word as midnight.
    if (*p == '\0') {
        store_word(value, 0);
        return 1;
    }
    // Declared before the first goto bad, which may not jump over an initialisation. Minutes and
    // seconds may be left out, so "9" means 9:00.
    int hours = read_two_digits(p), minutes = 0, seconds = 0;
    if (hours < 0 || hours > 23) goto bad;
    if (*p == ':') {
        ++p;
        minutes = read_two_digits(p);
        if (minutes < 0 || minutes > 59) goto bad;
        if (*p == ':') {
            ++p;
            seconds = read_two_digits(p);
            if (seconds < 0 || seconds > 59) goto bad;
        }
    }
    while (*p == ' ') ++p;
    if (*p == 'a' || *p == 'A' || *p == 'p' || *p == 'P') {
        bool pm = *p == 'p' || *p == 'P';
        ++p;
        // With a half-day letter the hour must be on the 12-hour clock, so "13 PM" is refused
        // although "13" alone is valid.
        if (hours < 1 || hours > 12) goto bad;
        // 12 PM stays 12, 1 PM becomes 13 and 12 AM becomes 0. The "m" after the letter is
        // optional.
        if (pm) { if (hours != 12) hours += 12; }
        else if (hours == 12) hours = 0;
        if (*p == 'm' || *p == 'M') ++p;
    }
    while (*p == ' ') ++p; // a blank-padded field text
    if (*p) goto bad;
    // Inverse of the split in time_format: 13:45:30 gives 26624 + 1440 + 15 = 28079. An odd second
    // is rounded down, so 31 reads back as 30.
    store_word(value, static_cast<uint16_t>(hours * 2048 + minutes * 32 + seconds / 2));
    return 1;
bad:
    pending_error = k_time_error;
    return 0;
}
