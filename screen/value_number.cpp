// Numbers (types 0..4): the display layout written from the right edge of
// the field, and the parse that takes every digit of the text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/message_line.h"
#include "screen/value.h"
#include "screen/value_internal.h"

namespace {

// The digits of a value without sign and decimal point, leading zeros
// removed (zero gives no digits), and whether it is negative. false when the
// value has no digit form (a double that is not finite or is too large).
bool number_digits(const void* value, int type, int decimals, char* digits,
                   size_t cap, bool* negative) {
    long long n = 0;
    *negative = false;
    switch (type) {
    case VT_UINT8: { uint8_t v; std::memcpy(&v, value, 1); n = v; break; }
    case VT_UINT16: { uint16_t v; std::memcpy(&v, value, 2); n = v; break; }
    case VT_INT16: { int16_t v; std::memcpy(&v, value, 2); n = v; break; }
    case VT_INT32: { int32_t v; std::memcpy(&v, value, 4); n = v; break; }
    default: {
        double d;
        std::memcpy(&d, value, 8);
        if (!std::isfinite(d) || std::fabs(d) >= 1e30) return false;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, d);
        size_t k = 0;
        for (const char* p = text; *p; ++p) {
            if (*p == '-') *negative = true;
            else if (*p >= '0' && *p <= '9' && (k > 0 || *p != '0') && k + 1 < cap) digits[k++] = *p;
        }
        digits[k] = '\0';
        if (k == 0) *negative = false; // a value rounded to zero shows no sign
        return true;
    }
    }
    if (n < 0) { *negative = true; n = -n; }
    if (n == 0) digits[0] = '\0';
    else std::snprintf(digits, cap, "%lld", n);
    return true;
}

// Writes characters into the field from the right. Any character that
// would fall left of column 0 marks the field as overflowed.
struct RightWriter {
    char* field;
    int pos;      // next column to write, moving left
    bool overflow = false;
    void put(char c) {
        if (pos <= 0) { overflow = true; return; }
        field[--pos] = c;
    }
};

int overflow_fill(char* dst, int width) {
    int n = 0;
    for (; n < width; ++n) dst[n] = format_chars.overflow;
    dst[n] = '\0';
    return -1;
}

} // namespace

int number_format(char* dst, const void* value, int type, int arg, int width) {
    int decimals = arg & NUM_DECIMALS_MASK;
    if (width < 0) width = 0;
    std::memset(dst, ' ', static_cast<size_t>(width));
    dst[width] = '\0';
    char digits[48];
    bool negative = false;
    if (!number_digits(value, type, decimals, digits, sizeof digits, &negative))
        return overflow_fill(dst, width);
    if (arg & NUM_ALWAYS_SIGN) negative = true;

    bool sign_last = (arg & (NUM_TRAILING_MINUS | NUM_PARENTHESES)) != 0;
    RightWriter w{dst, width};
    if (sign_last) {
        if (width < 1) return overflow_fill(dst, width);
        w.pos = width - 1;
    }
    int ndigits = static_cast<int>(std::strlen(digits));
    if (ndigits == 0 && (arg & NUM_BLANK_ZERO)) return 0;

    // Decimal digits, padded with '0' where the number has fewer.
    int next = ndigits - 1;
    for (int i = 0; i < decimals; ++i) w.put(next >= 0 ? digits[next--] : '0');
    if (decimals > 0) w.put(format_chars.decimal_point);
    // Integer digits with thousands separators.
    if (next < 0) {
        w.put('0');
    } else {
        for (int count = 0; next >= 0; ++count) {
            if (count > 0 && count % 3 == 0 && (arg & NUM_THOUSANDS)) w.put(format_chars.thousands);
            w.put(digits[next--]);
        }
    }
    if (negative) {
        if (arg & NUM_TRAILING_MINUS) {
            dst[width - 1] = '-';
        } else if (arg & NUM_PARENTHESES) {
            dst[width - 1] = ')';
            w.put('(');
        } else {
            w.put('-');
        }
    }
    if (w.overflow) return overflow_fill(dst, width);

    int start = 0;
    if (arg & NUM_CURRENCY) {
        if (width < 1 || dst[0] != ' ') return overflow_fill(dst, width);
        dst[0] = format_chars.currency;
        start = 1;
    }
    if (arg & NUM_ZERO_FILL)
        for (int i = start; i < width && dst[i] == ' '; ++i) dst[i] = '0';
    if (arg & NUM_LEFT) {
        int lead = 0;
        while (lead < width && dst[lead] == ' ') ++lead;
        if (lead > 0) {
            std::memmove(dst, dst + lead, static_cast<size_t>(width - lead));
            std::memset(dst + width - lead, ' ', static_cast<size_t>(lead));
        }
    }
    return 0;
}

int number_parse(const char* text, void* value, int type, int arg) {
    (void)arg;
    if (type == VT_DOUBLE) {
        // A clean text: sign, digits and the decimal point only.
        char clean[128];
        size_t k = 1;
        clean[0] = ' ';
        for (const char* p = text; *p && k + 1 < sizeof clean; ++p) {
            if (*p >= '0' && *p <= '9') clean[k++] = *p;
            else if (*p == format_chars.decimal_point) clean[k++] = '.';
            else if (*p == '-' || *p == '(') clean[0] = '-';
        }
        clean[k] = '\0';
        double d = std::strtod(clean, nullptr);
        std::memcpy(value, &d, 8);
        return 1;
    }
    static constexpr long long k_max[4] = {255, 65535, 32767, 2147483647};
    long long n = 0;
    bool negative = false;
    bool range = false;
    for (const char* p = text; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            n = n * 10 + (*p - '0');
            if (n > k_max[type]) range = true, n = k_max[type] + 1; // stays above the range
        } else if ((*p == '-' || *p == '(') && (type == VT_INT16 || type == VT_INT32)) {
            negative = true;
        }
    }
    if (range) {
        set_range_error();
        return 0;
    }
    if (negative) n = -n;
    switch (type) {
    case VT_UINT8: { uint8_t v = static_cast<uint8_t>(n); std::memcpy(value, &v, 1); break; }
    case VT_UINT16: { uint16_t v = static_cast<uint16_t>(n); std::memcpy(value, &v, 2); break; }
    case VT_INT16: { int16_t v = static_cast<int16_t>(n); std::memcpy(value, &v, 2); break; }
    default: { int32_t v = static_cast<int32_t>(n); std::memcpy(value, &v, 4); break; }
    }
    return 1;
}
