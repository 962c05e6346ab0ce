// Encoding of record fields into key bytes.
//
// Each key segment turns one field of the record into bytes whose unsigned
// byte-by-byte comparison follows the field's order:
//
//   TYPE        SOURCE            ENCODED BYTES
//   0           length bytes      copied unchanged
//   1           length bytes      copied, "A".."Z" turned into "a".."z"
//   2           16-bit unsigned   2 bytes, most significant first
//   3           16-bit signed     2 bytes, most significant first, sign bit
//                                 inverted
//   4           32-bit signed     4 bytes, most significant first, sign bit
//                                 inverted
//   5           1 byte            copied
//   6           IEEE double       8 bytes, most significant first, only the
//                                 sign bit inverted (so -1.0 sorts before
//                                 -2.0: negatives are in descending order of
//                                 magnitude)
//   0x10..0x1F  16-bit word       1 byte: "Y" if bit (type - 0x10) is set,
//                                 else "N"
//
// Fields in the record are little-endian, as the record layouts store them.
#pragma once
#include <cstdint>

struct IndexControl;

// Encoded size of a segment of `type` with length byte `length`; 0 for an
// unknown type (and for types 0 and 1 of length 0).
int key_segment_size(uint8_t type, uint8_t length);

// Encodes the segment found at `field` into `out` (key_segment_size bytes).
// REQUIRES: the type is known and `field` holds the source bytes.
void key_encode_segment(uint8_t type, uint8_t length, const uint8_t* field, uint8_t* out);

// Builds the key value of the descriptor at `descriptor` from `record` into
// out[0 .. key length). REQUIRES: a descriptor that passed
// index_check_descriptors, and a record buffer long enough for its fields
// (index_fits_record). Returns the number of bytes written.
int key_build(const uint8_t* descriptor, const uint8_t* record, uint8_t* out);

// Bytes of the record that segment (offset, type, length) reads.
int key_segment_source_size(uint8_t type, uint8_t length);
