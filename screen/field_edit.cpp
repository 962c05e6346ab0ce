// Editing one data field: the state taken from the field, key reading with
// the message area, the keys every editor shares, and the check and store
// when the field is left.
#include "screen/field_edit.h"

#include <cstdio>
#include <cstring>

#include "platform/video.h"
#include "screen/display.h"
#include "screen/editor.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/value.h"
#include "screen/window.h"

namespace {

FieldEditor g_lookup_editor = nullptr;

// Looks the editor up at call time, so a pointer already obtained from editor_for_type follows a
// later set_lookup_editor.
int lookup_dispatch(EditState* st, int mode) {
    return g_lookup_editor ? g_lookup_editor(st, mode) : editor_no_lookup(st, mode);
}

// Bytes of the value a field holds, for copying it into the scratch value.
int stored_size(const EditState* st) {
    int size = value_size(st->value_type);
    // A negative size is taken as 2 bytes; a size of 0 means the field width decides.
    if (size < 0) return 2;
    if (size == 0) return st->width;
    return size;
}

bool all_zero(const uint8_t* p, int n) {
    for (int i = 0; i < n; i++)
        if (p[i]) return false;
    return true;
}

// Stops at max because a value that fills the whole field need not have a terminator.
int text_length(const uint8_t* p, int max) {
    int n = 0;
    while (n < max && p[n]) n++;
    return n;
}

// The built-in checks on the parsed scratch value: nullptr when it passes.
const char* builtin_check(const EditState* st) {
    // Static because field_commit keeps the returned pointer in pending_error after this call
    // ends; the next minimum-length message overwrites it.
    static char min_msg[40];
    int type = st->value_type;
    if (type == VT_TEXT || type == VT_PICTURE) {
        int len = text_length(st->scratch_value, st->width);
        int min = st->param1 & EDIT_MIN_MASK;
        if (len == 0 && (st->param1 & EDIT_REQUIRED)) return "BLANK FIELD NOT ALLOWED.";
        // The minimum applies only once something is entered: with a minimum of 4, "AB" is
        // refused, but an empty text passes unless EDIT_REQUIRED is set.
        if (len > 0 && len < min) {
            std::snprintf(min_msg, sizeof min_msg, "MINIMUM OF %02d CHARACTERS REQUIRED.", min);
            return min_msg;
        }
    } else if (type <= VT_DOUBLE && (st->param1 & EDIT_REQUIRED)) {
        if (all_zero(st->scratch_value, value_size(type))) return "ZERO VALUE NOT ALLOWED.";
    }
    return nullptr;
}

}  // namespace

FieldEditor editor_for_type(int type) {
    switch (type) {
        case VT_UINT8:
        case VT_UINT16:
        case VT_INT16:
        case VT_INT32:
        case VT_DOUBLE: return editor_number;
        case VT_TEXT:
        case VT_TIME:
        case VT_SCRAMBLED: return editor_text;
        case VT_PICTURE:
        case VT_DATE: return editor_picture;
        case VT_BIT: return editor_yesno;
        case VT_MENU: return editor_menu;
        case VT_LOOKUP: return lookup_dispatch;
        default: return nullptr;
    }
}

void set_lookup_editor(FieldEditor editor) { g_lookup_editor = editor; }

void edit_state_fill(EditState* st, ScreenRecord* rec, Field* f, uint8_t* scratch) {
    st->screen = rec;
    st->field = f;
    st->row = static_cast<uint16_t>(screen_abs_row(rec, f->row));
    st->col = static_cast<uint16_t>(screen_abs_col(rec, f->column));
    st->width = f->width;
    st->text = f->text;
    st->value = value_address(f->id, f->id2);
    st->scratch_value = scratch;
    st->type_word = f->type_word;
    st->value_type = static_cast<uint16_t>(type_of(f->type_word));
    st->picture = f->picture;
    st->occurrence = f->id2;
    st->entry = f->entry;
    st->check = f->check;
    st->param1 = f->edit_param1;
    st->param2 = f->edit_param2;
    st->tab_mode = 1;
    st->first_key = 1;
    st->cursor = 0;
    st->start = 0;
    st->insert = 0;
    if (st->text) {
        // Without a value address the display text is left as it stands and becomes the text to
        // edit.
        if (st->value) value_format(st->text, st->value, st->type_word, st->width, st->picture);
        st->length = static_cast<uint16_t>(std::strlen(st->text));
    }
}

void edit_draw(EditState* st, int slot) {
    // Row and column are unsigned, so a position that came out negative has wrapped to a large
    // number and is skipped here too.
    if (!st->text || st->row >= VIDEO_ROWS || st->col >= VIDEO_COLS) return;
    int width = st->width;
    if (st->col + width > VIDEO_COLS) width = VIDEO_COLS - st->col;
    uint8_t attr = screen_attr(st->screen, slot);
    bool blind = st->value_type == VT_SCRAMBLED && !(type_arg(st->type_word) & SCRAMBLE_SHOW);
    put_text(st->row, st->col, width, attr, blind ? "" : st->text);
}

uint16_t edit_read_key(EditState* st) {
    ScreenRecord* msg = st->msg_screen ? st->msg_screen : st->screen;
    window_message_pending(msg);
    bool blind = st->value_type == VT_SCRAMBLED && !(type_arg(st->type_word) & SCRAMBLE_SHOW);
    // A blind field keeps the cursor in its first column, so the number of typed characters does
    // not show.
    int col = st->col + (blind ? 0 : st->cursor);
    if (col >= VIDEO_COLS) col = VIDEO_COLS - 1;
    cursor_goto(st->row, col);
    if (cursor_state() < 0) cursor_normal();
    int key = key_wait(st->key_mask, msg ? msg->help_context : 0);
    window_message_clear(msg);
    st->key = static_cast<uint16_t>(key);
    return st->key;
}

int edit_common_key(EditState* st, uint16_t key) {
    // These globals are tested before the key code, so a function key or Esc never reaches the
    // switch below or the editor's own handling.
    if (fkey_index || escape_flag) {
        st->first_key = 0;
        if (st->tab_mode && fkey_index == accept_fkey) {
            st->result = 1;
            field_commit(st);  // a refused text keeps the user in the field
        } else if (escape_flag) {
            // Esc gives up the typed text: the field keeps its value and no
            // check runs.
            st->result = -1;
        } else {
            // Another function key of the mask ends the form at once: the
            // text is stored when it passes, and dropped when it does not.
            st->result = -1;
            // A refusal sets result to 0, which would keep the user in the field, so -1 is put
            // back. The message is emptied as well, or it would still be pending at the next key
            // read.
            if (!field_commit(st)) {
                pending_error = "";
                st->result = -1;
            }
        }
        return 1;
    }
    switch (key) {
        case KEY_INS:
            st->first_key = 0;
            if (st->value_type < VT_DOUBLE) {
                error_beep();
            } else {
                st->insert = !st->insert;
                if (st->insert) cursor_insert();
                else cursor_normal();
            }
            return 1;
        case KEY_ENTER:
            st->first_key = 0;
            // The direction has to be set before field_commit, which returns at once on 0. Its
            // return value can be ignored: a refusal clears result, and the editor loops stay in
            // the field while result is 0.
            st->result = 1;
            field_commit(st);
            return 1;
        case KEY_TAB:
        case KEY_SHIFT_TAB:
            st->first_key = 0;
            if (!st->tab_mode) {
                error_beep();
                return 1;
            }
            st->result = key == KEY_TAB ? 1 : -1;
            field_commit(st);
            return 1;
        case KEY_UP:
        case KEY_DOWN:
        case KEY_PGUP:
        case KEY_PGDN:
        case KEY_CTRL_PGUP:
        case KEY_CTRL_PGDN:
            st->first_key = 0;
            error_beep();
            return 1;
        default: return 0;
    }
}

// Works on the scratch value through parsing, built-in check and the field's own check, in that
// order, and copies it to the real value only when all pass. A refused text therefore leaves the
// stored value unchanged.
int field_commit(EditState* st) {
    if (st->result == 0) return 0;
    const char* msg = nullptr;
    int size = stored_size(st);
    std::memset(st->scratch_value, 0, FIELD_SCRATCH_SIZE);
    // Parsing starts from the current value, so whatever value_parse does not write keeps its old
    // content. A value larger than the scratch buffer is not copied in.
    if (st->value && size <= FIELD_SCRATCH_SIZE) std::memcpy(st->scratch_value, st->value, size);
    // A failed parse may or may not set a message. If the pointer is unchanged, msg becomes an
    // empty string: still a refusal, but with no new text to show.
    const char* before = pending_error;
    if (!value_parse(st->text ? st->text : "", st->scratch_value, st->type_word, st->width,
                     st->picture))
        msg = pending_error != before && *pending_error ? pending_error : "";
    if (!msg) msg = builtin_check(st);
    if (!msg && st->check) {
        int arg = st->value_type == VT_BIT ? (type_arg(st->type_word) & BIT_NUMBER_MASK) : st->width;
        // The check returns nothing; it refuses by leaving a text in pending_error. Emptying it
        // first keeps an older message from being taken for a refusal.
        pending_error = "";
        st->check(st->scratch_value, st->context, arg);
        if (*pending_error) msg = pending_error;
    }
    if (msg) {
        if (*msg) pending_error = msg;
        st->result = 0;
        // With -1 the next typed character edits the refused text instead of replacing it, as 1
        // would. The cursor goes back to start, which is 0 for plain texts and the first
        // placeholder under a picture.
        st->first_key = -1;
        st->cursor = st->start;
        return 0;
    }
    if (st->value) value_copy(st->value, st->scratch_value, st->type_word, st->width);
    st->first_key = 1;
    // Formats back from the stored value, so the field shows what was kept and not the keys as
    // typed.
    if (st->text && st->value) value_format(st->text, st->value, st->type_word, st->width, st->picture);
    edit_draw(st, SLOT_CURRENT);
    return 1;
}
