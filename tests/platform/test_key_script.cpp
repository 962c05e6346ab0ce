// Key script parsing: characters, key names, raw words, idle markers, errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_names.h"
#include "platform/key_script.h"

namespace {

// The script as a list of words, an idle marker written as 0xI000 + N.
std::vector<uint32_t> parse(const std::string& text) {
    // The ASCII cases hold one item per key or marker, so the list built below can be compared
    // with the expected words by position.
    std::vector<KeyScriptItem> items;
    std::string err;
    // This check doesn't stop the helper: after a parse error it still returns whatever items were
    // stored, and the caller's comparison then reports its own mismatch.
    EXPECT_TRUE(key_script_parse(text, &items, &err)) << text << ": " << err;
    std::vector<uint32_t> out;
    // An idle marker is lifted above the 16-bit key words so that it can't be mistaken for one:
    // "<idle 3>" becomes 0x10003 and "<idle 0>" becomes 0x10000, while the largest raw word stays
    // 0xFFFF.
    for (const KeyScriptItem& i : items)
        out.push_back(i.idle ? 0x10000u + static_cast<uint32_t>(i.idle_polls) : i.word);
    return out;
}

TEST(KeyScript, ParsesKeys) {
    struct Case {
        std::string text;
        std::vector<uint32_t> words;
    };
    // The high byte of a word is the scan code, the low byte the character. "<C-m>" and "<Enter>"
    // therefore share character 0x0D but differ as 0x320D and 0x1C0D.
    const Case cases[] = {
        {"ab 1", {0x1E61, 0x3062, 0x3920, 0x0231}},
        {"<Enter><Esc><Tab><S-Tab><BS>", {0x1C0D, 0x011B, 0x0F09, 0x0F00, 0x0E08}},
        {"<Del><Ins><Home><End><Up><Down><Left><Right><PgUp><PgDn>",
         {0x5300, 0x5200, 0x4700, 0x4F00, 0x4800, 0x5000, 0x4B00, 0x4D00, 0x4900, 0x5100}},
        {"<C-Left><C-Right><C-Home><C-End><C-PgUp><C-PgDn>",
         {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
        {"<F1><F10><S-F1><S-F10><C-F1><C-F10><A-F1><A-F10>",
         {0x3B00, 0x4400, 0x5400, 0x5D00, 0x5E00, 0x6700, 0x6800, 0x7100}},
        {"<A-a><A-x><A-z><A-X>", {0x1E00, 0x2D00, 0x2C00, 0x2D00}},
        {"<C-m><C-a>", {0x320D, 0x1E01}},
        {"<enter><ESC>", {0x1C0D, 0x011B}},                  // names ignore case
        {"<0x3B00><0x0><0xffff>", {0x3B00, 0x0000, 0xFFFF}},
        {"<<a>", {0x333C, 0x1E61, 0x343E}},                 // "<<" is '<'; '>' itself
        {"x<idle 3>y<idle 0>", {0x2D78, 0x10003, 0x1579, 0x10000}},
        {"a\nb\r\n", {0x1E61, 0x3062}},                     // line breaks ignored
        {"\xc3\xa9", {0x0082}},                             // cp437 e-acute, scan 0
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.words) << c.text;
}

TEST(KeyScript, RejectsBadScriptsWithPlace) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Offsets are byte positions from zero and point at the '<' that opens the bad name, so
    // "ab<Enterr>" reports 2. A second '<' before the closing '>' makes the first name
    // unterminated, and the message then quotes the text from that first '<' on.
    const Case cases[] = {
        {"ab<Enterr>", "unknown key <Enterr> at offset 2"},
        {"<F11x>", "unknown key <F11x> at offset 0"},
        {"<>", "unknown key <> at offset 0"},
        {"<idle>", "unknown key <idle> at offset 0"},
        {"<idle -1>", "unknown key <idle -1> at offset 0"},
        {"<idle 12a>", "unknown key <idle 12a> at offset 0"},
        {"<0x12345>", "unknown key <0x12345> at offset 0"},
        {"<0xG0>", "unknown key <0xG0> at offset 0"},
        {"abc<Enter", "unterminated key name \"<Enter\" at offset 3"},
        {"<Enter<Esc>", "unterminated key name \"<Enter<Esc>\" at offset 0"},
        {"\xe2\x82\xac", "character outside code page 437 at offset 0"},
        {"a\xff", "character outside code page 437 at offset 1"},
    };
    for (const Case& c : cases) {
        std::vector<KeyScriptItem> items;
        std::string err;
        EXPECT_FALSE(key_script_parse(c.text, &items, &err)) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
    }
}

// Every name the script knows reads back as the same name, so the demo's
// echo and the script agree.
TEST(KeyScript, NamesRoundTrip) {
    // These must be in the exact spelling that key_name gives back. The script ignores the case of
    // names, and <A-X> and <A-x> give the same word 0x2D00, so only one spelling of each can
    // survive the trip.
    const char* names[] = {"Enter", "Esc", "S-Tab", "F1", "A-F10", "C-Left", "A-x", "C-PgUp"};
    for (const char* n : names) {
        uint16_t word = 0;
        // The lookup takes the name without its angle brackets, and its length separately. A
        // failed lookup ends the test here, before key_name is asked about a word that was not
        // found.
        ASSERT_TRUE(key_word_for_name(n, std::string(n).size(), &word)) << n;
        char buf[8];
        EXPECT_STREQ(key_name(word, buf), n);
    }
    char buf[8];
    // A typed character is shown in single quotes. The same character with scan code 0 matches no
    // key and gives "?".
    EXPECT_STREQ(key_name(0x1E61, buf), "'a'");
    EXPECT_STREQ(key_name(0x0061, buf), "?");
}

}  // namespace
