// The US keyboard layout as the BIOS reports it, and the table of key names.
#include "platform/key_names.h"

#include "platform/ascii_case.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Scan codes of the printable characters 20h..7Eh; shifted characters share
// the code of their key.
const uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// The name keeps the spelling shown to the user; lookups through same_name ignore its case.
struct KeyName {
    std::string name;
    uint16_t word;
};

// F1 to F10 count up from f1_scan, F11 and F12 from f11_scan, since the BIOS codes of the two
// groups are not adjacent. With 54h and 87h, F10 gives 54h + 9 = 5Dh, so the word 5D00h, and F12
// gives 88h, so 8800h. The character byte stays 0.
void add_fkeys(std::vector<KeyName>* t, const char* prefix, uint8_t f1_scan,
               uint8_t f11_scan) {
    for (int n = 1; n <= 12; ++n) {
        int scan = n <= 10 ? f1_scan + n - 1 : f11_scan + n - 11;
        t->push_back({std::string(prefix) + "F" + std::to_string(n),
                      static_cast<uint16_t>(scan << 8)});
    }
}

// Built once. The first entry of a word is its display name.
const std::vector<KeyName>& names() {
    // The table is built on the first call and never changed afterwards, so pointers into its
    // strings stay valid until the program ends. key_name relies on this when it returns one.
    static const std::vector<KeyName> table = [] {
        std::vector<KeyName> t = {
            {"Enter", 0x1C0D}, {"Esc", 0x011B},     {"Tab", 0x0F09},
            {"S-Tab", 0x0F00}, {"BS", 0x0E08},      {"Del", 0x5300},
            {"Ins", 0x5200},   {"Home", 0x4700},    {"End", 0x4F00},
            {"Up", 0x4800},    {"Down", 0x5000},    {"Left", 0x4B00},
            {"Right", 0x4D00}, {"PgUp", 0x4900},    {"PgDn", 0x5100},
            {"C-Left", 0x7300}, {"C-Right", 0x7400}, {"C-Home", 0x7700},
            {"C-End", 0x7500}, {"C-PgUp", 0x8400},  {"C-PgDn", 0x7600},
            {"C-PrtSc", 0x7200},
        };
        // F11/F12 of the enhanced keyboard: 85h/86h plain, then the shift,
        // ctrl and alt pairs 87h/88h, 89h/8Ah, 8Bh/8Ch.
        add_fkeys(&t, "", 0x3B, 0x85);
        add_fkeys(&t, "S-", 0x54, 0x87);
        add_fkeys(&t, "C-", 0x5E, 0x89);
        add_fkeys(&t, "A-", 0x68, 0x8B);
        for (char c = 'a'; c <= 'z'; ++c)
            t.push_back({std::string("A-") + c, key_word_alt(static_cast<uint8_t>(c))});
        for (char c = '0'; c <= '9'; ++c)
            t.push_back({std::string("A-") + c, key_word_alt(static_cast<uint8_t>(c))});
        // The lower five bits of a letter are its control code: for 'a' that is 61h & 1Fh = 01h,
        // which with scan code 1Eh makes 1E01h.
        for (char c = 'a'; c <= 'z'; ++c)
            t.push_back({std::string("C-") + c,
                         static_cast<uint16_t>((kScan[c - 0x20] << 8) | (c & 0x1F))});
        return t;
    }();
    return table;
}

bool same_name(const std::string& a, const char* b, size_t len) {
    if (a.size() != len) return false;
    for (size_t i = 0; i < len; ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace

uint16_t key_word_for_char(uint8_t ch) {
    // Both cases of a letter share the scan code and differ in the low byte: 'A' gives 1E41h, 'a'
    // gives 1E61h.
    if (ch >= 0x20 && ch < 0x7F) return static_cast<uint16_t>((kScan[ch - 0x20] << 8) | ch);
    // These control bytes must be caught before the letter formula below. 1Fh, for one, would
    // index kScan[95] there, one past its end, and 08h, 09h and 0Dh would come out as Ctrl-H,
    // Ctrl-I and Ctrl-M instead of their own keys.
    switch (ch) {
    case 0x00: return 0x0300;                       // Ctrl-@ on the 2 key
    case 0x08: case 0x7F: return 0x0E08;
    case 0x09: return 0x0F09;
    case 0x0D: return 0x1C0D;
    case 0x1B: return 0x011B;
    case 0x1C: return 0x2B1C;                       // Ctrl-backslash
    case 0x1D: return 0x1B1D;                       // Ctrl-]
    case 0x1E: return 0x071E;                       // Ctrl-^
    case 0x1F: return 0x0C1F;                       // Ctrl-_
    default: break;
    }
    // Only 01h to 1Ah can still be below 20h here, and they map to the letters a to z: 03h becomes
    // 'c' with scan code 2Eh, giving 2E03h.
    if (ch < 0x20) return static_cast<uint16_t>((kScan['a' + ch - 1 - 0x20] << 8) | ch);
    return ch;                                      // 80h..FFh: scan code 0
}

uint16_t key_word_alt(uint8_t ch) {
    ch = static_cast<uint8_t>(ascii_lower(ch));
    if (ch >= 'a' && ch <= 'z') return static_cast<uint16_t>(kScan[ch - 0x20] << 8);
    if (ch >= '1' && ch <= '9') return static_cast<uint16_t>((0x78 + ch - '1') << 8);
    if (ch == '0') return 0x8100;
    if (ch == '-') return 0x8200;
    if (ch == '=') return 0x8300;
    return 0;
}

// Searches the table in order and leaves *word untouched when nothing matches.
bool key_word_for_name(const char* name, size_t len, uint16_t* word) {
    for (const KeyName& k : names()) {
        if (same_name(k.name, name, len)) {
            *word = k.word;
            return true;
        }
    }
    return false;
}

const char* key_name(uint16_t word, char* buf) {
    for (const KeyName& k : names())
        if (k.word == word) return k.name.c_str();
    uint8_t ch = word & 0xFF;
    // The whole word must match, not just its character: 1E61h shows as 'a' in quotes, while 0061h
    // has the wrong scan code and ends as "?".
    if (ch >= 0x20 && ch < 0x7F && key_word_for_char(ch) == word) {
        buf[0] = '\'';
        buf[1] = static_cast<char>(ch);
        buf[2] = '\'';
        buf[3] = 0;
        return buf;
    }
    return "?";
}
