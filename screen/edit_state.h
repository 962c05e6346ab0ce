// The edit state: one caller-owned record for editing a field, which the
// menu driver uses too (as MenuState, screen/menu.h). A menu fills only
// the key, result, message screen, key mask, callback id and tab mode; a
// form fills the rest from the field being edited. Clear it
// (edit_state_clear) before first use.
#pragma once
#include <cstdint>

#include "screen/screen_record.h"

struct EditState {
    uint16_t key = 0;           // last key code read
    uint16_t cursor = 0;        // cursor position in the text
    uint16_t length = 0;        // text length
    int8_t first_key = 0;       // 1: next typed character replaces the text;
                                // -1: the last check failed; 0: normal typing
    int8_t result = 0;          // 1 leave forward / accepted, -1 backward or
                                // cancelled, 0 stay / running
    ScreenRecord* msg_screen = nullptr;  // whose message area shows prompts
    uint16_t key_mask = 0;      // function keys that end the menu or form
    uint16_t callback_id = 0;   // menus: item id for the item-change callback
                                // (0 = no callback)
    uint16_t start = 0;         // start position of the text
    uint16_t scratch1 = 0;
    uint16_t scratch2 = 0;
    uint16_t row = 0;           // absolute row and column of the field
    uint16_t col = 0;
    uint16_t width = 0;
    char* text = nullptr;       // the field's display text (width + 1 bytes)
    void* value = nullptr;      // the field's value
    uint8_t* scratch_value = nullptr;  // 80 bytes, parsed value before commit
    uint16_t value_type = 0;    // type number 0..15
    uint16_t type_word = 0;     // type in the high four bits, argument below
    const char* picture = nullptr;     // picture or allowed characters
    void* context = nullptr;    // caller context handed to the routines
    uint16_t occurrence = 0;
    void* list_data = nullptr;  // lookup-list data
    FieldEntryRoutine entry = nullptr;
    FieldCheckRoutine check = nullptr;
    uint8_t param1 = 0;         // the field's two editing parameters
    uint8_t param2 = 0;
    uint8_t tab_mode = 0;       // 1 in forms: Tab / accept_fkey accept,
                                // Shift-Tab goes back

    // Not part of the stored order: the field and screen being edited, so
    // an editor can redraw and find its sub-screens.
    ScreenRecord* screen = nullptr;
    Field* field = nullptr;
    uint8_t insert = 0;         // insert mode (types 4 and above)
};

inline void edit_state_clear(EditState* st) { *st = EditState{}; }
