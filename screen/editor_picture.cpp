// The picture editor (texts under a picture and dates): the cursor stands
// only on placeholder positions, each typed character must belong to its
// placeholder's class and is case-mapped by it, and the literals stay put.
#include <cstring>

#include "platform/ascii_case.h"
#include "screen/display.h"
#include "screen/editor.h"
#include "screen/field_edit.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/text_util.h"
#include "screen/value.h"

namespace {

const char kPlaceholders[] = "cCaAxXn";

// Pictures of the date formats that can be typed (0..3).
const char* const kDatePictures[4] = {"nn/nn/nnnn", "nn-Aaa", "Aaa-nnnn", "nn-Aaa-nnnn"};

bool is_placeholder(char p) { return p && std::strchr(kPlaceholders, p) != nullptr; }

// The typed character as its placeholder stores it, or 0 when refused.
int placeholder_char(char p, int ch) {
    if (!char_printable(ch)) return 0;
    switch (p) {
        case 'c': return ch;
        case 'C': return ascii_upper(ch);
        case 'a': return char_letter(ch) ? ch : 0;
        case 'A': return char_letter(ch) ? ascii_upper(ch) : 0;
        case 'x': return char_letter(ch) || char_digit(ch) ? ch : 0;
        case 'X': return char_letter(ch) || char_digit(ch) ? ascii_upper(ch) : 0;
        case 'n': return char_digit(ch) ? ch : 0;
        default: return 0;
    }
}

struct Layout {
    char pic[256] = {};
    int len = 0;  // picture positions inside the field
};

bool layout_of(const EditState* st, Layout* out) {
    const char* pic = st->picture;
    if (st->value_type == VT_DATE) {
        int format = type_arg(st->type_word) & DATE_FORMAT_MASK;
        pic = format < 4 ? kDatePictures[format] : nullptr;
    }
    if (!pic || !*pic) return false;
    int n = static_cast<int>(std::strlen(pic));
    if (n > st->width) n = st->width;
    std::memcpy(out->pic, pic, n);
    out->pic[n] = 0;
    out->len = n;
    return true;
}

// Lays the display text over the picture: literals at their places,
// placeholders keep what the text has there (blank beyond it).
void spread(EditState* st, const Layout& lay) {
    char* t = st->text;
    int tlen = static_cast<int>(std::strlen(t));
    for (int i = 0; i < lay.len; i++) {
        if (!is_placeholder(lay.pic[i])) t[i] = lay.pic[i];
        else if (i >= tlen || t[i] == 0) t[i] = ' ';
    }
    t[lay.len] = 0;
}

int next_slot(const Layout& lay, int pos) {
    for (int i = pos + 1; i < lay.len; i++)
        if (is_placeholder(lay.pic[i])) return i;
    return -1;
}

int prev_slot(const Layout& lay, int pos) {
    for (int i = pos - 1; i >= 0; i--)
        if (is_placeholder(lay.pic[i])) return i;
    return -1;
}

int first_slot(const Layout& lay) { return next_slot(lay, -1); }
int last_slot(const Layout& lay) { return prev_slot(lay, lay.len); }

void clear_slots(EditState* st, const Layout& lay) {
    for (int i = 0; i < lay.len; i++)
        if (is_placeholder(lay.pic[i])) st->text[i] = ' ';
}

// Shifts the placeholder characters from `pos` on by one slot: right
// (insert, the last one falls off) or left (delete, a blank comes in).
void shift_slots(EditState* st, const Layout& lay, int pos, bool right) {
    char* t = st->text;
    if (right) {
        int i = last_slot(lay);
        for (int p = prev_slot(lay, i); i > pos && p >= pos; i = p, p = prev_slot(lay, p)) t[i] = t[p];
    } else {
        int i = pos;
        for (int n = next_slot(lay, i); n >= 0; i = n, n = next_slot(lay, n)) t[i] = t[n];
        t[i] = ' ';
    }
}

void type_char(EditState* st, const Layout& lay, int key) {
    int pos = st->cursor;
    int ch = placeholder_char(lay.pic[pos], key);
    if (!ch) {
        error_beep();
        return;
    }
    if (st->first_key == 1) clear_slots(st, lay);
    st->first_key = 0;
    if (st->insert) {
        if (st->text[last_slot(lay)] != ' ' && pos != last_slot(lay)) {
            error_beep();
            return;
        }
        shift_slots(st, lay, pos, true);
    }
    st->text[pos] = static_cast<char>(ch);
    int n = next_slot(lay, pos);
    if (n >= 0) st->cursor = static_cast<uint16_t>(n);
}

int move_key(EditState* st, const Layout& lay, int key) {
    int pos = st->cursor;
    int to = pos;
    switch (key) {
        case KEY_HOME: to = first_slot(lay); break;
        case KEY_END: to = last_slot(lay); break;
        case KEY_LEFT: to = prev_slot(lay, pos); break;
        case KEY_RIGHT: to = next_slot(lay, pos); break;
        case KEY_BKSP:
            to = prev_slot(lay, pos);
            if (to < 0) {
                error_beep();
                to = pos;
            } else if (st->insert) {
                shift_slots(st, lay, to, false);
            } else {
                st->text[to] = ' ';
            }
            break;
        case KEY_DEL:
            if (st->insert) shift_slots(st, lay, pos, false);
            else st->text[pos] = ' ';
            break;
        default: return 0;
    }
    st->first_key = 0;
    if (to >= 0) st->cursor = static_cast<uint16_t>(to);
    return 1;
}

}  // namespace

int editor_picture(EditState* st, int mode) {
    Layout lay;
    if (!st->text || !layout_of(st, &lay)) return editor_text(st, mode);
    st->result = 0;
    spread(st, lay);
    int first = first_slot(lay);
    if (first < 0) return 1;  // nothing to type
    st->cursor = static_cast<uint16_t>(first);
    st->start = st->cursor;
    for (;;) {
        st->length = static_cast<uint16_t>(lay.len);
        if (!is_placeholder(lay.pic[st->cursor])) st->cursor = static_cast<uint16_t>(first);
        edit_draw(st, SLOT_CURRENT);
        int key = edit_read_key(st);
        if (edit_common_key(st, static_cast<uint16_t>(key))) {
            if (st->result) break;
            continue;
        }
        if (move_key(st, lay, key)) continue;
        type_char(st, lay, key);
    }
    return st->result;
}
