// Forms: a screen whose input fields (group 2) are edited one after the
// other in tab order; display-only fields (group 4) are shown but never
// entered. Each field is edited by the editor of its value type and its
// text is stored only when it passes field_commit.
//
// Errors to report_error with "SCREEN #<number>": 125 the screen is not
// loaded, 127 the start field is missing, disabled or not an input field.
#pragma once
#include <cstdint>

#include "screen/edit_state.h"

// form_edit options.
enum : int {
    FORM_OPEN = 1,    // open the screen and show its fields first
    FORM_CLOSE = 2,   // close it afterwards
    FORM_UNLOAD = 4,  // unload it afterwards
};

// Edits the form. start_id -1 starts at the input field with the smallest
// tab number, else at the field with that id (and second id where the
// field's flag 08h asks for it). With `confirm`, each completed pass ends
// with the "Is all data correct?" question and anything but Yes starts
// again at the start field. Returns 1 when the user went past the last
// field, -1 when Esc or a function key of the mask ended the form, 0 when
// the start field is no input field.
int form_edit(int number, int options, int confirm, void* context,
              int start_id, int start_id2);

// Draws every data field of the screen with its current value.
void form_show(int number);
// Draws one data field with its current value.
void field_show(int number, int field_id, int field_id2);
// Draws the field highlighted (slot 6) and puts the cursor on it.
void field_cursor(int number, int field_id, int field_id2);
// Blanks every data field of a loaded screen in its colour slot.
void form_clear(int number);
// Installs the entry / check routine of the field found by id (nothing
// when there is none).
void field_set_entry_routine(int number, FieldEntryRoutine routine,
                             int field_id, int field_id2);
void field_set_check_routine(int number, FieldCheckRoutine routine,
                             int field_id, int field_id2);

// The data field of the screen with the id (and second id when the field's
// flag 08h is set), or nullptr.
Field* form_find_field(ScreenRecord* rec, int field_id, int field_id2);
// Formats the field's value into its display text and draws it in `slot`,
// `row_offset` rows below its place (the rows of a list's entries).
void form_draw_field(ScreenRecord* rec, Field* f, int slot, int row_offset = 0);
// Blanks the field in its colour slot, `row_offset` rows below its place.
void form_blank_field(ScreenRecord* rec, Field* f, int row_offset = 0);
