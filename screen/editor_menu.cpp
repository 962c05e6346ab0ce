// The menu-choice editor: the field's value is the item id of a sub-screen
// menu, chosen in that menu popped up next to the field. A hot key typed
// ahead goes straight to the menu's restart mode, which picks the item
// without showing the menu.

#include "platform/console.h"
#include "screen/display.h"
#include "screen/editor.h"
#include "screen/field_edit.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/message_line.h"
#include "screen/value.h"
#include "screen/window.h"

namespace {

// Shows the text of item `id` of the sub-screen in the field, as the
// field's stored value would show it.
void show_item(EditState* st, int id) {
    uint8_t choice = static_cast<uint8_t>(id);
    value_format(st->text, &choice, st->type_word, st->width, nullptr);
    edit_draw(st, SLOT_CURRENT);
}

void on_item_change(MenuState* ms, int item_id, int) {
    show_item(static_cast<EditState*>(ms->context), item_id);
}

}  // namespace

int editor_menu(EditState* st, int) {
    st->result = 0;
    int number = type_arg(st->type_word);
    ScreenRecord* sub = screen_get(number);
    if (!sub || !st->text) return 1;
    uint8_t* stored = static_cast<uint8_t*>(st->value);
    int id = stored ? *stored : 0;
    edit_draw(st, SLOT_CURRENT);

    screen_move(number, st->row + st->param1, st->col + st->param2, 0);
    // A character typed ahead of the menu is taken as a hot key; any other
    // waiting key is left for the menu.
    int ahead = 0;
    uint16_t raw = bios_key_peek();
    if ((raw & 0xFF) >= 0x20 && (raw & 0xFF) <= 0x7E) ahead = key_wait(st->key_mask, 0);
    bool restart = ahead >= 0x20 && ahead <= 0x7E;

    for (;;) {
        MenuState ms;
        edit_state_clear(&ms);
        ms.key_mask = st->key_mask;
        ms.msg_screen = st->msg_screen;
        ms.tab_mode = st->tab_mode;
        ms.callback_id = 1;
        ms.context = st;
        if (restart) {
            ms.key = static_cast<uint16_t>(ahead);
        } else {
            screen_open(number);
            menu_items_draw(number);
        }
        int chosen = menu_loop(number, id, restart ? 1 : 0, &ms, on_item_change);
        if (!restart) screen_close(number);
        restart = false;
        st->key = ms.key;
        if (ms.result != 1) {
            st->result = -1;
            break;
        }
        uint8_t choice = static_cast<uint8_t>(chosen);
        if (st->check) {
            pending_error = "";
            st->check(&choice, st->context, st->width);
            if (*pending_error) {
                id = chosen;
                continue;  // the message shows in the menu again
            }
        }
        if (stored) *stored = choice;
        st->result = 1;
        break;
    }
    if (stored) value_format(st->text, stored, st->type_word, st->width, nullptr);
    else show_item(st, id);
    st->first_key = 1;
    return st->result;
}
