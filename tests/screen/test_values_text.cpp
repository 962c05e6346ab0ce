// Texts, pictures, the yes/no bit and scrambled text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/message_line.h"
#include "screen/value.h"

namespace {

// Formats into a buffer full of 'X' so that a missing terminator shows in the result. The length
// is not checked against the width, because texts may come out shorter than their field.
std::string shown(const void* value, uint16_t type_word, int width, const char* picture = nullptr) {
    char out[128];
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(value_format(out, value, type_word, width, picture), 0);
    return out;
}

TEST(ValueText, FormatCopiesUpToTheWidthAndPadsOnRequest) {
    char value[8] = {'A', 'B', 'C', 0, 0, 0, 0, 0};
    EXPECT_EQ(shown(value, make_type_word(VT_TEXT, 0), 8), "ABC");
    EXPECT_EQ(shown(value, make_type_word(VT_TEXT, 0x200), 6), "ABC   ");
    // The width alone ends the read here: the four bytes have no zero after them, while the output
    // still gets its own terminator.
    char full[4] = {'W', 'X', 'Y', 'Z'}; // no terminator inside the width
    EXPECT_EQ(shown(full, make_type_word(VT_TEXT, 0), 4), "WXYZ");
    EXPECT_EQ(shown(full, make_type_word(VT_LOOKUP, 0), 2), "WX");
    // A lookup field's argument is its list screen, not layout flags.
    EXPECT_EQ(shown(value, make_type_word(VT_LOOKUP, 0x600), 6), "ABC");
    // On VT_TEXT the two bits in 0x600 would pad the display (0x200) and drop leading blanks
    // (0x400). Here the blanks stay and the two unused bytes become zero.
    char list_value[6];
    value_parse("  XY", list_value, make_type_word(VT_LOOKUP, 0x600), 6, nullptr);
    EXPECT_EQ(std::string(list_value, 6), std::string("  XY\0\0", 6));
}

TEST(ValueText, ParseTrimsAndZeroFillsTheStoredArea) {
    const struct {
        int arg;
        const char* text;
        const char* stored; // width 6, zero bytes shown as '.'
    } cases[] = {
        {0, "AB  ", "AB...."},
        {0, "  AB", "  AB.."},
        {0x400, "  AB", "AB...."},
        {0, "ABCDEFGH", "ABCDEF"},
        {0, "", "......"},
    };
    for (const auto& c : cases) {
        // The old 'z' bytes would show if the unused part were not cleared. Trailing blanks are
        // dropped, leading ones only with 0x400. A text of 8 is cut to 6 and fills the area
        // without a terminator, so readers must go by the width.
        char value[7] = "zzzzzz";
        EXPECT_EQ(value_parse(c.text, value, make_type_word(VT_TEXT, c.arg), 6, nullptr), 1);
        std::string s(value, 6);
        for (char& ch : s) if (ch == 0) ch = '.';
        EXPECT_EQ(s, c.stored) << c.text;
        EXPECT_EQ(value[6], 0) << "nothing written past the width";
    }
}

// Only the characters at placeholders are stored: "12345" fills "nn-nnn" and the '-' comes from
// the picture. When the data ends after "12", the output stops before the '-', while 0x08 and 0x10
// carry on with literals and blanks to the end of the picture. "(nn) nn" thus gives 7 columns even
// in a width of 8.
TEST(ValuePicture, LiteralsComeFromThePicture) {
    char value[6] = {'1', '2', '3', '4', '5', 0};
    EXPECT_EQ(shown(value, make_type_word(VT_PICTURE, 0), 6, "nn-nnn"), "12-345");
    char part[6] = {'1', '2', 0, 0, 0, 0};
    EXPECT_EQ(shown(part, make_type_word(VT_PICTURE, 0), 6, "nn-nnn"), "12");
    EXPECT_EQ(shown(part, make_type_word(VT_PICTURE, 0x08), 6, "nn-nnn"), "12-   ");
    EXPECT_EQ(shown(part, make_type_word(VT_PICTURE, 0x10), 8, "(nn) nn"), "(12)   ");
    // The picture is cut at the field's width.
    EXPECT_EQ(shown(value, make_type_word(VT_PICTURE, 0), 4, "nn-nnn"), "12-3");
}

// Text and picture are walked column by column. In "12-345" the third column meets the literal '-'
// and is dropped, leaving "12345" and a zero byte. The comparisons pass a length, since a plain C
// string would end at the first zero and hide leftover 'z' bytes.
TEST(ValuePicture, ParseKeepsOnlyPlaceholderPositions) {
    char value[6];
    std::memset(value, 'z', sizeof value);
    EXPECT_EQ(value_parse("12-345", value, make_type_word(VT_PICTURE, 0), 6, "nn-nnn"), 1);
    EXPECT_EQ(std::string(value, 6), std::string("12345\0", 6));
    EXPECT_EQ(value_parse("AB-C  ", value, make_type_word(VT_PICTURE, 0), 6, "XX-xxx"), 1);
    EXPECT_EQ(std::string(value, 6), std::string("ABC\0\0\0", 6));
    // Placeholders are recognised in either case; other letters are literals.
    EXPECT_EQ(value_parse("Q1Z2", value, make_type_word(VT_PICTURE, 0), 6, "cNzA"), 1);
    EXPECT_EQ(std::string(value, 4), std::string("Q12\0", 4)); // 'Z' stands at the literal 'z'
}

TEST(ValueBit, FormatAndParseTouchOnlyTheirBit) {
    // The low digit of the argument is the bit number, so 3 tests 0x0008. Adding 0x20 shows a set
    // bit as '*', and adding 0x10 shows a clear bit as a blank; 0xFFF7 shows "N" since only bit 3
    // counts.
    const struct { uint16_t word; int arg; const char* shown; } formats[] = {
        {0x0008, 3, "Y"}, {0x0000, 3, "N"}, {0x0008, 0x23, "*"}, {0x0000, 0x13, " "}, {0xFFF7, 3, "N"},
    };
    for (const auto& c : formats) EXPECT_EQ(shown(&c.word, make_type_word(VT_BIT, c.arg), 1), c.shown);

    // "Y" and "*" set the bit. The other texts clear it, including the empty one and the
    // lower-case "yes". Neighbouring bits survive: 0x0100 becomes 0x0108.
    const struct { const char* text; uint16_t before, after; } parses[] = {
        {"N", 0xFFFF, 0xFFF7}, {"Y", 0x0100, 0x0108}, {"*", 0, 0x0008}, {"yes", 0x0008, 0}, {"", 0x0009, 0x0001},
    };
    for (const auto& c : parses) {
        uint16_t word = c.before;
        EXPECT_EQ(value_parse(c.text, &word, make_type_word(VT_BIT, 3), 1, nullptr), 1);
        EXPECT_EQ(word, c.after) << c.text;
    }
}

// Each text is stored once and shown twice: SCRAMBLE_SHOW brings back the original, and without it
// the same bytes format as empty, still with result 0. "abcdefghij" fills all 10 bytes, so the
// case without room for a terminator is covered as well.
TEST(ValueScrambled, RoundTripAndHiddenDisplay) {
    const uint16_t show = make_type_word(VT_SCRAMBLED, SCRAMBLE_SHOW);
    const uint16_t hide = make_type_word(VT_SCRAMBLED, 0);
    const char* texts[] = {"SECRET", "a", "abcdefghij", "zzzz zzzz"};
    for (const char* t : texts) {
        unsigned char value[10];
        ASSERT_EQ(value_parse(t, value, show, 10, nullptr), 1);
        EXPECT_NE(std::memcmp(value, t, std::strlen(t)), 0) << "stored scrambled: " << t;
        EXPECT_EQ(shown(value, show, 10), t);
        EXPECT_EQ(shown(value, hide, 10), "");
    }
    // An empty text stays all zero bytes and shows as empty.
    unsigned char value[6];
    // The 0x55 fill proves that the parse writes the zeros itself.
    std::memset(value, 0x55, sizeof value);
    value_parse("", value, show, 6, nullptr);
    for (unsigned char b : value) EXPECT_EQ(b, 0);
    EXPECT_EQ(shown(value, show, 6), "");
}

TEST(ValueScrambled, TheKeyIsASettingBothSidesMustShare) {
    const uint16_t show = make_type_word(VT_SCRAMBLED, SCRAMBLE_SHOW);
    // The key is a global used by both parse and format. It is put back before the last check,
    // which needs it to read a, and for the tests that follow. Bytes stored under one key do not
    // read back under another, so changing the key makes existing values unreadable.
    ScrambleKey saved = value_scramble_key;
    unsigned char a[8], b[8];
    value_parse("PASSWORD", a, show, 8, nullptr);
    value_scramble_key.start = 0x11;
    value_scramble_key.first_key = 0x2345;
    value_parse("PASSWORD", b, show, 8, nullptr);
    EXPECT_NE(std::memcmp(a, b, 8), 0);
    EXPECT_EQ(shown(b, show, 8), "PASSWORD");
    EXPECT_NE(shown(a, show, 8), "PASSWORD");
    value_scramble_key = saved;
    EXPECT_EQ(shown(a, show, 8), "PASSWORD");
}

} // namespace
