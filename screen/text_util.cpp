/*
 * Edits zero-terminated texts inside the caller's buffer and turns 32-bit numbers into decimal
 * text. Nothing here allocates or keeps state, so the caller must provide the room; only insertion
 * is told the buffer size. number_field pads what number_text produces.
 */
#include "screen/text_util.h"

#include <cstring>

char* text_trim(char* text) {
    size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') --len;
    text[len] = '\0';
    size_t lead = 0;
    while (text[lead] == ' ') ++lead;
    // len still counts the leading blanks: "  ab" has len 4 and lead 2, so 3 bytes move, the zero
    // included.
    if (lead > 0) std::memmove(text, text + lead, len - lead + 1);
    return text;
}

char* text_centre(char* text, int width) {
    int len = int(std::strlen(text));
    int shift = (width - len) / 2;
    if (shift <= 0) return text;
    // The move must come before the fill, which overwrites the old start of the text.
    std::memmove(text + shift, text, size_t(len) + 1);
    std::memset(text, ' ', size_t(shift));
    return text;
}

int text_insert_char(char* text, size_t size, int pos, char ch) {
    size_t len = std::strlen(text);
    // Room is needed for the old text, the new character and the zero.
    if (len + 2 > size) return 0;
    size_t at = pos < 0 ? 0 : size_t(pos);
    if (at > len) at = len;
    std::memmove(text + at + 1, text + at, len - at + 1);
    text[at] = ch;
    return 1;
}

void text_delete_char(char* text, int pos) {
    size_t len = std::strlen(text);
    if (pos < 0 || size_t(pos) >= len) return;
    std::memmove(text + pos, text + pos + 1, len - size_t(pos));
}

bool char_printable(int c) { return c >= 0x20 && c <= 0x7E; }
bool char_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool char_digit(int c) { return c >= '0' && c <= '9'; }

char* number_text(int32_t value, char* out) {
    // Digits from the right of a 64-bit magnitude, so INT32_MIN needs no
    // special case.
    char digits[NUMBER_TEXT_SIZE];
    int n = 0;
    int64_t v = value;
    uint64_t mag = uint64_t(v < 0 ? -v : v);
    // Runs at least once, so 0 gives "0".
    do {
        digits[n++] = char('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    int o = 0;
    if (value < 0) out[o++] = '-';
    while (n > 0) out[o++] = digits[--n];
    out[o] = '\0';
    return out;
}

char* number_field(int32_t value, int width, char fill, char* out) {
    char text[NUMBER_TEXT_SIZE];
    number_text(value, text);
    int len = int(std::strlen(text));
    int pad = width > len ? width - len : 0;
    int o = 0;
    const char* digits = text;
    // The sign goes out before the padding: -5 in width 4 gives "-005".
    if (fill == '0' && value < 0) {
        out[o++] = '-';
        ++digits;
    }
    for (int i = 0; i < pad; ++i) out[o++] = fill;
    std::strcpy(out + o, digits);
    return out;
}
