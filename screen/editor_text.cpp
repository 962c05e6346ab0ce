// The text editor (plain texts, times, scrambled texts), the yes/no editor
// and the stand-in for lookup-list fields.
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

enum { TEXT_ANY_CHAR = 0x100 };  // type argument: every printable character

// The options rank upper, capitalise, lower. Capitalise and lower together turn a typed "ANNA LEE"
// into "Anna Lee", because only a character at position 0 or after a blank gets past the lower
// rule.
int case_mapped(const EditState* st, int ch, int pos) {
    uint8_t opt = st->param2;
    if (opt & EDIT_UPPER) return ascii_upper(ch);
    if ((opt & EDIT_CAPITALISE) && (pos == 0 || st->text[pos - 1] == ' ')) return ascii_upper(ch);
    if (opt & EDIT_LOWER) return ascii_lower(ch);
    return ch;
}

// One matching option is enough. With no option set and without TEXT_ANY_CHAR, a plain text field
// refuses every character.
bool accepted(const EditState* st, int ch) {
    int type = st->value_type;
    uint8_t opt = st->param2;
    if (type == VT_TIME || type == VT_SCRAMBLED) return true;
    if (type_arg(st->type_word) & TEXT_ANY_CHAR) return true;
    if (char_letter(ch) && (opt & EDIT_LETTERS)) return true;
    if (ch == ' ' && (opt & EDIT_BLANKS)) return true;
    if (char_digit(ch) && (opt & EDIT_DIGITS)) return true;
    if ((opt & EDIT_LISTED) && st->picture && std::strchr(st->picture, ch)) return true;
    return false;
}

// Puts an accepted character at the cursor (insert or overwrite).
void type_char(EditState* st, int ch) {
    char* t = st->text;
    int width = st->width;
    // Only 1 makes the first character replace the old text. The -1 that field_commit leaves after
    // a failed check keeps the text, so it can be corrected.
    if (st->first_key == 1) {
        t[0] = 0;
        st->cursor = 0;
    }
    st->first_key = 0;
    int len = static_cast<int>(std::strlen(t));
    int pos = st->cursor;
    if (pos >= width) {
        error_beep();
        return;
    }
    // Mapped only now because the reset above may have moved the position to 0, which decides
    // capitalising.
    ch = case_mapped(st, ch, pos);
    if (st->insert) {
        // A full text gives up one trailing blank to make room: at width 5, inserting X at 1 turns
        // "ABCD " into "AXBCD".
        if (len == width && t[len - 1] == ' ') t[--len] = 0;
        if (len >= width) {
            error_beep();
            return;
        }
        text_insert_char(t, static_cast<size_t>(width) + 1, pos, static_cast<char>(ch));
    } else {
        t[pos] = static_cast<char>(ch);
        // Appending overwrote the terminator, so a new one is set; at full width it lands in
        // text[width].
        if (pos == len) t[pos + 1] = 0;
    }
    st->cursor = static_cast<uint16_t>(pos + 1);
}

// Cursor and deletion keys of a free text. Returns 0 for any other key.
int move_key(EditState* st, int key) {
    char* t = st->text;
    int len = static_cast<int>(std::strlen(t));
    int pos = st->cursor;
    switch (key) {
        case KEY_HOME: pos = 0; break;
        case KEY_END: pos = len; break;
        case KEY_LEFT:
            if (pos > 0) pos--;
            break;
        case KEY_RIGHT:
            if (pos < len) pos++;
            break;
        case KEY_BKSP:
            if (pos == 0) {
                error_beep();
                break;
            }
            text_delete_char(t, --pos);
            break;
        case KEY_DEL:
            if (pos < len) text_delete_char(t, pos);
            else error_beep();
            break;
        default: return 0;
    }
    // Even a key that only beeped ends replace mode, so the next character edits the text.
    st->first_key = 0;
    // Typing may leave the cursor at width, but these keys stop on the last cell: End in a full
    // field of 5 goes to 4.
    if (pos > st->width - 1) pos = st->width - 1;
    st->cursor = static_cast<uint16_t>(pos < 0 ? 0 : pos);
    return 1;
}

}  // namespace

int editor_text(EditState* st, int) {
    st->result = 0;
    if (!st->text || st->width == 0) return 1;
    for (;;) {
        st->length = static_cast<uint16_t>(std::strlen(st->text));
        // type_char relies on the cursor never being beyond the terminator.
        if (st->cursor > st->length) st->cursor = st->length;
        edit_draw(st, SLOT_CURRENT);
        int key = edit_read_key(st);
        if (edit_common_key(st, static_cast<uint16_t>(key))) {
            if (st->result) break;
            continue;
        }
        if (move_key(st, key)) continue;
        // The test uses the mapped character, so EDIT_LISTED compares the case that would be
        // stored; type_char gets the raw key and maps it itself.
        if (char_printable(key) && accepted(st, case_mapped(st, key, st->cursor))) type_char(st, key);
        else error_beep();
    }
    return st->result;
}

int editor_yesno(EditState* st, int) {
    st->result = 0;
    if (!st->text) return 1;
    for (;;) {
        edit_draw(st, SLOT_CURRENT);
        int key = edit_read_key(st);
        if (edit_common_key(st, static_cast<uint16_t>(key))) {
            if (st->result) break;
            continue;
        }
        int ch = char_printable(key) ? ascii_upper(key) : 0;
        if (ch == 'Y' || ch == 'N') {
            st->text[0] = static_cast<char>(ch);
            st->text[1] = 0;
            st->first_key = 0;
            // field_commit stores only when a result is set. If the check fails it resets the
            // result to 0 and editing goes on.
            st->result = 1;
            if (field_commit(st)) break;
            continue;
        }
        if (key == KEY_HOME || key == KEY_END || key == KEY_LEFT || key == KEY_RIGHT) {
            st->first_key = 0;
            continue;
        }
        error_beep();
    }
    return st->result;
}

// form_pass puts its direction in st->result before the call. Handing back -1 when moving backward
// lets the user get past this field to the one before it.
int editor_no_lookup(EditState* st, int) {
    // The direction the form was moving when it reached this field.
    int direction = st->result < 0 ? -1 : 1;
    error_beep();
    st->result = static_cast<int8_t>(direction);
    return direction;
}
