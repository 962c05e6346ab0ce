// Forms: showing the data fields of a screen and running its input fields
// one after the other in tab order.
#include "screen/form.h"

#include <cstdio>

#include "platform/video.h"
#include "screen/dialog.h"
#include "screen/display.h"
#include "screen/error_hook.h"
#include "screen/field_edit.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/value.h"
#include "screen/window.h"

namespace {

enum { ERR_NOT_LOADED = 125, ERR_BAD_START = 127 };

bool is_data(const Field* f) { return field_is_data(f->flags); }

bool key_ended() { return fkey_index || escape_flag; }

// Writes the field's display text at its place, `row_offset` rows further
// down, clipped to the row.
void put_field(const ScreenRecord* rec, const Field* f, int slot, const char* text,
               int row_offset = 0) {
    int row = screen_abs_row(rec, f->row + row_offset);
    int col = screen_abs_col(rec, f->column);
    if (row >= VIDEO_ROWS || col >= VIDEO_COLS) return;
    int width = f->width;
    if (col + width > VIDEO_COLS) width = VIDEO_COLS - col;
    put_text(row, col, width, screen_attr(rec, slot), text);
}

}  // namespace

Field* form_find_field(ScreenRecord* rec, int field_id, int field_id2) {
    if (!rec) return nullptr;
    for (Field* f = rec->fields; f; f = f->next) {
        if (!is_data(f)) continue;
        if (f->id != static_cast<uint16_t>(field_id)) continue;
        if ((f->flags & FIELD_MATCH_SECOND) && f->id2 != static_cast<uint16_t>(field_id2)) continue;
        return f;
    }
    return nullptr;
}

void form_draw_field(ScreenRecord* rec, Field* f, int slot, int row_offset) {
    if (!f->text) return;
    void* value = value_address(f->id, f->id2);
    if (value) value_format(f->text, value, f->type_word, f->width, f->picture);
    if ((f->flags & FIELD_ROUTINE_DRAWN) && f->display) {
        f->display(f->text, screen_abs_row(rec, f->row + row_offset),
                   screen_abs_col(rec, f->column), f->width);
        return;
    }
    put_field(rec, f, slot, f->text, row_offset);
}

void form_blank_field(ScreenRecord* rec, Field* f, int row_offset) {
    put_field(rec, f, f->colour_slot, "", row_offset);
}

void form_show(int number) {
    ScreenRecord* rec = screen_find(number);
    if (!rec) return;
    for (Field* f = rec->fields; f; f = f->next)
        if (is_data(f)) form_draw_field(rec, f, f->colour_slot);
}

void field_show(int number, int field_id, int field_id2) {
    ScreenRecord* rec = screen_find(number);
    Field* f = form_find_field(rec, field_id, field_id2);
    if (f) form_draw_field(rec, f, f->colour_slot);
}

void field_cursor(int number, int field_id, int field_id2) {
    ScreenRecord* rec = screen_find(number);
    Field* f = form_find_field(rec, field_id, field_id2);
    if (!f) return;
    form_draw_field(rec, f, SLOT_CURRENT);
    cursor_goto(screen_abs_row(rec, f->row), screen_abs_col(rec, f->column));
    if (cursor_state() < 0) cursor_normal();
}

void form_clear(int number) {
    ScreenRecord* rec = screen_find(number);
    if (!rec) return;
    for (Field* f = rec->fields; f; f = f->next)
        if (is_data(f)) put_field(rec, f, f->colour_slot, "");
}

void field_set_entry_routine(int number, FieldEntryRoutine routine, int field_id, int field_id2) {
    Field* f = form_find_field(screen_find(number), field_id, field_id2);
    if (f) f->entry = routine;
}

void field_set_check_routine(int number, FieldCheckRoutine routine, int field_id, int field_id2) {
    Field* f = form_find_field(screen_find(number), field_id, field_id2);
    if (f) f->check = routine;
}

namespace {

enum PassEnd { PASS_DONE = 1, PASS_CANCELLED = -1 };

// Runs the fields from `start` until the user goes past the last one
// (PASS_DONE) or a function key of the mask or Esc ends the form.
int form_pass(ScreenRecord* rec, Field* start, EditState* st, uint8_t* scratch) {
    Field* cur = start;
    int direction = 1;
    for (;;) {
        bool edit = true;
        if (cur->entry && !(cur->flags & FIELD_ROUTINE_DRAWN)) {
            fkey_index = 0;
            escape_flag = 0;
            int r = cur->entry(value_address(cur->id, cur->id2), st->context);
            if (key_ended()) return PASS_CANCELLED;
            if (r == -1) direction = 1, edit = false;
            else if (r == -2) direction = -1, edit = false;
            else if (r <= 0) direction = 1, edit = false;
        }
        if (edit) {
            FieldEditor editor = editor_for_type(type_of(cur->type_word));
            edit_state_fill(st, rec, cur, scratch);
            st->result = static_cast<int8_t>(direction);
            direction = editor ? editor(st, 0) : 1;
            edit_draw(st, SLOT_FIELD_LEFT);
            cursor_hide();
            // The accepting function key commits the field like Enter but
            // still ends the form: the caller reads fkey_index.
            if (key_ended()) return PASS_CANCELLED;
        }
        Field* next = field_step(rec, cur, direction >= 1 ? 9 : 10, GROUP_INPUT);
        // Stepping back from the first field stays on it, edited again as
        // when arriving forward (an editor that hands the direction on would
        // otherwise bounce back for ever); a field its entry routine skipped
        // backward is passed forward instead.
        if (next == cur && direction < 0) {
            direction = 1;
            if (!edit) next = field_step(rec, cur, 9, GROUP_INPUT);
        }
        if (!next) return PASS_DONE;
        cur = next;
    }
}

}  // namespace

int form_edit(int number, int options, int confirm, void* context, int start_id, int start_id2) {
    int cursor = cursor_state();
    cursor_hide();
    int result = 0;
    if (options & FORM_OPEN) {
        screen_open(number);
        form_show(number);
    }
    ScreenRecord* rec = screen_find(number);
    if (!rec) {
        report_screen_error(ERR_NOT_LOADED, number);
        cursor_set_state(cursor);
        return 0;
    }
    Field* start = start_id == -1 ? field_step(rec, nullptr, 8, GROUP_INPUT)
                                  : form_find_field(rec, start_id, start_id2);
    if (!start || field_group(start->flags) != GROUP_INPUT) {
        report_screen_error(ERR_BAD_START, number);
    } else {
        EditState st;
        edit_state_clear(&st);
        st.key_mask = rec->key_mask;
        st.msg_screen = rec;
        st.context = context;
        uint8_t scratch[FIELD_SCRATCH_SIZE] = {};
        for (;;) {
            result = form_pass(rec, start, &st, scratch);
            if (result != PASS_DONE || !confirm) break;
            if (confirm_data(number) == 1) break;
        }
    }
    if (options & FORM_CLOSE) screen_close(number);
    if (options & FORM_UNLOAD) screen_unload(number);
    cursor_set_state(cursor);
    return result;
}
