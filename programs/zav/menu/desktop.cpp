// The desktop and its clock.
#include "programs/zav/menu/desktop.h"

#include <cstdio>
#include <cstring>

#include "programs/zav/menu/menu_screens.h"
#include "screen/date.h"
#include "screen/display.h"
#include "screen/message_line.h"
#include "screen/window.h"
#include "shell/hot_keys.h"

namespace {

enum { CLOCK_ROW = 0, CLOCK_COLUMN = 64, CLOCK_WIDTH = 15 };

// The clock as show_clock writes it; false when the screen shows another
// text there.
bool clock_shows(const char* text) {
    for (int i = 0; i < CLOCK_WIDTH; ++i) {
        char want = i < int(std::strlen(text)) ? text[i] : ' ';
        if (char(cell_char(get_cell_at(CLOCK_ROW, CLOCK_COLUMN + i))) != want) return false;
    }
    return true;
}

}  // namespace

void desktop_draw() {
    screen_open(SCREEN_MENU_DESKTOP);
    show_clock();
}

void desktop_idle() {
    TimeParts now = time_parts();
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d:%02d", date_text(today()), now.hours, now.minutes);
    if (!clock_shows(text)) show_clock();
}
