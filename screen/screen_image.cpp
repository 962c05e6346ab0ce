// Turns a screen image (the bytes of one screen as the screen file stores
// it) into a ScreenRecord with its Field chain. The image is distrusted:
// every offset, chain link and text is checked to lie inside it before it
// is used, so a damaged image gives error 122 and never a read outside it.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "screen/screen_file.h"

namespace {

// Record offsets (layout in screen_record.h).
enum : uint32_t {
    R_FIRST_FIELD = 0x06, R_LIST = 0x0A, R_LEFT = 0x0E, R_TOP = 0x0F, R_RIGHT = 0x10,
    R_BOTTOM = 0x11, R_BORDER = 0x12, R_BOX = 0x13, R_BORDER_SLOT = 0x14, R_MSG_COL = 0x15,
    R_MSG_ROW = 0x16, R_MSG_WIDTH = 0x17, R_FLAGS = 0x18, R_KEY_MASK = 0x1E, R_HELP = 0x20,
    R_COLOURS = 0x22, R_TITLE_COL = 0x2C, R_TITLE_SLOT = 0x2D, R_TITLE = 0x2E,
    R_BACKGROUND = 0x3A
};
// Field offsets.
enum : uint32_t {
    F_NEXT = 0x00, F_FLAGS = 0x04, F_COLUMN = 0x05, F_ROW = 0x06, F_WIDTH = 0x07, F_SLOT = 0x08,
    F_HOTKEY_TAB = 0x09, F_TEXT = 0x0A, F_ID = 0x0E, F_ID2 = 0x10, F_TYPE = 0x12,
    F_PARAM1 = 0x14, F_PARAM2 = 0x15, F_PICTURE = 0x16
};

constexpr int ERR_DAMAGED = SCN_READ_FAILED;
constexpr int ERR_MEMORY = SCN_NO_MEMORY;
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A pointer field's offset: its low word (the segment word is not read).
uint32_t offset_at(const uint8_t* p) { return word_at(p); }

// An offset counted from `base`, with the 16-bit wrap of the stored form.
uint32_t from(uint32_t base, uint32_t offset) { return (base + offset) & 0xFFFF; }

// true when a zero-terminated text starts at `at` and ends inside the image.
bool text_inside(const uint8_t* image, uint32_t size, uint32_t at) {
    return at < size && std::memchr(image + at, 0, size - at) != nullptr;
}

// Bytes of background text from `at` up to and including its end byte,
// following the escapes (a counted literal run may hold zero bytes); 0 when
// the text runs out of the image first.
uint32_t background_bytes(const uint8_t* image, uint32_t size, uint32_t at) {
    uint32_t p = at;
    while (p < size) {
        uint8_t b = image[p++];
        if (b == 0x00) return p - at;
        if (b != 0x1B) continue;
        if (p >= size) return 0;
        uint8_t sel = image[p++];
        if (sel < 0x70 && sel % 4 == 0) {
            if (p >= size) return 0;
            uint32_t count = image[p++];
            p += count;
        }
    }
    return 0;
}

uint32_t field_size(uint8_t flags) {
    return field_is_data(flags) ? DATA_FIELD_SIZE : MENU_ITEM_SIZE;
}

// Walks the field chain, checking that each field lies inside the image and
// that the chain ends. Fills `offsets` in chain order; false when damaged.
bool chain_offsets(const uint8_t* image, uint32_t size, std::vector<uint32_t>* offsets) {
    uint32_t at = offset_at(image + R_FIRST_FIELD);
    if (at == 0) return true;
    std::vector<bool> seen(size, false);
    for (;;) {
        if (at + F_FLAGS >= size || seen[at]) return false; // outside, or a loop
        seen[at] = true;
        if (at + field_size(image[at + F_FLAGS]) > size) return false;
        offsets->push_back(at);
        uint32_t next = offset_at(image + at + F_NEXT);
        if (next == 0) return true;
        at = from(at, next);
    }
}

// Fills one Field from its image bytes; false when one of its texts does
// not lie inside the image.
bool read_field(uint8_t* image, uint32_t size, uint32_t at, Field* f) {
    const uint8_t* p = image + at;
    f->flags = p[F_FLAGS];
    f->column = p[F_COLUMN];
    f->row = p[F_ROW];
    f->width = p[F_WIDTH];
    f->colour_slot = p[F_SLOT];
    f->hot_key_or_tab = p[F_HOTKEY_TAB];
    f->id = word_at(p + F_ID);
    f->id2 = word_at(p + F_ID2);
    bool data = field_is_data(f->flags);
    if (data) {
        f->type_word = word_at(p + F_TYPE);
        f->edit_param1 = p[F_PARAM1];
        f->edit_param2 = p[F_PARAM2];
    }
    uint32_t text_rel = offset_at(p + F_TEXT);
    if (text_rel == 0) return false;
    uint32_t text = from(at, text_rel);
    if (data) {
        // The display buffer: width characters and a terminating zero.
        if (text + f->width + 1u > size) return false;
        image[text + f->width] = 0;
    } else if (!text_inside(image, size, text)) {
        return false;
    }
    f->text = reinterpret_cast<char*>(image + text);
    // A menu item ends before the picture slot.
    uint32_t picture_rel = data ? offset_at(p + F_PICTURE) : 0;
    if (picture_rel != 0 && type_of(f->type_word) != VT_LOOKUP) {
        uint32_t picture = from(at, picture_rel);
        if (!text_inside(image, size, picture)) return false;
        f->picture = reinterpret_cast<const char*>(image + picture);
    }
    return true;
}

bool window_on_screen(const ScreenRecord* s) {
    return s->left <= s->right && s->right < SCREEN_COLUMNS && s->top <= s->bottom &&
           s->bottom < SCREEN_ROWS;
}

// Fills the record's own fields from the image header; false when damaged.
bool read_header(uint8_t* image, uint32_t size, ScreenRecord* s) {
    s->left = image[R_LEFT];
    s->top = image[R_TOP];
    s->right = image[R_RIGHT];
    s->bottom = image[R_BOTTOM];
    s->border_width = image[R_BORDER];
    s->box_style = image[R_BOX];
    s->border_slot = image[R_BORDER_SLOT];
    s->msg_column = image[R_MSG_COL];
    s->msg_row = image[R_MSG_ROW];
    s->msg_width = image[R_MSG_WIDTH];
    s->flags = image[R_FLAGS];
    s->key_mask = word_at(image + R_KEY_MASK);
    s->help_context = word_at(image + R_HELP);
    std::memcpy(s->colours, image + R_COLOURS, sizeof s->colours);
    s->title_offset = image[R_TITLE_COL];
    s->title_slot = image[R_TITLE_SLOT];
    if (!window_on_screen(s)) return false;

    uint32_t title = offset_at(image + R_TITLE);
    if (title != 0) {
        if (!text_inside(image, size, title)) return false;
        s->title = reinterpret_cast<const char*>(image + title);
    }
    uint32_t list = offset_at(image + R_LIST);
    if (list != 0) {
        if (list + LIST_DESCRIPTOR_SIZE > size) return false;
        s->list_descriptor = image + list;
    }
    s->background_length = background_bytes(image, size, R_BACKGROUND);
    if (s->background_length == 0) return false;
    s->background = reinterpret_cast<const char*>(image + R_BACKGROUND);
    return true;
}

} // namespace

int screen_image_parse(const uint8_t* bytes, uint32_t size, int number, ScreenRecord** out) {
    *out = nullptr;
    if (size == 0) return SCN_NO_SUCH_SCREEN;
    if (size <= R_BACKGROUND) return ERR_DAMAGED;
    std::vector<uint32_t> offsets;
    if (!chain_offsets(bytes, size, &offsets)) return ERR_DAMAGED;

    ScreenRecord* s = new (std::nothrow) ScreenRecord;
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size));
    Field* fields = offsets.empty() ? nullptr : new (std::nothrow) Field[offsets.size()];
    if (!s || !image || (!offsets.empty() && !fields)) {
        delete s;
        std::free(image);
        delete[] fields;
        return ERR_MEMORY;
    }
    std::memcpy(image, bytes, size);
    s->image = image;
    s->image_size = size;
    s->field_store = fields;
    s->field_count = static_cast<int>(offsets.size());
    s->number = static_cast<uint16_t>(number);

    bool ok = read_header(image, size, s);
    for (size_t i = 0; ok && i < offsets.size(); ++i) {
        ok = read_field(image, size, offsets[i], &fields[i]);
        if (i + 1 < offsets.size()) fields[i].next = &fields[i + 1];
    }
    if (!ok) {
        s->flags |= SCREEN_FROM_FILE;
        screen_record_free(s);
        return ERR_DAMAGED;
    }
    s->fields = fields;
    s->flags |= SCREEN_FROM_FILE;
    *out = s;
    return 0;
}

void screen_record_free(ScreenRecord* screen) {
    if (!screen || !(screen->flags & SCREEN_FROM_FILE)) return;
    std::free(screen->image);
    delete[] screen->field_store;
    delete screen;
}
