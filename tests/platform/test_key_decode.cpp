// Terminal byte sequences to BIOS key words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decode.h"

namespace {

// Decodes all of `bytes` as if they had arrived together and then nothing
// more came (so a trailing ESC times out into Esc).
std::vector<uint16_t> decode(const std::string& bytes) {
    std::vector<uint16_t> words;
    size_t at = 0;
    while (at < bytes.size()) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
        uint16_t word = 0;
        int n = key_decode(p, bytes.size() - at, false, &word);
        if (n <= 0) {
            ADD_FAILURE() << "no progress at " << at;
            break;
        }
        if (word) words.push_back(word);
        at += static_cast<size_t>(n);
    }
    return words;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> words;
};

TEST(KeyDecode, SequencesGiveBiosKeyWords) {
    const Case cases[] = {
        // Typed characters carry the scan code of their key (US layout).
        {"letters", "aZ", {0x1E61, 0x2C5A}},
        {"digits and shifted", "1!@0", {0x0231, 0x0221, 0x0340, 0x0B30}},
        {"punctuation", " -=[];'`\\,./", {0x3920, 0x0C2D, 0x0D3D, 0x1A5B, 0x1B5D, 0x273B,
                                         0x2827, 0x2960, 0x2B5C, 0x332C, 0x342E, 0x352F}},
        {"enter tab", "\r\t", {0x1C0D, 0x0F09}},
        {"backspace both forms", std::string("\x7f\x08"), {0x0E08, 0x0E08}},
        {"control letters", "\x01\x0a\x1a", {0x1E01, 0x240A, 0x2C1A}},
        {"ctrl-space", std::string("\0", 1), {0x0300}},
        {"lone esc", "\x1b", {0x011B}},
        {"esc esc", "\x1b\x1b", {0x011B, 0x011B}},
        // Cursor block, normal and application mode, and VT220 editing keys.
        {"arrows csi", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"arrows ss3", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
        {"ctrl cursor block", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
         {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
        {"shift arrow is plain", "\x1b[1;2A", {0x4800}},
        {"rxvt ctrl arrows", "\x1bOd\x1bOc", {0x7300, 0x7400}},
        {"shift-tab", "\x1b[Z", {0x0F00}},
        // Function keys: xterm SS3 and CSI forms, VT220, Linux console.
        {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
        {"f1-f5 vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
         {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
        {"f6-f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
        {"f1-f5 linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
        {"modified f1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P\x1bO2P", {0x5400, 0x5E00, 0x6800, 0x5400}},
        {"modified f10", "\x1b[21;2~\x1b[21;5~\x1b[21;3~", {0x5D00, 0x6700, 0x7100}},
        {"modified f5", "\x1b[15;2~\x1b[15;5~\x1b[15;3~", {0x5800, 0x6200, 0x6C00}},
        {"ctrl beats alt", "\x1b[1;7P", {0x5E00}},
        {"rxvt modified f1", "\x1b[11^\x1b[11$", {0x5E00, 0x5400}},
        {"f11 f12", "\x1b[23~\x1b[24~", {0x8500, 0x8600}},
        // Alt sends ESC before the key.
        {"alt letters", "\x1bx\x1bX\x1b" "a\x1bm", {0x2D00, 0x2D00, 0x1E00, 0x3200}},
        {"alt digits", "\x1b" "1\x1b" "9\x1b" "0\x1b-\x1b=", {0x7800, 0x8000, 0x8100, 0x8200, 0x8300}},
        {"alt-O after timeout", "\x1bO", {0x1800}},
        {"esc then other", "\x1b.", {0x011B, 0x342E}},
        // The Meta prefix: ESC before a key's sequence is Alt with the key.
        {"meta f3 f4", "\x1b\x1bOR\x1b\x1b[14~", {0x6A00, 0x6B00}},
        {"meta arrow", "\x1b\x1b[D", {0x9B00}},
        {"esc esc letter", "\x1b\x1bx", {0x011B, 0x2D00}},
        {"esc before a key without alt form", "\x1b\x1b[Z", {0x011B, 0x0F00}},
        // Terminals that report modified characters: Ctrl+M is not Enter.
        {"ctrl-m reported", "\x1b[27;5;109~\x1b[109;5u\x1b[27;5;77~", {0x320D, 0x320D, 0x320D}},
        {"ctrl-c reported", "\x1b[27;5;99~", {0x2E03}},
        {"alt and plain reported", "\x1b[27;3;115~\x1b[27;2;65~\x1b[97u", {0x1F00, 0x1E41, 0x1E61}},
        {"shift-tab reported", "\x1b[27;2;9~", {0x0F00}},
        {"three numbers otherwise unknown", "\x1b[1;2;3~" "a", {0x1E61}},
        // Non-ASCII input maps back through code page 437, scan code 0.
        {"utf-8 cp437", "\xc3\xa9\xe2\x95\x94", {0x0082, 0x00C9}},
        {"utf-8 outside cp437 dropped", "\xe2\x82\xac" "a", {0x1E61}},
        {"invalid utf-8 dropped", "\xff\xc3" "a", {0x1E61}},
        // Unknown sequences are swallowed whole, not typed as characters.
        {"unknown csi", "\x1b[99~\x1b[?1;2c" "a", {0x1E61}},
        {"unknown ss3", "\x1bOz" "b", {0x3062}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.words) << c.what;
}

// While more bytes may come, the start of a sequence waits for them.
TEST(KeyDecode, IncompleteSequencesWait) {
    const char* prefixes[] = {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO",
                              "\x1bO5", "\x1b[[", "\xc3", "\xe2\x95", "\x1b\x1b",
                              "\x1b\x1b[", "\x1b\x1bO", "\x1b\x1b[1;", "\x1b[27;5;1"};
    for (const char* p : prefixes) {
        uint16_t word = 0xFFFF;
        std::string s = p;
        EXPECT_EQ(key_decode(reinterpret_cast<const uint8_t*>(s.data()), s.size(), true, &word), 0)
            << "prefix of length " << s.size();
        EXPECT_EQ(word, 0xFFFF);
    }
    // A complete sequence followed by more input takes only its own bytes.
    std::string s = "\x1b[1;5Dabc";
    uint16_t word = 0;
    EXPECT_EQ(key_decode(reinterpret_cast<const uint8_t*>(s.data()), s.size(), true, &word), 6);
    EXPECT_EQ(word, 0x7300);
}

// A timed-out sequence gives up its ESC and the rest decodes on its own.
TEST(KeyDecode, TimedOutSequenceFallsBack) {
    EXPECT_EQ(decode("\x1b[1;"), (std::vector<uint16_t>{0x011B, 0x1A5B, 0x0231, 0x273B}));
    EXPECT_EQ(decode("\x1b["), (std::vector<uint16_t>{0x1A00}));
}

}  // namespace
