// The code page 437 map and the UTF-8 helpers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.h"

namespace {

TEST(Cp437, EveryByteHasItsOwnCodePoint) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        char32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
        // insert reports false for a code point already seen, which names the byte that duplicates
        // an earlier one.
        EXPECT_TRUE(seen.insert(cp).second) << "byte " << b;
        // Byte 0 is left out of the way back: it is drawn as a blank, yet its code point must
        // differ from that of 0x20 to pass the check above.
        if (b != 0) {
            EXPECT_EQ(cp437_from_unicode(cp), b) << "byte " << b;
        }
    }
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(cp437_from_unicode(0), -1);
    EXPECT_EQ(cp437_from_unicode(0x20AC), -1);           // the euro sign is not in it
}

TEST(Cp437, GlyphsAsDrawn) {
    struct Case {
        uint8_t byte;
        const char* utf8;
    };
    // Bytes below 0x20 are pictures here, not controls: 0x0D must come out as a note, never as a
    // carriage return that would move the terminal's cursor.
    const Case cases[] = {
        {0x00, " "},          {0x01, "\u263A"}, {0x0D, "\u266A"}, {0x1F, "\u25BC"},
        {0x41, "A"},          {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0xB3, "\u2502"},
        {0xC9, "\u2554"},     {0xCD, "\u2550"}, {0xDA, "\u250C"}, {0xDB, "\u2588"},
        {0xE1, "\u00DF"},     {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) {
        std::string out;
        cp437_append_utf8(&out, c.byte);
        EXPECT_EQ(out, c.utf8) << "byte " << int(c.byte);
    }
}

TEST(Cp437, Utf8DecodeRejectsMalformed) {
    struct Case {
        std::string bytes;
        // The length of the decoded character, 0 when more bytes are needed, or -1 when no further
        // byte could make it valid.
        int result;
        char32_t cp;
    };
    // C0 AF spells 0x2F in two bytes where one is enough, ED A0 80 would be U+D800, and F4 90 80
    // 80 would be U+110000. The last literal is split because a hex escape would otherwise take in
    // the letter a.
    const Case cases[] = {
        {"a", 1, 'a'},
        {"\xc3\xa9", 2, 0xE9},
        {"\xe2\x95\x94", 3, 0x2554},
        {"\xf0\x9f\x98\x80", 4, 0x1F600},
        {"\xe2\x95", 0, 0},                // incomplete
        {"\xc0\xaf", -1, 0},               // overlong '/'
        {"\xe0\x80\xaf", -1, 0},           // overlong
        {"\xed\xa0\x80", -1, 0},           // surrogate
        {"\xf4\x90\x80\x80", -1, 0},       // beyond U+10FFFF
        {"\x80", -1, 0},                   // continuation first
        {"\xc3" "a", -1, 0},
    };
    for (const Case& c : cases) {
        char32_t cp = 0;
        int n = utf8_decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &cp);
        EXPECT_EQ(n, c.result) << c.bytes;
        // The code point counts only after a success; the zeros in the other rows are not
        // compared.
        if (n > 0) {
            EXPECT_EQ(cp, c.cp) << c.bytes;
        }
    }
}

}  // namespace
