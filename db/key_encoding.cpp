/*
 * Turns record fields into index key bytes that compare correctly as unsigned bytes. key_build
 * walks a descriptor's segments, key_encode_segment writes each one, and key_segment_size moves
 * the output on, so both switches must agree on every type's size.
 */
#include "db/key_encoding.h"

#include <cstring>

#include "db/index_file.h"
#include "platform/ascii_case.h"

int key_segment_size(uint8_t type, uint8_t length) {
    if (type >= 0x10 && type <= 0x1F) return 1;
    switch (type) {
    case 0:
    case 1: return length;
    case 2:
    case 3: return 2;
    case 4: return 4;
    case 5: return 1;
    case 6: return 8;
    default: return 0;
    }
}

int key_segment_source_size(uint8_t type, uint8_t length) {
    // Bit types read a whole word but emit one byte, so source and encoded sizes differ only here.
    if (type >= 0x10 && type <= 0x1F) return 2;
    return key_segment_size(type, length);
}

// Little-endian source of `n` bytes written most significant first.
static void reverse_copy(const uint8_t* field, int n, uint8_t* out) {
    for (int i = 0; i < n; ++i) out[i] = field[n - 1 - i];
}

void key_encode_segment(uint8_t type, uint8_t length, const uint8_t* field, uint8_t* out) {
    if (type >= 0x10 && type <= 0x1F) {
        unsigned word = field[0] | (field[1] << 8);
        // Type 0x13 with word 0x0008 shifts right by 3 and yields 'Y'.
        out[0] = (word >> (type - 0x10)) & 1 ? 'Y' : 'N';
        return;
    }
    switch (type) {
    case 0: std::memcpy(out, field, length); break;
    case 1:
        for (int i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(ascii_lower(field[i]));
        break;
    case 2: reverse_copy(field, 2, out); break;
    case 3:
        reverse_copy(field, 2, out);
        // Puts negatives below positives: -1 becomes 7F FF, 1 becomes 80 01.
        out[0] ^= 0x80;
        break;
    case 4:
        reverse_copy(field, 4, out);
        out[0] ^= 0x80;
        break;
    case 5: out[0] = field[0]; break;
    case 6:
        reverse_copy(field, 8, out);
        out[0] ^= 0x80;
        break;
    default: break;
    }
}

int key_build(const uint8_t* descriptor, const uint8_t* record, uint8_t* out) {
    int fixed = descriptor[KD_FIXED_SIZE];
    int segments = descriptor[KD_SEGMENTS];
    // Four-byte segments follow the fixed part: little-endian record offset, type, length.
    const uint8_t* seg = descriptor + fixed;
    int n = 0;
    for (int i = 0; i < segments; ++i, seg += 4) {
        unsigned offset = seg[0] | (seg[1] << 8);
        key_encode_segment(seg[2], seg[3], record + offset, out + n);
        // An unknown type writes nothing and adds 0, leaving no gap.
        n += key_segment_size(seg[2], seg[3]);
    }
    return n;
}
