// The menu driver: items of group 1 highlighted and moved with the cursor
// keys, chosen with Enter or a hot key, cancelled with Esc or a function
// key of the mask.
#include "screen/menu.h"

#include <cstdio>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/video.h"
#include "screen/display.h"
#include "screen/error_hook.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/text_util.h"
#include "screen/window.h"

MenuItemHook menu_item_hook = nullptr;

namespace {

// Reported with the menu's number by menu_loop when no field of the screen passes is_item.
enum { ERR_NO_ITEMS = 128 };

bool is_item(const Field* f) { return field_group(f->flags) == GROUP_MENU; }

// The hot-key position of an item, or -1 when it lies outside its text or
// width.
int hot_key_pos(const Field* f) {
    int pos = f->hot_key_or_tab;
    // The text is tested for null before its length is taken. With the text "Quit" and width 10,
    // position 4 is inside the width but past the last letter, so the item has no hot key.
    if (!f->text || pos >= f->width || pos >= static_cast<int>(std::strlen(f->text))) return -1;
    return pos;
}

// Colours an item in place: all in `slot`, its hot-key letter in slot 1
// when `hot` is set.
void paint_item(const ScreenRecord* rec, const Field* f, int slot, bool hot) {
    int row = screen_abs_row(rec, f->row);
    int col = screen_abs_col(rec, f->column);
    if (row >= VIDEO_ROWS || col >= VIDEO_COLS || f->width == 0) return;
    int width = f->width;
    // The run is cut at the right edge: on 80 columns an item of width 10 at column 74 colours 6
    // cells.
    if (col + width > VIDEO_COLS) width = VIDEO_COLS - col;
    // Only attributes change and the text stays. The whole run goes first, as it would otherwise
    // cover the hot-key colour.
    set_attr_run(row, col, width, screen_attr(rec, slot));
    int pos = hot ? hot_key_pos(f) : -1;
    if (pos >= 0 && col + pos < VIDEO_COLS) set_attr_run(row, col + pos, 1, screen_attr(rec, SLOT_HOTKEY));
}

// With running false no item gets the bar, so the last call of a menu leaves them all in the
// background slot.
void redraw_items(const ScreenRecord* rec, const Field* current, bool running) {
    for (const Field* f = rec->fields; f; f = f->next) {
        if (!is_item(f)) continue;
        if (f == current && running) paint_item(rec, f, SLOT_CURRENT, false);
        else paint_item(rec, f, SLOT_BACKGROUND, true);
    }
}

// Translates a key to a field_step direction, -1 for other keys. Left and Right walk in row order
// and wrap, Up and Down in column order; 7 and 5 go to the first and last item in column order.
int step_direction(int key) {
    switch (key) {
        case KEY_LEFT: return 0;
        case KEY_RIGHT: return 2;
        case KEY_UP: return 1;
        case KEY_DOWN: return 3;
        case KEY_HOME:
        case KEY_PGUP: return 7;
        case KEY_END:
        case KEY_PGDN: return 5;
        default: return -1;
    }
}

// Case is ignored, and when two items share a letter the first in list order wins.
Field* hot_key_item(ScreenRecord* rec, int key) {
    for (Field* f = rec->fields; f; f = f->next) {
        if (!is_item(f)) continue;
        int pos = hot_key_pos(f);
        if (pos >= 0 && ascii_upper(static_cast<uint8_t>(f->text[pos])) == ascii_upper(key))
            return f;
    }
    return nullptr;
}

int item_id(const Field* f, int fallback) { return f ? f->id : fallback; }

}  // namespace

int menu_loop(int number, int initial_id, int restart, MenuState* st, MenuCallback callback) {
    ScreenRecord* rec = screen_get(number);
    if (!rec) {
        st->result = -1;
        return initial_id;
    }
    // Messages and the help context come from the state's own message screen only when a callback
    // is given.
    ScreenRecord* msg = (callback && st->msg_screen) ? st->msg_screen : rec;

    Field* current = nullptr;
    int items = 0;
    for (Field* f = rec->fields; f; f = f->next)
        if (is_item(f)) {
            items++;
            if (!current && f->id == initial_id) current = f;
        }
    if (items == 0) {
        report_screen_error(ERR_NO_ITEMS, number);
        st->result = -1;
        return initial_id;
    }
    // Direction 6 is the first item in row order. A restart ignores initial_id here, and without
    // one an unknown id falls back to the same item.
    if (restart || !current) current = field_step(rec, nullptr, 6, GROUP_MENU);
    Field* start_item = current;
    if (!restart) {
        if (current) paint_item(rec, current, SLOT_CURRENT, false);
        if (callback && st->callback_id) callback(st, item_id(current, initial_id), 1);
    }

    st->key_mask |= rec->key_mask;
    // True only while the key handed over in st->key is being handled; restart itself stays set
    // and keeps menu_item_hook silent for the whole run.
    bool restart_pass = restart != 0;
    bool opened_here = false;
    int result = 0;
    while (result == 0) {
        if (!restart_pass) {
            if (menu_item_hook && !restart) menu_item_hook(number, item_id(current, initial_id));
            window_message_pending(msg);
            int k = key_wait(st->key_mask, msg->help_context);
            window_message_clear(msg);
            st->key = static_cast<uint16_t>(k);
        }
        int key = st->key;
        int dir = step_direction(key);
        if (key == KEY_ENTER) {
            // These flags do not travel in st, so a restart pass uses the values left from when
            // its key was read.
            result = 1;
        } else if (fkey_index || escape_flag) {
            if (st->tab_mode && fkey_index == accept_fkey) {
                result = 1;
            } else {
                result = -1;
                // A cancel returns the item the menu started on, not the one the bar had reached.
                current = start_item;
            }
        } else if (dir >= 0) {
            current = field_step(rec, current, dir, GROUP_MENU);
        } else if (key >= 0x20 && key <= 0x7E) {
            Field* f = hot_key_item(rec, key);
            if (f) {
                current = f;
                result = 1;
            } else {
                error_beep();
                // An unmatched character in the restart pass shows the menu now. Clearing the flag
                // lets the repaint below draw the bar, and the next pass waits for a key.
                if (restart_pass) {
                    screen_open(number);
                    menu_items_draw(number);
                    opened_here = true;
                    restart_pass = false;
                }
            }
        } else if (st->tab_mode && key == KEY_TAB) {
            result = 1;
        } else if (st->tab_mode && key == KEY_SHIFT_TAB) {
            // Unlike the cancel above, this keeps the current item, so its id is returned.
            result = -1;
        } else {
            error_beep();
        }
        // Still set when the restart key was not an unmatched character; the loop has then not
        // opened the screen, so it neither repaints nor calls back. A matching hot key thus picks
        // its item without showing the menu.
        if (!restart_pass) {
            redraw_items(rec, current, result == 0);
            if (callback && st->callback_id)
                callback(st, item_id(current, initial_id), result == 0 ? 1 : 0);
        }
        restart_pass = false;
    }
    if (opened_here) {
        screen_close(number);
        // A later loop with the same state makes no callbacks until the id is set again.
        st->callback_id = 0;
    }
    st->result = static_cast<int8_t>(result);
    return item_id(current, initial_id);
}

int menu_run(int number, int initial_id, int options) {
    MenuState st;
    edit_state_clear(&st);
    int cursor = cursor_state();
    cursor_hide();
    if (options & MENU_OPEN) {
        screen_open(number);
        menu_items_draw(number);
    }
    // The result is dropped with the local state; the caller gets only the id.
    int id = menu_loop(number, initial_id, 0, &st, nullptr);
    if (options & MENU_CLOSE) screen_close(number);
    if (options & MENU_UNLOAD) screen_unload(number);
    cursor_set_state(cursor);
    return id;
}

void menu_items_draw(int number) {
    ScreenRecord* rec = screen_find(number);
    if (!rec) return;
    for (const Field* f = rec->fields; f; f = f->next) {
        // Tests the item bit itself and sorts out disabled items below, which are drawn in their
        // own slot and without a hot-key letter.
        if (!(f->flags & FIELD_MENU_ITEM)) continue;
        int row = screen_abs_row(rec, f->row);
        int col = screen_abs_col(rec, f->column);
        if (row >= VIDEO_ROWS || col >= VIDEO_COLS) continue;
        bool disabled = f->flags & FIELD_DISABLED;
        int width = f->width;
        if (col + width > VIDEO_COLS) width = VIDEO_COLS - col;
        put_text(row, col, width, screen_attr(rec, disabled ? SLOT_DISABLED : SLOT_BACKGROUND),
                 f->text);
        int pos = disabled ? -1 : hot_key_pos(f);
        if (pos >= 0 && col + pos < VIDEO_COLS) set_attr_run(row, col + pos, 1, screen_attr(rec, SLOT_HOTKEY));
    }
}
