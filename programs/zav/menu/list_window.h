// A list in a framed window of the screen file: the rows of a RowSource
// drawn by the caller on the window's interior lines, a bar on one of
// them, and the moving keys (Up, Down, PgUp, PgDn, Home, End) handled
// here. Every other key ends the run and goes back to the caller.
#pragma once
#include <cstdint>

#include "programs/zav/menu/row_pager.h"

// Draws `row` (never 0) at the absolute screen row, from column `column`
// for `width` columns, with the bar when `bar`.
using RowDraw = void (*)(void* context, uint32_t row, int screen_row, int column, int width, bool bar);

struct ListWindow {
    int screen = 0;             // the window; it has a frame
    int first_line = 0;         // interior line of the list's first row
    int lines = 1;              // interior lines the list takes
    RowSource source;
    RowDraw draw = nullptr;
    void* context = nullptr;    // for draw
    const char* empty_text = "";   // shown on the first line when there are no rows
};

// The window's attribute of slot 0 and of the bar (slot 6).
uint8_t list_text_attr(const ListWindow& w);
uint8_t list_bar_attr(const ListWindow& w);

// Draws the rows of the pager into the window. REQUIRES: the screen open.
void list_draw(const ListWindow& w, const Pager& p);

// Runs the list on the open screen, starting from *p (height set from
// w.lines; an empty pager starts at the first row), until a key that is
// not a moving key: returns that key (0 when a request of the menu ended
// the wait, menu_keys.h), the pager left where it was. `fkey_mask` and
// `help` as for key_wait.
int list_run(const ListWindow& w, Pager* p, uint16_t fkey_mask, int help);
