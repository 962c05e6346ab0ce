// The two-line error box and the value-area save copy it uses.
#include "shell/error_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/database.h"
#include "platform/console.h"
#include "platform/message_log.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/text_util.h"
#include "screen/value.h"
#include "screen/window.h"

char error_line1[ERROR_LINE1_SIZE];
char error_line2[ERROR_LINE2_SIZE];

namespace {

// The saved copies of the value areas, innermost last. A save beyond the
// room is counted only, and its restore then does nothing.
enum { AREA_SAVE_DEPTH = 8 };
ValueArea saved_areas[AREA_SAVE_DEPTH][VALUE_AREA_COUNT];
int saved_depth = 0;
int saves_lost = 0;

// Cuts `line` to the box width into `out` (ERROR_BOX_WIDTH + 1 bytes) and
// centres it there.
void box_line(const char* line, char* out) {
    size_t n = strnlen(line, ERROR_BOX_WIDTH);
    memcpy(out, line, n);
    out[n] = 0;
    text_centre(out, ERROR_BOX_WIDTH);
}

}  // namespace

void error_set(const char* detail, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(error_line1, sizeof error_line1, format, ap);
    va_end(ap);
    snprintf(error_line2, sizeof error_line2, "%s", detail ? detail : "");
}

void save_value_areas() {
    if (saved_depth == AREA_SAVE_DEPTH) {
        ++saves_lost;
        return;
    }
    for (int i = 0; i < VALUE_AREA_COUNT; ++i) saved_areas[saved_depth][i] = value_areas[i];
    ++saved_depth;
}

void restore_value_areas() {
    if (saves_lost > 0) {
        --saves_lost;
        return;
    }
    if (saved_depth == 0) return;
    --saved_depth;
    for (int i = 0; i < VALUE_AREA_COUNT; ++i) value_areas[i] = saved_areas[saved_depth][i];
}

void error_box() {
    // In full for the program that started this one; the box cuts them.
    message_log_write(error_line1);
    if (error_line2[0]) message_log_write(error_line2);
    save_value_areas();
    char line1[ERROR_BOX_WIDTH + 1];
    char line2[ERROR_BOX_WIDTH + 1];
    box_line(error_line1, line1);
    box_line(error_line2, line2);
    value_area_set(AREA_ERROR_LINE1, line1, sizeof line1);
    value_area_set(AREA_ERROR_LINE2, line2, sizeof line2);

    alert_beep();
    if (screen_find(SCREEN_ERROR_BOX)) {
        // A box raised while another is waiting (by a hot key pressed at
        // it): shown in the same window, which then gets back the lines of
        // the first; closing it here would leave the first without its
        // screen.
        int pushed = screen_push();
        form_show(SCREEN_ERROR_BOX);
        key_wait(0, 0);
        if (pushed) screen_pop();
    } else if (screen_open(SCREEN_ERROR_BOX)) {
        form_show(SCREEN_ERROR_BOX);
        key_wait(0, 0);
        screen_close(SCREEN_ERROR_BOX);
        screen_unload(SCREEN_ERROR_BOX);
    }

    restore_value_areas();
    error_line1[0] = 0;
    error_line2[0] = 0;
}

void message_box_log(int number) {
    const ScreenRecord* rec = screen_find(number);
    if (!rec || !message_log_active()) return;
    const int border = screen_border(rec);
    std::string paragraph;
    auto flush = [&paragraph] {
        if (!paragraph.empty() && paragraph.rfind("Press any key", 0) != 0) message_log_write(paragraph.c_str());
        paragraph.clear();
    };
    for (int row = rec->top + border; row <= rec->bottom - border; ++row) {
        std::string text;
        for (int col = rec->left + border; col <= rec->right - border; ++col)
            text += static_cast<char>(cell_char(get_cell_at(row, col)));
        size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) {
            flush();
            continue;
        }
        text = text.substr(first, text.find_last_not_of(' ') - first + 1);
        paragraph += (paragraph.empty() ? "" : " ") + text;
    }
    flush();
}

void error_box_exit() {
    error_box();
    job_exit_error();
}

void job_exit_error() {
    // Whatever the job wrote before the error stays: the database is
    // closed so that its files are complete.
    db_close();
    platform_exit(EXIT_JOB_ERROR);
}
