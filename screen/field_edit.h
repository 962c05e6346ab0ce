// Editing one data field: filling the edit state from the field, the key
// handling shared by all editors, the check and store on leaving
// (field_commit), and the edit table that picks the editor by value type.
#pragma once
#include <cstdint>

#include "screen/edit_state.h"

// Editing parameter bits (field bytes 14h and 15h).
enum : uint8_t {
    EDIT_REQUIRED = 0x80,      // first byte: no blank text, no zero number
    EDIT_MIN_MASK = 0x3F,      // first byte: minimum number of characters
    EDIT_LETTERS = 0x80,       // second byte, text types
    EDIT_UPPER = 0x40,
    EDIT_CAPITALISE = 0x20,
    EDIT_LOWER = 0x10,
    EDIT_BLANKS = 0x04,
    EDIT_DIGITS = 0x02,
    EDIT_LISTED = 0x01,
    EDIT_SIGN = 0x40,          // second byte, number types
    EDIT_SIGN_TRAILING = 0x10,
    EDIT_SIGN_PARENS = 0x20,
};

// Size of the scratch value buffer a form gives the edit state: any stored
// value of a field up to the widest field.
enum { FIELD_SCRATCH_SIZE = 256 };

// An editor: edits the field described by the state and returns the
// direction to leave it (1 forward, -1 backward or cancelled; the lookup
// editor may give 0 when the field has no list). `mode` is 0 for a normal
// entry.
using FieldEditor = int (*)(EditState* st, int mode);

// The editor of a value type (0..15): numbers 0-4, text 5/9/10, picture
// 6/8, yes/no 7, menu choice 11, lookup list 12 (see set_lookup_editor).
FieldEditor editor_for_type(int type);
// The lookup-list component installs its editor here; until then a type-12
// field is shown but entering it only beeps.
void set_lookup_editor(FieldEditor editor);

// Fills the state from the field of the screen (geometry, display text,
// value address, type, picture, routines, parameters, tab mode on), and
// formats the value into the display text. The caller provides the scratch
// buffer of FIELD_SCRATCH_SIZE bytes. Leaves key mask, message
// screen and context as they are.
void edit_state_fill(EditState* st, ScreenRecord* rec, Field* f,
                     uint8_t* scratch80);

// Reads the next key for an editor: shows pending messages in the message
// screen's area, puts the cursor at the cursor position, waits, clears the
// area and stores the key in st->key.
uint16_t edit_read_key(EditState* st);

// Handles the keys every editor shares. Returns 1 when the key was taken
// (result possibly set and committed), 0 when the editor must handle it.
// Home/End/Left/Right/Backspace/Del are left to the editor.
int edit_common_key(EditState* st, uint16_t key);

// Draws the display text at the field's place in `slot` of the screen (a
// blind scrambled field shows blanks).
void edit_draw(EditState* st, int slot);

// Checks and stores the text when st->result is set. 1 stored, 0 not (no
// result, or a check failed: then result 0, first_key -1, cursor back to
// the start, and pending_error holds the message).
int field_commit(EditState* st);
