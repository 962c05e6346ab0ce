// The messages window.
#include "programs/zav/menu/message_window.h"

#include "programs/zav/menu/menu_keys.h"
#include "programs/zav/menu/menu_screens.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/window.h"

namespace {

// Wraps the given lines to the window's width, then redraws fifteen of them from a movable top
// after each key, until Enter, Esc or a pending menu request ends the loop. Nothing given means no
// window is opened.
enum { LINES = 15 };

}  // namespace

void messages_show(const std::vector<std::string>& given) {
    if (given.empty()) return;
    ScreenRecord* rec = screen_open(SCREEN_MENU_MESSAGES);
    if (!rec) return;
    // Lines wider than the window go on over the next lines, indented.
    size_t room = static_cast<size_t>(rec->right - rec->left - 2);
    std::vector<std::string> lines;
    for (const std::string& g : given) {
        lines.push_back(g.substr(0, room));
        // Each further piece is four characters shorter to make up for its indent: with a room of
        // 76, a line of 160 characters gives pieces of 76, 72 and 12.
        for (size_t at = room; at < g.size(); at += room - 4) lines.push_back("    " + g.substr(at, room - 4));
    }
    int n = static_cast<int>(lines.size());
    int last_top = n > LINES ? n - LINES : 0;
    int top = 0;
    int column = screen_abs_col(rec, 0);
    int width = rec->right - rec->left + 1 - 2 * screen_border(rec);
    for (;;) {
        for (int i = 0; i < LINES; ++i) {
            int at = top + i;
            put_text(screen_abs_row(rec, i), column, width, screen_attr(rec, SLOT_BACKGROUND),
                     at < n ? (" " + lines[at]).c_str() : "");
        }
        int key = key_wait(FKEY_MASK_NONE, 0);
        // The request is only looked at, not taken, so it is still pending for the caller.
        if (menu_request() != MENU_NO_REQUEST || key == KEY_ENTER || key == KEY_ESC) break;
        switch (key) {
        case KEY_DOWN: top = top < last_top ? top + 1 : top; break;
        case KEY_UP: top = top > 0 ? top - 1 : 0; break;
        // With 40 lines last_top is 25, so from top 12 the page ends at 25, not 27.
        case KEY_PGDN: top = top + LINES < last_top ? top + LINES : last_top; break;
        case KEY_PGUP: top = top > LINES ? top - LINES : 0; break;
        case KEY_HOME: top = 0; break;
        case KEY_END: top = last_top; break;
        case KEY_NONE: break;
        default: error_beep(); break;
        }
    }
    screen_close(SCREEN_MENU_MESSAGES);
    screen_unload(SCREEN_MENU_MESSAGES);
}
