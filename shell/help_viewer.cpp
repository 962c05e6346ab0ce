/*
 * Runs help as a loop over a stack of topic numbers: the top one is shown as a menu, and the way
 * that menu ended decides whether a topic is pushed or popped or help ends. Screen and cursor are
 * saved before the loop and put back after it, so every exit must go through break.
 */
#include "shell/help_viewer.h"

#include <cstring>

#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/sound.h"
#include "screen/window.h"

namespace {

enum { FKEY_HELP = 1, FKEY_LEAVE = 10 };

// The history of topics, the first being the context the toolkit passed.
struct HelpHistory {
    int topics[HELP_HISTORY_SIZE] = {};
    int depth = 0;

    // Needs a depth of at least 1: help_viewer pushes the context first and pops only above depth
    // 1.
    int top() const { return topics[depth - 1]; }
    void push(int topic) {
        if (depth == HELP_HISTORY_SIZE) {
            // With 99 entries, indexes 1 to 98 slide to 0 to 97 and the new topic lands at 98.
            std::memmove(topics, topics + 1, sizeof(int) * (HELP_HISTORY_SIZE - 1));
            depth--;
        }
        topics[depth++] = topic;
    }
};

// What lay on the screen when help started.
struct HelpSave {
    CursorInfo cursor;
    int cursor_state = 0;
    uint8_t cells[SCREEN_CELL_BYTES] = {};
};

HelpSave g_save;

// F1 on the help on help: screen 3 with the error beep until a key.
void help_on_help_key() {
    screen_open(SCREEN_HELP_ON_HELP_KEY);
    error_beep();
    key_wait(FKEY_MASK_NONE, 0);
    screen_close(SCREEN_HELP_ON_HELP_KEY);
}

}  // namespace

void help_viewer(int context) {
    HelpHistory history;
    history.push(context);
    cursor_get(&g_save.cursor);
    g_save.cursor_state = cursor_state();
    save_rect(0, 0, 24, 79, g_save.cells);
    cursor_hide();
    for (;;) {
        int topic = history.top();
        int chosen = menu_run(topic, 0, MENU_OPEN | MENU_UNLOAD);
        // A function key or Esc voids the menu's choice; the 0 ends help unless a branch below
        // takes the key.
        int next = fkey_index || escape_flag ? 0 : chosen;
        if (fkey_index == FKEY_HELP) {
            if (topic == HELP_ON_HELP) {
                help_on_help_key();
                continue;
            }
            next = HELP_ON_HELP;
        } else if (fkey_index == FKEY_LEAVE) {
            break;
        } else if (escape_flag && history.depth > 1) {
            history.depth--;
            continue;
        }
        if (next == 0) break;
        history.push(next);
    }
    restore_rect(0, 0, 24, 79, g_save.cells);
    cursor_set_state(g_save.cursor_state);
    cursor_set(g_save.cursor);
}
