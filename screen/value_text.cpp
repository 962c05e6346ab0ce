// Texts (types 5, 6, 10, 12), the yes/no bit (type 7) and the menu choice
// (type 11).
#include <cctype>
#include <cstring>

#include "platform/ascii_case.h"
#include "screen/value.h"
#include "screen/value_internal.h"
#include "screen/window.h"

namespace {

// Length of a stored text of at most `width` bytes (zero-padded).
int stored_length(const void* value, int width) {
    const char* s = static_cast<const char*>(value);
    int n = 0;
    while (n < width && s[n] != '\0') ++n;
    return n;
}

// Stores n characters of src into a text area of `width` bytes: trailing
// blanks removed, the rest filled with zero bytes.
void store_text(void* value, const char* src, int n, int width) {
    if (n > width) n = width;
    while (n > 0 && src[n - 1] == ' ') --n;
    char* out = static_cast<char*>(value);
    std::memmove(out, src, static_cast<size_t>(n));
    std::memset(out + n, 0, static_cast<size_t>(width - n));
}

uint16_t rotate_left(uint16_t key) { return static_cast<uint16_t>((key << 1) | (key >> 15)); }

} // namespace

bool picture_placeholder(char c) {
    switch (ascii_lower(c)) {
    case 'x': case 'a': case 'n': case 'c': return true;
    default: return false;
    }
}

void picture_layout(char* dst, const char* src, int src_len, const char* picture,
                    int width, bool pad) {
    int out = 0;
    int pi = 0;
    for (int i = 0; i < src_len && out < width; ++i) {
        while (picture[pi] && !picture_placeholder(picture[pi]) && out < width)
            dst[out++] = picture[pi++];
        if (out >= width) break;
        dst[out++] = src[i];
        if (picture[pi]) ++pi;
    }
    if (pad) {
        for (; picture[pi] && out < width; ++pi)
            dst[out++] = picture_placeholder(picture[pi]) ? ' ' : picture[pi];
    }
    dst[out] = '\0';
}

// ---- type 5 and 12: text --------------------------------------------------

int text_format(char* dst, const void* value, int arg, int width) {
    int n = stored_length(value, width);
    std::memcpy(dst, value, static_cast<size_t>(n));
    if (arg & TEXT_PAD_BLANKS) {
        std::memset(dst + n, ' ', static_cast<size_t>(width - n));
        n = width;
    }
    dst[n] = '\0';
    return 0;
}

int text_parse(const char* text, void* value, int arg, int width) {
    if (arg & TEXT_DROP_LEADING)
        while (*text == ' ') ++text;
    store_text(value, text, static_cast<int>(strnlen(text, static_cast<size_t>(width))), width);
    return 1;
}

// ---- type 6: text under a picture -------------------------------------------

int picture_format(char* dst, const void* value, int arg, int width, const char* picture) {
    if (!picture) return text_format(dst, value, 0, width);
    // 08h and 10h lay out the rest of the picture after the value.
    picture_layout(dst, static_cast<const char*>(value), stored_length(value, width), picture,
                   width, (arg & 0x18) != 0);
    return 0;
}

int picture_parse(const char* text, void* value, int width, const char* picture) {
    if (!picture) return text_parse(text, value, 0, width);
    char kept[256];
    int n = 0;
    for (int i = 0; text[i] && picture[i] && n < width && n < static_cast<int>(sizeof kept); ++i)
        if (picture_placeholder(picture[i])) kept[n++] = text[i];
    store_text(value, kept, n, width);
    return 1;
}

// ---- type 7: one bit of a word -------------------------------------------------

int bit_format(char* dst, const void* value, int arg, int width) {
    if (width < 1) return 0;
    uint16_t word;
    std::memcpy(&word, value, 2);
    bool set = (word >> (arg & BIT_NUMBER_MASK)) & 1;
    if (set) dst[0] = (arg & BIT_SET_STAR) ? '*' : format_chars.yes;
    else dst[0] = (arg & BIT_CLEAR_BLANK) ? ' ' : format_chars.no;
    dst[1] = '\0';
    return 0;
}

int bit_parse(const char* text, void* value, int arg) {
    uint16_t word;
    std::memcpy(&word, value, 2);
    uint16_t mask = static_cast<uint16_t>(1u << (arg & BIT_NUMBER_MASK));
    if (text[0] == format_chars.yes || text[0] == '*') word |= mask;
    else word = static_cast<uint16_t>(word & ~mask);
    std::memcpy(value, &word, 2);
    return 1;
}

// ---- type 10: scrambled text ---------------------------------------------------
// Each stored byte is the plain byte plus the stored byte before it (the
// start value for the first) plus the low byte of a rolling key, which
// turns left by one bit after every byte. A value of all zero bytes is an
// empty text and is stored as it is.

int scrambled_format(char* dst, const void* value, int arg, int width) {
    const uint8_t* stored = static_cast<const uint8_t*>(value);
    int n = 0;
    bool empty = true;
    for (int i = 0; i < width; ++i) empty = empty && stored[i] == 0;
    if ((arg & SCRAMBLE_SHOW) && !empty) {
        uint8_t prev = value_scramble_key.start;
        uint16_t key = value_scramble_key.first_key;
        for (int i = 0; i < width; ++i) {
            char c = static_cast<char>(stored[i] - prev - (key & 0xFF));
            prev = stored[i];
            key = rotate_left(key);
            if (c == '\0') break;
            dst[n++] = c;
        }
    }
    dst[n] = '\0';
    return 0;
}

int scrambled_parse(const char* text, void* value, int width) {
    uint8_t* out = static_cast<uint8_t*>(value);
    int n = static_cast<int>(strnlen(text, static_cast<size_t>(width)));
    std::memcpy(out, text, static_cast<size_t>(n));
    std::memset(out + n, 0, static_cast<size_t>(width - n));
    if (width < 1 || out[0] == 0) return 1;
    uint8_t prev = value_scramble_key.start;
    uint16_t key = value_scramble_key.first_key;
    for (int i = 0; i < width; ++i) {
        out[i] = static_cast<uint8_t>(out[i] + prev + (key & 0xFF));
        prev = out[i];
        key = rotate_left(key);
    }
    return 1;
}

// ---- type 11: menu choice --------------------------------------------------------

namespace {

// The shown part of an item's text: from the position in its second id.
const char* item_shown_text(const Field* item) {
    if (!item->text) return "";
    size_t len = std::strlen(item->text);
    return item->id2 < len ? item->text + item->id2 : item->text + len;
}

} // namespace

int menu_choice_format(char* dst, const void* value, int arg, int width) {
    dst[0] = '\0';
    ScreenRecord* menu = screen_get(arg);
    if (!menu) return 0;
    uint8_t id = *static_cast<const uint8_t*>(value);
    for (const Field* f = menu->fields; f; f = f->next) {
        if (!field_is_menu_item(f->flags) || f->id != id) continue;
        const char* shown = item_shown_text(f);
        int n = static_cast<int>(strnlen(shown, static_cast<size_t>(width)));
        std::memcpy(dst, shown, static_cast<size_t>(n));
        dst[n] = '\0';
        break;
    }
    return 0;
}

// The choice is normally made with the menu; a text naming an item's shown
// text (trailing blanks ignored) selects that item.
int menu_choice_parse(const char* text, void* value, int arg) {
    ScreenRecord* menu = screen_get(arg);
    if (!menu) return 0;
    size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') --len;
    for (const Field* f = menu->fields; f; f = f->next) {
        if (field_group(f->flags) != 1) continue;
        const char* shown = item_shown_text(f);
        size_t shown_len = std::strlen(shown);
        while (shown_len > 0 && shown[shown_len - 1] == ' ') --shown_len;
        if (shown_len == len && std::memcmp(shown, text, len) == 0) {
            *static_cast<uint8_t*>(value) = static_cast<uint8_t>(f->id);
            return 1;
        }
    }
    return 0;
}
