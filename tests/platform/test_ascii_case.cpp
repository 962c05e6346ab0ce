// ASCII letter case: only the 52 letters change, for every byte, for key
// codes above the bytes, and whatever the host's locale says of the bytes
// above 7Fh.
#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(AsciiCase, OnlyTheLettersChange) {
    // A locale that has capitals for bytes above 7Fh changes nothing here.
    const char* locale = std::setlocale(LC_CTYPE, "C.UTF-8");
    for (int c = 0; c < 256; ++c) {
        const bool small = c >= 'a' && c <= 'z', capital = c >= 'A' && c <= 'Z';
        EXPECT_EQ(ascii_upper(c), small ? c - 32 : c) << c;
        EXPECT_EQ(ascii_lower(c), capital ? c + 32 : c) << c;
        const char ch = static_cast<char>(c);
        EXPECT_EQ(ascii_upper(ch), static_cast<char>(ascii_upper(c))) << c;
        EXPECT_EQ(ascii_lower(ch), static_cast<char>(ascii_lower(c))) << c;
    }
    if (locale) std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(ascii_upper(0x1E61), 0x1E61);  // a key word: scan code and character
    EXPECT_EQ(ascii_upper(-1), -1);
}

TEST(AsciiCase, TextsWholeOrInPlace) {
    EXPECT_EQ(ascii_upper(std::string("block_Validity.c \x82t\xE9")), "BLOCK_VALIDITY.C \x82T\xE9");
    EXPECT_EQ(ascii_lower("LPT1:"), "lpt1:");
    EXPECT_EQ(ascii_upper(""), "");
    char text[] = "main.c\0tail";
    ascii_upper_in_place(text);
    EXPECT_EQ(std::string(text, sizeof text - 1), std::string("MAIN.C\0tail", 11));
    ascii_upper_in_place(text, 2);
    ascii_upper_in_place(text + 7, 2);
    EXPECT_EQ(std::string(text, sizeof text - 1), std::string("MAIN.C\0TAil", 11));
}

}  // namespace
