// Drawing and moving a list window.
#include "programs/zav/menu/list_window.h"

#include <vector>

#include "programs/zav/menu/menu_keys.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/window.h"

namespace {

// Looked up afresh at each use; the callers here handle a null record.
ScreenRecord* window_of(const ListWindow& w) { return screen_find(w.screen); }

}  // namespace

uint8_t list_text_attr(const ListWindow& w) {
    ScreenRecord* rec = window_of(w);
    return rec ? screen_attr(rec, SLOT_BACKGROUND) : 0x1B;
}

uint8_t list_bar_attr(const ListWindow& w) {
    ScreenRecord* rec = window_of(w);
    return rec ? screen_attr(rec, SLOT_CURRENT) : 0x4F;
}

void list_draw(const ListWindow& w, const Pager& p) {
    ScreenRecord* rec = window_of(w);
    if (!rec) return;
    int column = screen_abs_col(rec, 0);
    // Both edges belong to the window: left 0, right 79 and a border of 1 give 80 - 2 = 78
    // columns.
    int width = rec->right - rec->left + 1 - 2 * screen_border(rec);
    std::vector<uint32_t> rows = pager_rows(p, w.source);
    for (int i = 0; i < w.lines; ++i) {
        int screen_row = screen_abs_row(rec, w.first_line + i);
        // Row 0 stands for no row. Lines past the last row are still written, as blanks, so
        // nothing of an earlier, longer page stays behind.
        uint32_t row = i < int(rows.size()) ? rows[i] : 0;
        if (row) {
            w.draw(w.context, row, screen_row, column, width, row == p.bar);
        } else {
            put_text(screen_row, column, width, list_text_attr(w), i == 0 && !p.top ? w.empty_text : "");
        }
    }
}

int list_run(const ListWindow& w, Pager* p, uint16_t fkey_mask, int help) {
    // The height is at least 1 even for a window of no lines, where list_draw draws nothing.
    p->height = w.lines > 0 ? w.lines : 1;
    // A pager that already has a top row is left alone, so a caller can return to the place it
    // left.
    if (!p->top) pager_home(p, w.source);
    for (;;) {
        list_draw(w, *p);
        int key = key_wait(fkey_mask, help);
        // Tested before the key, which is then dropped. The request is only looked at here and
        // stays pending for the callers up to the main loop.
        if (menu_request() != MENU_NO_REQUEST) return 0;
        switch (key) {
        case KEY_DOWN: pager_line(p, w.source, +1); break;
        case KEY_UP: pager_line(p, w.source, -1); break;
        case KEY_PGDN: pager_page(p, w.source, +1); break;
        case KEY_PGUP: pager_page(p, w.source, -1); break;
        case KEY_HOME:
        case KEY_CTRL_HOME: pager_home(p, w.source); break;
        case KEY_END:
        case KEY_CTRL_END: pager_end(p, w.source); break;
        case KEY_NONE: break;
        default: return key;
        }
    }
}
