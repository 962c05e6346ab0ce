/*
 * Checks the text helpers that edit a caller's buffer in place and those that write a number into
 * one. The trim and centre tests copy each literal into a local array first, because the helpers
 * write to it. The insert and delete test is one running sequence on a single buffer, so its steps
 * can't be reordered.
 */
#include "screen/text_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TextCase {
    const char* in;
    const char* out;
};

TEST(TextTrim, RemovesBlanksButNotTabs) {
    // Only the outer blanks go: " a b " keeps its middle one, and in " \tx\n" trimming stops at
    // the tab.
    const TextCase cases[] = {
        {"", ""},          {"   ", ""},       {"abc", "abc"},     {"  abc", "abc"},
        {"abc  ", "abc"},  {" a b ", "a b"},  {"\tabc\t", "\tabc\t"}, {" \tx\n", "\tx\n"},
    };
    for (const TextCase& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        // Compares pointers: the result must be the buffer's own start, so leading blanks are
        // removed by moving the text down.
        EXPECT_EQ(text_trim(buf), buf);
        EXPECT_STREQ(buf, c.out) << "[" << c.in << "]";
    }
}

TEST(TextCentre, ShiftsByHalfTheRoom) {
    struct Case {
        const char* in;
        int width;
        const char* out;
    };
    // Only the left is padded, by half the room rounded down: "ab" in 7 gets 5 / 2 = 2 blanks.
    // Text wider than the field stays whole.
    const Case cases[] = {
        {"ab", 6, "  ab"}, {"ab", 7, "  ab"}, {"abc", 4, "abc"},
        {"abc", 3, "abc"}, {"abc", 2, "abc"}, {"", 4, "  "},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::strcpy(buf, c.in);
        text_centre(buf, c.width);
        EXPECT_STREQ(buf, c.out) << c.in << " " << c.width;
    }
}

TEST(TextEdit, InsertAndDeleteMoveTheRest) {
    // Six bytes hold five characters and the terminating zero, so "abcef" fills it.
    char buf[6] = "ace";
    EXPECT_EQ(text_insert_char(buf, sizeof buf, 1, 'b'), 1);
    EXPECT_STREQ(buf, "abce");
    EXPECT_EQ(text_insert_char(buf, sizeof buf, 99, 'f'), 1);   // past the end: appended
    EXPECT_STREQ(buf, "abcef");
    EXPECT_EQ(text_insert_char(buf, sizeof buf, 0, 'z'), 0);    // full: unchanged
    EXPECT_STREQ(buf, "abcef");

    text_delete_char(buf, 3);
    EXPECT_STREQ(buf, "abcf");
    text_delete_char(buf, 0);
    EXPECT_STREQ(buf, "bcf");
    text_delete_char(buf, 3);   // the terminating zero is not a character
    text_delete_char(buf, -1);
    EXPECT_STREQ(buf, "bcf");
    text_delete_char(buf, 2);
    EXPECT_STREQ(buf, "bc");
}

TEST(CharClasses, AsciiOnly) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(char_printable(c), c >= 0x20 && c <= 0x7E) << c;
        bool upper = c >= 'A' && c <= 'Z';
        bool lower = c >= 'a' && c <= 'z';
        EXPECT_EQ(char_letter(c), upper || lower) << c;
        EXPECT_EQ(char_digit(c), c >= '0' && c <= '9') << c;
    }
}

TEST(NumberText, SignedDecimal) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // INT32_MIN has no positive int32_t counterpart, so plain negation would overflow.
    const Case cases[] = {{0, "0"},          {7, "7"},           {-7, "-7"},
                          {32767, "32767"},  {-32768, "-32768"}, {2147483647, "2147483647"},
                          {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        char buf[NUMBER_TEXT_SIZE];
        EXPECT_STREQ(number_text(c.value, buf), c.text);
    }
}

TEST(NumberField, RightAlignedWithBlanksOrZeros) {
    struct Case {
        int32_t value;
        int width;
        char fill;
        const char* text;
    };
    // The width is a minimum that counts the sign; zeros go after the minus, blanks before it.
    const Case cases[] = {
        {42, 5, ' ', "   42"}, {42, 5, '0', "00042"}, {-42, 5, ' ', "  -42"},
        {-42, 5, '0', "-0042"}, {12345, 3, ' ', "12345"}, {0, 1, '0', "0"},
        {5, 0, ' ', "5"},
    };
    for (const Case& c : cases) {
        char buf[16];
        EXPECT_STREQ(number_field(c.value, c.width, c.fill, buf), c.text)
            << c.value << " " << c.width << " '" << c.fill << "'";
    }
}

}  // namespace
