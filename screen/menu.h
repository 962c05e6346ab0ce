// The menu driver. Menu items are the fields of group 1 of a screen; each
// has a column, row, width, hot-key position, text and item id, and flag
// 80h disables it. Rejected keys give error_beep.
#pragma once
#include <cstdint>

#include "screen/edit_state.h"

// menu_run options.
enum : int {
    MENU_OPEN = 1,    // open the screen and draw its items first
    MENU_CLOSE = 2,   // close the screen afterwards
    MENU_UNLOAD = 4,  // unload it afterwards
};

// A menu's state is the edit state record; a menu uses only some of its
// fields (see screen/edit_state.h).
using MenuState = EditState;

// Called by menu_loop with (state, item id, running): running is 1 while
// the menu goes on and 0 once it has a result.
using MenuCallback = void (*)(MenuState* st, int item_id, int running);
// Called before every key wait of a menu not started in restart mode, with
// the menu's screen number and the current item id. Set by the program.
using MenuItemHook = void (*)(int screen_number, int item_id);
extern MenuItemHook menu_item_hook;

// Runs a menu with a fresh state: hides the cursor, optionally opens the
// screen, loops, optionally closes / unloads, restores the cursor. Returns
// the chosen item id (the current item's id also after Esc; the caller
// tells a cancel by escape_flag or by the item found at the start).
int menu_run(int number, int initial_id, int options);

// The menu loop on an open screen. restart != 0: the first pass takes the
// key already in st->key, starting at the first item in row order, and the
// screen is opened only if that key is rejected. Stores the result (1
// accepted, -1 cancelled) in st->result and returns the current item's id
// (initial_id when there is none). A screen without items is error 128
// (the result is then -1 and initial_id is returned).
int menu_loop(int number, int initial_id, int restart, MenuState* st,
              MenuCallback callback);

// Draws every item text of the screen: slot 0 (slot 2 when disabled), the
// hot-key letter of an enabled item in slot 1.
void menu_items_draw(int number);

// Steps from `current` among the fields of `group` (0 = all, directions
// 0..7 only):
//   0..7  bit 0 column order instead of row order, bit 1 forward, bit 2 to
//         the first / last instead of the next; a plain step wraps.
//   8     smallest tab number        9  next greater tab number
//   10    next smaller tab number    11+ greatest tab number
// Directions 0..7 return `current` when nothing else is found; 8..11 give
// nullptr, except that 10 returns `current` when more than one field is in
// the group.
Field* field_step(ScreenRecord* rec, Field* current, int direction, int group);

// Field groups (high four bits of the field flags, see field_group).
enum : int { GROUP_MENU = 1, GROUP_INPUT = 2, GROUP_DISPLAY = 4 };
