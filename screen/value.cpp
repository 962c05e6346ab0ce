// Typed values: the value areas, the field-address resolver slot, copy and
// compare by type, and the format/parse dispatch by type number.
#include "screen/value.h"

#include <cstring>

#include "screen/error_hook.h"
#include "screen/value_internal.h"

ValueArea value_areas[VALUE_AREA_COUNT];
FormatChars format_chars;
ScrambleKey value_scramble_key;

namespace {

// Null means that no resolver is installed; get_field_resolver then answers with area_address, so
// value_address has a function to call from the start.
FieldResolver g_resolver = nullptr;

// Bytes per value by type; 0 = the caller's length, -1 = one bit.
constexpr int k_sizes[16] = {1, 2, 2, 4, 8, 0, 0, -1, 2, 2, 0, 1, 0, 0, 0, 0};

constexpr int ERR_TYPE_UNDEFINED = 11;

// A fixed size wins over the caller's length, and a negative length counts as 0. The bit type's -1
// would fall through to the length as well, so callers must deal with bits before they come here.
int copy_length(int type, int length) {
    int size = k_sizes[type & 0xF];
    return size > 0 ? size : (length > 0 ? length : 0);
}

// Copied bytewise because the value may lie at an odd address inside a record.
uint16_t load_word(const void* p) {
    uint16_t w = 0;
    std::memcpy(&w, p, 2);
    return w;
}

} // namespace

// Callers must expect three kinds of answer: a positive byte count, 0 for a type sized by its
// field (or a number outside 0..15), and -1 for the bit type.
int value_size(int type) { return (type >= 0 && type < 16) ? k_sizes[type] : 0; }

// ---- value areas and resolver ----------------------------------------------

void value_area_set(int area, void* base, int element_size) {
    if (area < 0 || area >= VALUE_AREA_COUNT) return;
    value_areas[area].base = base;
    value_areas[area].element_size = element_size;
}

void* area_address(uint16_t field_id, int occurrence) {
    // The mask drops the set number and keeps the index inside the table: 0x6303 selects area 3.
    // With an element size of 10, occurrence 2 is then 20 bytes past the base, so occurrences
    // count from 0.
    const ValueArea& area = value_areas[field_id & 0x0F];
    if (!area.base) return nullptr;
    return static_cast<char*>(area.base) + static_cast<long>(occurrence) * area.element_size;
}

void set_field_resolver(FieldResolver resolver) { g_resolver = resolver; }
FieldResolver get_field_resolver() { return g_resolver ? g_resolver : area_address; }

void* value_address(uint16_t field_id, int occurrence) {
    return get_field_resolver()(field_id, occurrence);
}

// ---- copy and compare --------------------------------------------------------

void value_copy(void* dst, const void* src, uint16_t type_word, int length) {
    int type = type_of(type_word);
    if (k_sizes[type] < 0) {
        // Bits are merged within a 16-bit word. For bit 3 the mask is 0x0008; a destination of
        // 0x00F0 and a source of 0x0008 give 0x00F8. Both pointers must therefore reach two
        // readable bytes, even for a single flag.
        uint16_t mask = static_cast<uint16_t>(1u << (type_arg(type_word) & BIT_NUMBER_MASK));
        uint16_t word = static_cast<uint16_t>((load_word(dst) & ~mask) | (load_word(src) & mask));
        std::memcpy(dst, &word, 2);
        return;
    }
    int n = copy_length(type, length);
    // memmove allows the two values to overlap; a length of 0 leaves the destination as it was.
    if (n > 0 && dst != src) std::memmove(dst, src, static_cast<size_t>(n));
}

int value_compare(const void* a, const void* b, uint16_t type_word, int length) {
    int type = type_of(type_word);
    if (k_sizes[type] < 0) {
        uint16_t mask = static_cast<uint16_t>(1u << (type_arg(type_word) & BIT_NUMBER_MASK));
        return ((load_word(a) ^ load_word(b)) & mask) ? 1 : 0;
    }
    int n = copy_length(type, length);
    // Equality is that of the stored bytes, so the result gives no order, and a double 0.0 differs
    // from -0.0. Values of length 0 count as equal.
    return (n > 0 && std::memcmp(a, b, static_cast<size_t>(n)) != 0) ? 1 : 0;
}

// ---- format and parse dispatch -----------------------------------------------

int value_format(char* dst, const void* value, uint16_t type_word, int width,
                 const char* picture) {
    // The per-type routines turn the width into an unsigned size, where a negative one would
    // become huge.
    if (width < 0) width = 0;
    dst[0] = '\0';
    int type = type_of(type_word);
    int arg = type_arg(type_word);
    switch (type) {
    case VT_UINT8: case VT_UINT16: case VT_INT16: case VT_INT32: case VT_DOUBLE:
        return number_format(dst, value, type, arg, width);
    case VT_TEXT: return text_format(dst, value, arg, width);
    case VT_LOOKUP: return text_format(dst, value, 0, width); // the argument is a screen number
    case VT_PICTURE: return picture_format(dst, value, arg, width, picture);
    case VT_BIT: return bit_format(dst, value, arg, width);
    case VT_DATE: return date_format(dst, value, arg, width);
    case VT_TIME: return time_format(dst, value, arg, width);
    case VT_SCRAMBLED: return scrambled_format(dst, value, arg, width);
    case VT_MENU: return menu_choice_format(dst, value, arg, width);
    default: report_error(ERR_TYPE_UNDEFINED, ""); return 0;
    }
}

// The width matters only to the text, lookup, picture and scrambled types; the others read the
// text up to its closing zero.
int value_parse(const char* text, void* value, uint16_t type_word, int width,
                const char* picture) {
    if (width < 0) width = 0;
    int type = type_of(type_word);
    int arg = type_arg(type_word);
    switch (type) {
    case VT_UINT8: case VT_UINT16: case VT_INT16: case VT_INT32: case VT_DOUBLE:
        return number_parse(text, value, type, arg);
    case VT_TEXT: return text_parse(text, value, arg, width);
    case VT_LOOKUP: return text_parse(text, value, 0, width);
    case VT_PICTURE: return picture_parse(text, value, width, picture);
    case VT_BIT: return bit_parse(text, value, arg);
    case VT_DATE: return date_parse(text, value, arg);
    case VT_TIME: return time_parse(text, value);
    case VT_SCRAMBLED: return scrambled_parse(text, value, width);
    case VT_MENU: return menu_choice_parse(text, value, arg);
    default: report_error(ERR_TYPE_UNDEFINED, ""); return 0;
    }
}
