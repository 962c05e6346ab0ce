// Numbers (types 0..4): the display layout flags, overflow, and parsing
// with the range error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/message_line.h"
#include "screen/value.h"

namespace {

// The value is a double so that one table can serve all the number types; a double holds each
// int32_t exactly. The result is 0, or -1 when the text does not fit and the columns are filled
// with the overflow character.
struct FormatCase {
    int type;
    int arg;
    int width;
    double value; // stored in the type's own form
    const char* shown;
    int result;
};

// Stores `v` in the form of the type into a value buffer.
void store(int type, double v, unsigned char* buf) {
    // Clearing all 8 bytes, the size of the widest type, keeps the tail of a shorter value
    // defined.
    std::memset(buf, 0, 8);
    // The value must lie within the type's range, because converting a double that does not fit is
    // undefined. The wider types go through memcpy as buf is a plain byte array with no promise of
    // alignment.
    switch (type) {
    case VT_UINT8: buf[0] = static_cast<unsigned char>(v); break;
    case VT_UINT16: { uint16_t x = static_cast<uint16_t>(v); std::memcpy(buf, &x, 2); break; }
    case VT_INT16: { int16_t x = static_cast<int16_t>(v); std::memcpy(buf, &x, 2); break; }
    case VT_INT32: { int32_t x = static_cast<int32_t>(v); std::memcpy(buf, &x, 4); break; }
    default: std::memcpy(buf, &v, 8); break;
    }
}

// Formats one value and also checks that the text is exactly as wide as asked, which holds for
// overflow too. The width must stay below the 128 bytes of the buffer.
std::string format(int type, int arg, int width, double v, int* result) {
    unsigned char value[8];
    store(type, v, value);
    char out[128];
    // With the buffer full of 'X', a column left unwritten shows up in the text, and a missing
    // terminator in the length.
    std::memset(out, 'X', sizeof out);
    *result = value_format(out, value, make_type_word(type, arg), width, nullptr);
    EXPECT_EQ(std::strlen(out), static_cast<size_t>(width)) << "numbers fill their width";
    return out;
}

TEST(ValueNumberFormat, LayoutFlags) {
    // Flags add up in the argument: 0x82 is 0x80 for separators plus 2 decimals. For integers the
    // decimals are implied, so 1234567 becomes "12,345.67", 9 columns behind 3 blanks. A double is
    // rounded to them instead, so 3.14159 shows 3.14. Signs and separators count towards the
    // width: -1234567 with separators needs 10 columns and overflows in 9.
    const FormatCase cases[] = {
        {VT_UINT16, 0, 6, 42, "    42", 0},
        {VT_INT32, 0x82, 12, 1234567, "   12,345.67", 0},      // decimals and separators
        {VT_INT16, 0x20, 6, -5, "   (5)", 0},                  // parentheses
        {VT_INT16, 0x20, 6, 5, "    5 ", 0},                   // sign place kept blank
        {VT_INT16, 0x10, 6, -5, "    5-", 0},                  // trailing minus
        {VT_INT16, 0, 6, -5, "    -5", 0},                     // leading minus
        {VT_INT16, 2, 6, -5, " -0.05", 0},                     // decimals padded with '0'
        {VT_UINT16, 0x200, 5, 0, "     ", 0},                  // zero as blanks
        {VT_UINT16, 0, 5, 0, "    0", 0},                      // zero as a single '0'
        {VT_UINT16, 2, 5, 0, " 0.00", 0},
        {VT_UINT16, 0x08, 6, 42, "000042", 0},                 // zero fill
        {VT_UINT16, 0x108, 6, 42, "$00042", 0},                // currency, then zero fill
        {VT_UINT16, 0x100, 6, 42, "$   42", 0},
        {VT_UINT16, 0x400, 6, 42, "42    ", 0},                // moved left
        {VT_INT16, 0x420, 6, -5, "(5)   ", 0},                 // left with parentheses
        {VT_INT32, 0x80, 9, -1234567, "*********", -1},         // one too wide
        {VT_INT32, 0x80, 10, -1234567, "-1,234,567", 0},
        {VT_INT32, 0x80, 7, 123456, "123,456", 0},             // no separator in front
        {VT_UINT16, 0, 3, 12345, "***", -1},                   // overflow
        {VT_UINT16, 0x100, 3, 123, "***", -1},                 // no room for the currency
        {VT_INT16, 0x10, 2, -15, "**", -1},                    // the sign place is taken
        {VT_UINT8, 0x800, 4, 7, "  -7", 0},                    // always-sign flag
        {VT_DOUBLE, 2, 8, 3.14159, "    3.14", 0},
        {VT_DOUBLE, 2, 8, 2.675000001, "    2.68", 0},          // rounded
        {VT_DOUBLE, 1, 8, -0.04, "     0.0", 0},                // rounds to zero: no sign
        {VT_DOUBLE, 3, 10, -1234.5, " -1234.500", 0},
        {VT_DOUBLE, 0x82, 12, 1234567.891, "1,234,567.89", 0},
        {VT_DOUBLE, 0, 6, 1e300, "******", -1},                 // no digit form in the width
    };
    for (const FormatCase& c : cases) {
        int result = 0;
        std::string shown = format(c.type, c.arg, c.width, c.value, &result);
        EXPECT_EQ(shown, c.shown) << "type " << c.type << " arg " << std::hex << c.arg;
        EXPECT_EQ(result, c.result) << c.shown;
    }
}

TEST(ValueNumberFormat, FormatCharactersAreSettings) {
    // format_chars is shared by all formatting and parsing, so the whole set is saved here and put
    // back at the end; otherwise later tests in the same run would see these characters.
    FormatChars saved = format_chars;
    format_chars.decimal_point = ',';
    format_chars.thousands = '.';
    format_chars.overflow = '#';
    int result = 0;
    EXPECT_EQ(format(VT_INT32, 0x82, 10, 1234567, &result), " 12.345,67");
    EXPECT_EQ(format(VT_UINT8, 0, 1, 99, &result), "#");
    format_chars = saved;
}

// The expected value is a long long so that the unsigned and signed types compare without
// wrapping.
struct ParseCase {
    int type;
    const char* text;
    bool stored;
    long long expected; // value after the parse (the old value 77 when refused)
};

// Reads a value back in the form store() gave it. The default branch takes 4 bytes as int32_t, so
// this must not be used for VT_DOUBLE.
long long load(int type, const unsigned char* buf) {
    switch (type) {
    case VT_UINT8: return buf[0];
    case VT_UINT16: { uint16_t x; std::memcpy(&x, buf, 2); return x; }
    case VT_INT16: { int16_t x; std::memcpy(&x, buf, 2); return x; }
    default: { int32_t x; std::memcpy(&x, buf, 4); return x; }
    }
}

TEST(ValueNumberParse, DigitsSignsAndRange) {
    // Parentheses and a minus on either side make a signed number negative. Currency, separators
    // and the point are passed over for integers, so "$12,345.67" gives 1234567 although the type
    // has no decimals set. The limits are checked on both sides: 65535 is stored, 70000 is
    // refused. The 20-digit text exceeds even 64 bits, so a wrapped sum must not pass as a valid
    // number.
    const ParseCase cases[] = {
        {VT_UINT16, "1,234", true, 1234},
        {VT_UINT16, "70000", false, 77},
        {VT_UINT16, "65535", true, 65535},
        {VT_UINT8, "256", false, 77},
        {VT_UINT8, "  255 ", true, 255},
        {VT_INT16, "(15)", true, -15},
        {VT_INT16, "-0", true, 0},
        {VT_INT16, "15-", true, -15},
        {VT_INT16, "32768", false, 77},
        {VT_UINT16, "-12", true, 12},               // unsigned: the sign is skipped
        {VT_INT32, "$12,345.67", true, 1234567},     // implied decimals
        {VT_INT32, "2147483647", true, 2147483647},
        {VT_INT32, "99999999999999999999", false, 77},
        {VT_UINT16, "", true, 0},
    };
    for (const ParseCase& c : cases) {
        unsigned char value[8];
        // 77 fits each type in the table, so finding it afterwards proves that a refused text left
        // the value alone.
        store(c.type, 77, value);
        // The message stays in a global, so it is emptied before each parse; otherwise one refusal
        // would spoil the check of the next accepted text.
        pending_error = "";
        int stored = value_parse(c.text, value, make_type_word(c.type, 0), 10, nullptr);
        EXPECT_EQ(stored == 1, c.stored) << c.text;
        EXPECT_EQ(load(c.type, value), c.expected) << c.text;
        EXPECT_STREQ(pending_error, c.stored ? "" : "ATTEMPTED NUMBER OUT OF RANGE.") << c.text;
    }
}

TEST(ValueNumberParse, DoubleTakesDigitsPointAndSign) {
    // Here the decimal point counts, unlike in the integer types: "3.25" is 3.25. An empty text
    // stores 0 rather than keeping the 99 set beforehand.
    const struct { const char* text; double expected; } cases[] = {
        {"3.25", 3.25}, {"(1,234.5)", -1234.5}, {"12-", -12}, {"$ 7", 7}, {"", 0},
    };
    for (const auto& c : cases) {
        double d = 99;
        EXPECT_EQ(value_parse(c.text, &d, make_type_word(VT_DOUBLE, 2), 10, nullptr), 1);
        EXPECT_DOUBLE_EQ(d, c.expected) << c.text;
    }
    FormatChars saved = format_chars;
    // Only the decimal point is changed. The '.' in "1.234,5" is then passed over and the comma
    // starts the fraction, giving 1234.5.
    format_chars.decimal_point = ',';
    double d = 0;
    value_parse("1.234,5", &d, make_type_word(VT_DOUBLE, 1), 10, nullptr);
    EXPECT_DOUBLE_EQ(d, 1234.5);
    format_chars = saved;
}

TEST(ValueNumberParse, FormatThenParseGivesTheValueBack) {
    // Every value fits 20 columns in every layout, so each must format and
    // read back.
    const int args[] = {0, 0x82, 0x20, 0x10, 0x108, 0x400, 0x83};
    // Small values test the padding with zeros: -1 under 0x82 shows as "-0.01", whose digits 001
    // and sign read back as -1.
    const int32_t values[] = {0, 1, -1, 999, -1000, 123456, -2147483, 2147483647};
    for (int arg : args)
        for (int32_t v : values) {
            char text[32];
            // 555 is not among the values, so a parse that returned 1 without storing would be
            // noticed.
            int32_t back = 555;
            ASSERT_EQ(value_format(text, &v, make_type_word(VT_INT32, arg), 20, nullptr), 0)
                << "arg " << std::hex << arg << " value " << std::dec << v;
            ASSERT_EQ(value_parse(text, &back, make_type_word(VT_INT32, arg), 20, nullptr), 1) << text;
            EXPECT_EQ(back, v) << text;
        }
}

} // namespace
