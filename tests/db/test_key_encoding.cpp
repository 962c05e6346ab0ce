/*
 * Checks how record fields become key bytes that plain byte comparison can order, and how the
 * descriptors that steer this are laid out in an index image. Single segments are encoded first,
 * from a type, a length and little-endian source bytes. Whole keys then go the full way:
 * definitions are built into an image, the image is loaded into an IndexControl, and its
 * descriptor drives key_build over a record. The last tests pin the image bytes and feed builder
 * and loader input that they must refuse. No state passes between tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/index_file.h"
#include "db/key_encoding.h"

namespace {

// One segment and its expected bytes; the size of `encoded` doubles as the expected segment size.
// Numeric and bit types give their size whatever `length` says: the byte case passes 9 and still
// encodes to one byte.
struct EncodingCase {
    const char* name;
    uint8_t type;
    uint8_t length;
    std::vector<uint8_t> source;  // little-endian field bytes
    std::vector<uint8_t> encoded;
};

// Copies the double in host byte order, so the result is little-endian only on a little-endian
// machine.
std::vector<uint8_t> double_bytes(double v) {
    std::vector<uint8_t> out(8);
    std::memcpy(out.data(), &v, 8);
    return out;
}

TEST(KeyEncoding, SegmentTypesEncodeAsTheTableSays) {
    // Numbers are stored high byte first, signed ones with the sign bit flipped: -2 as int32 is FF
    // FF FF FE and becomes 7F FF FF FE. Types 0x10 to 0x1F test the bit given by their low four
    // bits in a 16-bit word and yield 'Y' or 'N'.
    const EncodingCase cases[] = {
        {"text copied", 0, 3, {'A', 'b', 0}, {'A', 'b', 0}},
        {"text folded", 1, 4, {'A', 'z', 'Z', '@'}, {'a', 'z', 'z', '@'}},
        {"u16", 2, 0, {0x34, 0x12}, {0x12, 0x34}},
        {"s16 -1", 3, 0, {0xFF, 0xFF}, {0x7F, 0xFF}},
        {"s16 +1", 3, 0, {0x01, 0x00}, {0x80, 0x01}},
        {"s16 min", 3, 0, {0x00, 0x80}, {0x00, 0x00}},
        {"s32 0", 4, 0, {0, 0, 0, 0}, {0x80, 0, 0, 0}},
        {"s32 -2", 4, 0, {0xFE, 0xFF, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF, 0xFE}},
        {"byte", 5, 9, {0xC3}, {0xC3}},
        {"double 1.0", 6, 0, double_bytes(1.0), {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"double -1.0", 6, 0, double_bytes(-1.0), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"bit 3 set", 0x13, 0, {0x08, 0x00}, {'Y'}},
        {"bit 2 clear", 0x12, 0, {0x08, 0x00}, {'N'}},
        {"bit 15 set", 0x1F, 0, {0x00, 0x80}, {'Y'}},
    };
    for (const EncodingCase& c : cases) {
        // Must stop the test on a mismatch: `out` has exactly the expected size, and a longer
        // segment would be written past its end.
        ASSERT_EQ(key_segment_size(c.type, c.length), int(c.encoded.size())) << c.name;
        std::vector<uint8_t> out(c.encoded.size());
        key_encode_segment(c.type, c.length, c.source.data(), out.data());
        EXPECT_EQ(out, c.encoded) << c.name;
    }
}

TEST(KeyEncoding, UnknownTypesHaveNoSize) {
    // 0x0F and 0x20 lie just outside the bit types on either side.
    for (uint8_t type : {7, 8, 0x0F, 0x20, 0xFF}) EXPECT_EQ(key_segment_size(type, 4), 0) << int(type);
}

// Byte order of encoded values follows numeric order, except that negative
// doubles sort in descending order of magnitude.
TEST(KeyEncoding, EncodedOrderFollowsValues) {
    // Vectors compare byte by byte, unsigned. The four values encode as -300 to 7E D4, -1 to 7F
    // FF, 0 to 80 00 and 300 to 81 2C.
    auto enc16 = [](int16_t v) {
        uint8_t src[2], out[2];
        std::memcpy(src, &v, 2);
        key_encode_segment(3, 0, src, out);
        return std::vector<uint8_t>(out, out + 2);
    };
    EXPECT_LT(enc16(-300), enc16(-1));
    EXPECT_LT(enc16(-1), enc16(0));
    EXPECT_LT(enc16(0), enc16(300));

    auto encd = [](double v) {
        std::vector<uint8_t> src = double_bytes(v), out(8);
        key_encode_segment(6, 0, src.data(), out.data());
        return out;
    };
    // Only the sign bit is flipped, so -1.0 starts 3F F0 and -2.0 starts 40 00, putting the larger
    // magnitude later. Both stay below 0.5, which starts BF E0.
    EXPECT_LT(encd(-1.0), encd(-2.0));
    EXPECT_LT(encd(-2.0), encd(0.5));
    EXPECT_LT(encd(0.5), encd(2.0));
}

TEST(KeyEncoding, KeyBuildConcatenatesSegmentsInDescriptorOrder) {
    // Each segment is offset, type, length. The order here is not record order: offset 6 comes
    // before offset 2, and the key must follow the definition.
    const IndexSegmentDefinition segs[] = {{6, 2, 0}, {2, 1, 3}, {8, 0x10, 0}};
    IndexKeyDefinition key{segs, 3, 0, 0};
    uint8_t image[256];
    uint32_t size = index_image_build(&key, 1, image, sizeof image);
    // 108 leading bytes, a 12-byte header, a 12-byte descriptor and three segments of 4 bytes.
    ASSERT_EQ(size, 108u + 12 + 12 + 12);
    IndexControl ix;
    ASSERT_EQ(index_load_image(&ix, image, size), 1);
    EXPECT_EQ(ix.key_length, 2 + 3 + 1);

    uint8_t record[16] = {0, 0, 'A', 'B', 'C', 0, 0x02, 0x01, 0x01, 0x00};
    uint8_t out[8] = {};
    ASSERT_EQ(key_build(ix.descriptor, record, out), 6);
    const uint8_t want[] = {0x01, 0x02, 'a', 'b', 'c', 'Y'};
    EXPECT_EQ(0, std::memcmp(out, want, 6));
}

TEST(KeyEncoding, StoredImageLayout) {
    const IndexSegmentDefinition a[] = {{2, 0, 10}};
    const IndexSegmentDefinition b[] = {{12, 4, 0}, {2, 1, 5}};
    IndexKeyDefinition keys[] = {{a, 1, 0, 0}, {b, 2, 1, 1}};
    uint8_t image[512];
    uint32_t size = index_image_build(keys, 2, image, sizeof image);
    // L counts from the header after the 108 leading bytes: 12 for the header, 12 + 4 for the
    // first key and 20 + 8 for the second, whose descriptor has the longer fixed part. That makes
    // 56.
    const uint32_t L = 12 + (12 + 4) + (20 + 8);
    ASSERT_EQ(size, 108 + L);
    for (int i = 0; i < 108; ++i) ASSERT_EQ(image[i], 0) << i;
    const uint8_t* h = image + 108;
    EXPECT_EQ(h[4] | (h[5] << 8), int(L));
    EXPECT_EQ(h[6], 2);
    // A descriptor opens with its fixed size, segment count and key length; each segment then
    // takes a 16-bit little-endian offset, a type and a length.
    const uint8_t want_first[] = {12, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 10};
    EXPECT_EQ(0, std::memcmp(h + 12, want_first, sizeof want_first));
    const uint8_t* d = h + 12 + 16;
    EXPECT_EQ(d[0], 20);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[2], 4 + 5);
    EXPECT_EQ(d[3], 1);
    const uint8_t want_segs[] = {12, 0, 4, 0, 2, 0, 1, 5};
    EXPECT_EQ(0, std::memcmp(d + 20, want_segs, sizeof want_segs));
}

TEST(KeyEncoding, DamagedDescriptorsAreRefused) {
    // 60 + 21 is 81 bytes, one above the longest key allowed.
    const IndexSegmentDefinition wide[] = {{0, 0, 60}, {0, 0, 21}};
    const IndexSegmentDefinition unknown[] = {{0, 9, 4}};
    IndexKeyDefinition too_long{wide, 2, 0, 0};
    IndexKeyDefinition bad_type{unknown, 1, 0, 0};
    uint8_t image[512];
    EXPECT_EQ(index_image_build(&too_long, 1, image, sizeof image), 0u);
    EXPECT_EQ(index_image_build(&bad_type, 1, image, sizeof image), 0u);

    const IndexSegmentDefinition ok[] = {{2, 0, 10}};
    IndexKeyDefinition key{ok, 1, 0, 0};
    uint32_t size = index_image_build(&key, 1, image, sizeof image);
    ASSERT_GT(size, 0u);
    IndexControl ix;
    struct Damage {
        const char* name;
        // Offsets count from the image start: the header is at 108 and the only descriptor at 120.
        // L is 28 here, so a segment count of 2 needs 12 + 12 + 8 = 32 and overruns it, while an L
        // of 40 leaves bytes that no descriptor accounts for.
        int offset;
        uint8_t value;
    } damages[] = {
        {"key length does not match segments", 108 + 12 + 2, 11},
        {"key length above 80", 108 + 12 + 2, 81},
        {"fixed size neither 12 nor 20", 108 + 12 + 0, 16},
        {"segments run past L", 108 + 12 + 1, 2},
        {"no keys", 108 + 6, 0},
        {"L past the descriptors", 108 + 4, 40},
    };
    for (const Damage& dmg : damages) {
        uint8_t copy[512];
        std::memcpy(copy, image, size);
        copy[dmg.offset] = dmg.value;
        // The whole 512-byte buffer is offered, so an L of 40 still fits the input and has to be
        // refused for disagreeing with the descriptors.
        EXPECT_EQ(index_load_image(&ix, copy, sizeof copy), 0) << dmg.name;
    }
    EXPECT_EQ(index_load_image(&ix, image, size - 1), 0) << "image cut short";
}

}  // namespace
