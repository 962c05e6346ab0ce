// Typed values: formatting, parsing, copying and comparing the values of
// data fields and record fields, and the value areas through which screens
// show the program's own variables.
#pragma once

#include <cstdint>

#include "screen/value_types.h"

// ---- value areas and the field-address resolver --------------------------

// One value area: a base address and an element size in bytes. A field
// identifier whose low byte is N (and whose high byte is 99 once a database
// is open) addresses base + occurrence * element_size of area N.
struct ValueArea {
    void* base = nullptr;
    int element_size = 0;
};

constexpr int VALUE_AREA_COUNT = 16;
constexpr int VALUE_AREA_SET = 99; // high byte of an identifier naming an area

// The table lives for the whole run; areas are set by the program.
extern ValueArea value_areas[VALUE_AREA_COUNT];
void value_area_set(int area, void* base, int element_size);

// Resolves a field identifier (set number high byte, field number low byte)
// and an occurrence number to the address of the value.
using FieldResolver = void* (*)(uint16_t field_id, int occurrence);

// The toolkit's own resolver: the identifier's low byte is the area number
// (taken modulo 16). Returns null for an area without a base.
void* area_address(uint16_t field_id, int occurrence);

// Installs the resolver that value_address uses; null restores area_address.
// The database installs its field_address here and hands identifiers of
// set 99 back to area_address.
void set_field_resolver(FieldResolver resolver);
FieldResolver get_field_resolver();

// The address of a field's value through the current resolver.
void* value_address(uint16_t field_id, int occurrence);

// ---- copy and compare ------------------------------------------------------

// Copies one value of the given type word. length is the field width, used
// for the types whose size is 0. For the bit type only the bit named by the
// type argument is copied; the other bits of the destination stay.
void value_copy(void* dst, const void* src, uint16_t type_word, int length);

// 0 when the two values are equal, else 1 (same size rules as value_copy).
int value_compare(const void* a, const void* b, uint16_t type_word, int length);

// ---- format and parse -----------------------------------------------------

// Format characters (one byte each); the program may change them.
struct FormatChars {
    char decimal_point = '.';
    char thousands = ',';
    char currency = '$';
    char yes = 'Y';
    char no = 'N';
    char overflow = '*';
};
extern FormatChars format_chars;

// Writes the display text of the value at `value` into dst: at most `width`
// characters and a terminating zero (dst holds width + 1 bytes). picture is
// the field's picture (type 6) or null. Returns 0, or -1 after a numeric
// overflow (the text is then all overflow characters). Types 13..15 report
// error 11 through the error hook and give an empty text.
int value_format(char* dst, const void* value, uint16_t type_word, int width,
                 const char* picture);

// Parses text into the value at `value` (width = field width, picture as
// above). Returns 1 when stored. On bad input stores nothing, sets
// pending_error to the matching text and returns 0. Types 13..15 report
// error 11 and return 0.
int value_parse(const char* text, void* value, uint16_t type_word, int width,
                const char* picture);

// ---- scrambled text --------------------------------------------------------

// The two constants of the type-10 scrambling: the value that stands in for
// the byte before the first one, and the first value of the rolling key.
// Both sides of a stored value must use the same key.
struct ScrambleKey {
    uint8_t start = 0x5A;
    uint16_t first_key = 0xA3C5;
};
extern ScrambleKey value_scramble_key;
