// Value types and type words.
//
// Every data field of a screen and every field of a database record names
// its value by a 16-bit type word: the value type in bits 12-15 and a type
// argument in bits 0-11 (layout flags, a bit number, a date format, or for
// the menu-choice and lookup-list types a screen number).
#pragma once

#include <cstdint>

enum ValueType : int {
    VT_UINT8 = 0,      // unsigned 8-bit integer
    VT_UINT16 = 1,     // unsigned 16-bit integer
    VT_INT16 = 2,      // signed 16-bit integer
    VT_INT32 = 3,      // signed 32-bit integer
    VT_DOUBLE = 4,     // IEEE double, 8 bytes
    VT_TEXT = 5,       // text, zero-padded to the field width
    VT_PICTURE = 6,    // text typed under a picture
    VT_BIT = 7,        // one bit of a 16-bit word (yes/no)
    VT_DATE = 8,       // day number, 1 = 1 January 1921, 0 = no date
    VT_TIME = 9,       // packed time: hours*2048 + minutes*32 + seconds/2
    VT_SCRAMBLED = 10, // scrambled text, field width
    VT_MENU = 11,      // item id (1 byte) chosen from a sub-screen menu
    VT_LOOKUP = 12,    // text chosen from a lookup list, field width
    VT_COUNT = 13      // types 13..15 are not defined
};

constexpr int type_of(uint16_t type_word) { return type_word >> 12; }
constexpr int type_arg(uint16_t type_word) { return type_word & 0x0FFF; }
constexpr uint16_t make_type_word(int type, int arg) {
    return static_cast<uint16_t>(((type & 0xF) << 12) | (arg & 0x0FFF));
}

// Storage size of a value by type: > 0 that many bytes; 0 the length the
// caller gives (the field width); -1 one bit of a 16-bit word (the bit
// named by the type argument). Types 13..15 give 0.
int value_size(int type);

// Numeric layout flags (type argument of types 0..4).
enum : int {
    NUM_DECIMALS_MASK = 0x007, // decimal places shown / implied
    NUM_ZERO_FILL = 0x008,     // leading blanks become '0'
    NUM_TRAILING_MINUS = 0x010,
    NUM_PARENTHESES = 0x020,
    NUM_THOUSANDS = 0x080,
    NUM_CURRENCY = 0x100,
    NUM_BLANK_ZERO = 0x200,
    NUM_LEFT = 0x400,
    NUM_ALWAYS_SIGN = 0x800
};

// Text flags (type 5), bit flags (type 7), date flags (type 8), time
// flags (type 9), scrambled-text flags (type 10).
enum : int {
    TEXT_PAD_BLANKS = 0x200,
    TEXT_DROP_LEADING = 0x400,
    BIT_NUMBER_MASK = 0x00F,
    BIT_CLEAR_BLANK = 0x010,
    BIT_SET_STAR = 0x020,
    DATE_FORMAT_MASK = 0x007,
    DATE_FOUR_DIGIT_YEAR = 0x020,
    TIME_SECONDS = 0x001,
    TIME_24_HOUR = 0x002,
    SCRAMBLE_SHOW = 0x001
};
