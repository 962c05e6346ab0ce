// Terminal key decoding. Escape sequences are parsed into (introducer,
// number, final byte, modifier) and looked up in one table; everything else
// is a single byte (or a UTF-8 character) typed on the US keyboard.
#include "platform/key_decode.h"

#include "platform/cp437.h"
#include "platform/key_names.h"

namespace {

// Introducers: CSI "ESC [", SS3 "ESC O", and the Linux console's "ESC [ [".
enum : uint8_t { kCsi = '[', kSs3 = 'O', kLinux = 'L' };

// One key of the cursor block or function row. `number` is the parameter
// before '~' (or 1 for the letter forms, which may carry "1;m"). The words
// are chosen by the modifier: Ctrl first, then Alt, then Shift.
struct KeySeq {
    uint8_t intro;
    uint8_t number;
    uint8_t final;
    uint16_t plain, shift, ctrl, alt;
};

// Shift on the cursor block reports the plain key, as the BIOS does with
// Num Lock off; Ctrl and Alt forms above 84h come from the enhanced keyboard.
#define UP     0x4800, 0x4800, 0x8D00, 0x9800
#define DOWN   0x5000, 0x5000, 0x9100, 0xA000
#define RIGHT  0x4D00, 0x4D00, 0x7400, 0x9D00
#define LEFT   0x4B00, 0x4B00, 0x7300, 0x9B00
#define HOME   0x4700, 0x4700, 0x7700, 0x9700
#define END    0x4F00, 0x4F00, 0x7500, 0x9F00
#define INS    0x5200, 0x5200, 0x9200, 0xA200
#define DEL    0x5300, 0x5300, 0x9300, 0xA300
#define PGUP   0x4900, 0x4900, 0x8400, 0x9900
#define PGDN   0x5100, 0x5100, 0x7600, 0xA100
#define FKEY(n) (0x3A + (n)) << 8, (0x53 + (n)) << 8, (0x5D + (n)) << 8, (0x67 + (n)) << 8
#define F11    0x8500, 0x8700, 0x8900, 0x8B00
#define F12    0x8600, 0x8800, 0x8A00, 0x8C00
#define STAB   0x0F00, 0x0F00, 0x0F00, 0x0F00
#define ENTER  0x1C0D, 0x1C0D, 0x1C0D, 0x1C0D

const KeySeq kSeqs[] = {
    // xterm and VT220 cursor keys, normal and application mode.
    {kCsi, 1, 'A', UP},    {kCsi, 1, 'B', DOWN},  {kCsi, 1, 'C', RIGHT},
    {kCsi, 1, 'D', LEFT},  {kCsi, 1, 'H', HOME},  {kCsi, 1, 'F', END},
    {kSs3, 1, 'A', UP},    {kSs3, 1, 'B', DOWN},  {kSs3, 1, 'C', RIGHT},
    {kSs3, 1, 'D', LEFT},  {kSs3, 1, 'H', HOME},  {kSs3, 1, 'F', END},
    {kSs3, 1, 'M', ENTER},                        // keypad Enter
    {kCsi, 1, 'Z', STAB},
    // F1..F4: SS3 P..S, with modifiers "CSI 1;m P" or "SS3 m P".
    {kSs3, 1, 'P', FKEY(1)}, {kSs3, 1, 'Q', FKEY(2)},
    {kSs3, 1, 'R', FKEY(3)}, {kSs3, 1, 'S', FKEY(4)},
    {kCsi, 1, 'P', FKEY(1)}, {kCsi, 1, 'Q', FKEY(2)},
    {kCsi, 1, 'R', FKEY(3)}, {kCsi, 1, 'S', FKEY(4)},
    // rxvt: shifted arrows "CSI a".., ctrl arrows "SS3 a"..
    {kCsi, 1, 'a', 0x4800, 0x4800, 0x4800, 0x4800},
    {kCsi, 1, 'b', 0x5000, 0x5000, 0x5000, 0x5000},
    {kCsi, 1, 'c', 0x4D00, 0x4D00, 0x4D00, 0x4D00},
    {kCsi, 1, 'd', 0x4B00, 0x4B00, 0x4B00, 0x4B00},
    {kSs3, 1, 'a', 0x8D00, 0x8D00, 0x8D00, 0x8D00},
    {kSs3, 1, 'b', 0x9100, 0x9100, 0x9100, 0x9100},
    {kSs3, 1, 'c', 0x7400, 0x7400, 0x7400, 0x7400},
    {kSs3, 1, 'd', 0x7300, 0x7300, 0x7300, 0x7300},
    // VT220 editing keys and function keys "CSI n ~".
    {kCsi, 1, '~', HOME},  {kCsi, 2, '~', INS},   {kCsi, 3, '~', DEL},
    {kCsi, 4, '~', END},   {kCsi, 5, '~', PGUP},  {kCsi, 6, '~', PGDN},
    {kCsi, 7, '~', HOME},  {kCsi, 8, '~', END},
    {kCsi, 11, '~', FKEY(1)}, {kCsi, 12, '~', FKEY(2)}, {kCsi, 13, '~', FKEY(3)},
    {kCsi, 14, '~', FKEY(4)}, {kCsi, 15, '~', FKEY(5)}, {kCsi, 17, '~', FKEY(6)},
    {kCsi, 18, '~', FKEY(7)}, {kCsi, 19, '~', FKEY(8)}, {kCsi, 20, '~', FKEY(9)},
    {kCsi, 21, '~', FKEY(10)}, {kCsi, 23, '~', F11},    {kCsi, 24, '~', F12},
    // Linux console F1..F5.
    {kLinux, 1, 'A', FKEY(1)}, {kLinux, 1, 'B', FKEY(2)}, {kLinux, 1, 'C', FKEY(3)},
    {kLinux, 1, 'D', FKEY(4)}, {kLinux, 1, 'E', FKEY(5)},
};

#undef UP
#undef DOWN
#undef RIGHT
#undef LEFT
#undef HOME
#undef END
#undef INS
#undef DEL
#undef PGUP
#undef PGDN
#undef FKEY
#undef F11
#undef F12
#undef STAB
#undef ENTER

// Modifier parameter m of "CSI n;m X": m - 1 holds Shift 1, Alt 2, Ctrl 4,
// Meta 8 (taken as Alt).
uint16_t lookup(uint8_t intro, int number, uint8_t final, int modifier) {
    for (const KeySeq& s : kSeqs) {
        if (s.intro != intro || s.number != number || s.final != final) continue;
        int bits = modifier > 1 ? modifier - 1 : 0;
        if (bits & 4) return s.ctrl;
        if (bits & 10) return s.alt;
        if (bits & 1) return s.shift;
        return s.plain;
    }
    return 0;
}

// The Alt form of a key of the table, 0 when it has none: the key that an
// ESC before its sequence (the Meta prefix) modifies.
uint16_t alt_of(uint16_t plain) {
    for (const KeySeq& s : kSeqs)
        if (s.plain == plain && s.alt != plain) return s.alt;
    return 0;
}

// A character reported with its modifiers by a terminal that tells them
// apart ("CSI 27 ; m ; c ~" of xterm's modifyOtherKeys, "CSI c ; m u"):
// Ctrl with a letter is the control character with the letter's scan code
// (Ctrl+M 320Dh, which Enter is not), Alt the Alt key word, Shift+Tab its
// own word; other characters are typed as themselves.
uint16_t modified_char(int c, int modifier) {
    int bits = modifier > 1 ? modifier - 1 : 0;
    if (c <= 0 || c > 0x7E) return 0;
    uint8_t ch = static_cast<uint8_t>(c);
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if ((bits & 4) && letter)
        return static_cast<uint16_t>((key_word_for_char(ch) & 0xFF00) | (ch & 0x1F));
    if ((bits & 10) && ch >= 0x20) {
        uint16_t alt = key_word_alt(ch);
        if (alt) return alt;
    }
    if ((bits & 1) && ch == '\t') return 0x0F00;
    return key_word_for_char(ch);
}

// rxvt marks modified "CSI n ~" keys with another final byte.
void rxvt_final(uint8_t* final, int* modifier) {
    if (*final == '$') { *final = '~'; *modifier = 2; }
    else if (*final == '^') { *final = '~'; *modifier = 5; }
    else if (*final == '@') { *final = '~'; *modifier = 6; }
}

// Parses "ESC [ params final" from in[0]. Returns the length, 0 when
// incomplete. Parameters: up to three numbers separated by ';' (three only
// in the modified-character form "27 ; m ; c ~").
int decode_csi(const uint8_t* in, size_t len, uint16_t* word) {
    int params[3] = {-1, -1, -1};
    int count = 0;
    bool odd = false;                    // private markers, intermediates, >3 params
    size_t i = 2;
    for (; i < len; ++i) {
        uint8_t b = in[i];
        if (b >= '0' && b <= '9') {
            if (count == 0) count = 1;
            if (count <= 3) {
                int& p = params[count - 1];
                p = p < 0 ? b - '0' : (p > 999 ? p : p * 10 + (b - '0'));
            }
        } else if (b == ';') {
            count = count == 0 ? 2 : count + 1;
        } else if (b == '$' && count > 0) {
            break;                       // rxvt's final byte of shifted keys
        } else if (b >= 0x20 && b <= 0x3F) {
            odd = true;
        } else {
            break;
        }
    }
    if (i >= len) return 0;
    uint8_t final = in[i];
    int used = static_cast<int>(i + 1);
    bool in_range = (final >= 0x40 && final <= 0x7E) || final == '$';
    bool modified_form = count == 3 && params[0] == 27 && final == '~';
    if (!in_range || odd || count > 3 || (count == 3 && !modified_form)) {
        // Not a key. A byte that cannot end a sequence (a control byte) ends
        // it anyway and is left for the next decode.
        *word = 0;
        return in_range ? used : static_cast<int>(i);
    }
    int number = params[0] < 0 ? 1 : params[0];
    int modifier = params[1] < 0 ? 1 : params[1];
    if (modified_form) {
        *word = modified_char(params[2], modifier);
        return used;
    }
    if (final == 'u') {
        *word = modified_char(number, modifier);
        return used;
    }
    rxvt_final(&final, &modifier);
    *word = lookup(kCsi, number, final, modifier);
    return used;
}

// "ESC O [m] final": SS3 with an optional modifier digit.
int decode_ss3(const uint8_t* in, size_t len, uint16_t* word) {
    size_t i = 2;
    int modifier = 1;
    if (i < len && in[i] >= '0' && in[i] <= '9') modifier = in[i++] - '0';
    if (i >= len) return 0;
    *word = lookup(kSs3, 1, in[i], modifier);
    return static_cast<int>(i + 1);
}

int decode_escape(const uint8_t* in, size_t len, bool more, uint16_t* word);

// "ESC ESC [ ..." and "ESC ESC O ...": a key of the cursor block or the
// function row with the Meta prefix (Alt held on terminals that send ESC
// before a key's sequence). Anything else after the first ESC is Esc.
int decode_meta_prefixed(const uint8_t* in, size_t len, bool more, uint16_t* word) {
    if (len == 2 && more) return 0;
    if (len < 3 || (in[2] != '[' && in[2] != 'O')) {
        *word = 0x011B;
        return 1;
    }
    uint16_t key = 0;
    int n = decode_escape(in + 1, len - 1, more, &key);
    if (n == 0) return 0;
    uint16_t alt = alt_of(key);
    if (n < 2 || (key != 0 && alt == 0)) {
        // A timed-out or plain key after the ESC: the Esc key first.
        *word = 0x011B;
        return 1;
    }
    *word = alt;
    return n + 1;
}

int decode_escape(const uint8_t* in, size_t len, bool more, uint16_t* word) {
    if (len == 1) {
        if (more) return 0;
        *word = 0x011B;
        return 1;
    }
    uint8_t second = in[1];
    int used = 0;
    if (second == 0x1B) return decode_meta_prefixed(in, len, more, word);
    if (second == '[' && len >= 3 && in[2] == '[') {
        if (len == 3) {
            used = 0;
        } else {
            *word = lookup(kLinux, 1, in[3], 1);
            used = 4;
        }
    } else if (second == '[') {
        used = decode_csi(in, len, word);
    } else if (second == 'O') {
        used = decode_ss3(in, len, word);
    } else {
        // Alt held: the terminal sends ESC before the character.
        uint16_t alt = key_word_alt(second);
        if (alt) {
            *word = alt;
            return 2;
        }
        *word = 0x011B;                 // Esc, then the byte on its own
        return 1;
    }
    if (used > 0) return used;
    if (more) return 0;
    // Timed out inside a sequence: ESC [ and ESC O were Alt with the key.
    if (len == 2) {
        *word = second == 'O' ? key_word_alt('O') : 0x1A00;  // Alt-[ is 1A00h
        return 2;
    }
    *word = 0x011B;
    return 1;
}

int decode_utf8(const uint8_t* in, size_t len, bool more, uint16_t* word) {
    char32_t cp = 0;
    int n = utf8_decode(in, len, &cp);
    if (n == 0) {
        if (more) return 0;
        n = -1;
    }
    if (n < 0) {
        *word = 0;
        return 1;
    }
    int ch = cp437_from_unicode(cp);
    *word = ch < 0 ? 0 : key_word_for_char(static_cast<uint8_t>(ch));
    return n;
}

}  // namespace

int key_decode(const uint8_t* in, size_t len, bool more_may_come, uint16_t* word) {
    uint8_t b = in[0];
    if (b == 0x1B) return decode_escape(in, len, more_may_come, word);
    if (b >= 0x80) return decode_utf8(in, len, more_may_come, word);
    *word = key_word_for_char(b);
    return 1;
}
