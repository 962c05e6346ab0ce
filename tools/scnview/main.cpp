// scnview: shows the screens of a screen file one at a time, as the
// programs draw them, so that a person can look at each one.
//
//   scnview FILE [NUMBER]
//
// PgDn / PgUp go to the next / previous screen that exists, Home and End
// to the first and last; digits and Enter go to a screen by number; Esc
// ends. The bottom row names the screen shown and any error its loading
// reported. Fields show the text stored in their display buffers (no
// program values are behind them).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "screen/display.h"
#include "screen/error_hook.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace {

int g_last_error = 0;
char g_last_detail[64] = "";

// Keeps the viewer running: a screen that cannot be loaded is reported on
// the status row instead of ending the program.
void note_error(int code, const char* detail) {
    g_last_error = code;
    std::snprintf(g_last_detail, sizeof g_last_detail, "%s", detail ? detail : "");
}

bool exists(int number) {
    g_last_error = 0;
    ScreenRecord* rec = screen_get(number);
    return rec != nullptr;
}

// The nearest screen that exists from `from` in steps of `step`, or -1.
int find_screen(int from, int step, int highest) {
    for (int n = from; n >= 0 && n <= highest; n += step)
        if (exists(n)) return n;
    return -1;
}

void status(const char* text) { put_text(24, 0, 80, 0x70, text); }

void show(int number, const char* typed) {
    screen_unload_all();
    clear_screen();
    g_last_error = 0;
    char line[160];  // put_text shows the first 80
    if (screen_open(number)) {
        menu_items_draw(number);
        form_show(number);
        std::snprintf(line, sizeof line,
                      " Screen %d   PgUp/PgDn other screens   number+Enter go to   Esc end  %s",
                      number, typed);
    } else {
        std::snprintf(line, sizeof line, " Screen %d: error %d %s   Esc end  %s", number,
                      g_last_error, g_last_detail, typed);
    }
    status(line);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: scnview FILE [NUMBER]\n");
        return 2;
    }
    toolkit_init();
    set_error_hook(note_error);
    if (screen_file_open(argv[1]) != 0) {
        std::fprintf(stderr, "scnview: cannot open %s (error %d)\n", argv[1], g_last_error);
        platform_exit(1);
    }
    int highest = screen_file_highest();
    int current = argc == 3 ? std::atoi(argv[2]) : find_screen(0, 1, highest);
    if (current < 0) current = 0;
    cursor_hide();

    char typed[8] = "";
    for (;;) {
        show(current, typed);
        int key = key_wait(0, 0);
        int next = -1;
        size_t len = std::strlen(typed);
        if (key == KEY_ESC) break;
        if (key >= '0' && key <= '9') {
            if (len + 1 < sizeof typed) typed[len] = static_cast<char>(key), typed[len + 1] = 0;
            continue;
        }
        if (key == KEY_BKSP && len > 0) {
            typed[len - 1] = 0;
            continue;
        }
        if (key == KEY_ENTER && len > 0) {
            current = std::atoi(typed);
            typed[0] = 0;
            continue;
        }
        switch (key) {
            case KEY_PGDN: next = find_screen(current + 1, 1, highest); break;
            case KEY_PGUP: next = find_screen(current - 1, -1, highest); break;
            case KEY_HOME: next = find_screen(0, 1, highest); break;
            case KEY_END: next = find_screen(highest, -1, highest); break;
            default: break;
        }
        if (next >= 0) current = next;
    }
    screen_unload_all();
    screen_file_close();
    clear_screen();
    platform_exit(0);
}
