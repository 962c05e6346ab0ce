// The field editors by value type. Each edits st->text in place, reading
// keys until the field is left, and returns the direction (1 forward, -1
// backward or cancelled). They are reached through editor_for_type.
#pragma once

#include "screen/edit_state.h"

int editor_text(EditState* st, int mode);     // types 5, 9, 10
int editor_picture(EditState* st, int mode);  // types 6, 8
int editor_number(EditState* st, int mode);   // types 0..4
int editor_yesno(EditState* st, int mode);    // type 7
int editor_menu(EditState* st, int mode);     // type 11
// Stand-in for type 12 until a lookup editor is installed: beeps and
// passes on in the direction the form was moving.
int editor_no_lookup(EditState* st, int mode);
