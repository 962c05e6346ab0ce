// The message area of a screen: a run of cells inside the window where
// prompts and pending messages appear. Its buffer holds the shown length
// (first word) and the cells that lay under the area before the first
// text, so that shorter texts and the clear put them back.
//
// Buffer layout:
//   OFFSET SIZE       MEANING
//   0      2          length of the text shown (0 = nothing shown)
//   2      2 * width  saved cells (character, attribute)
#include <cstdlib>
#include <cstring>

#include "platform/video.h"
#include "screen/display.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/text_util.h"
#include "screen/window.h"

namespace {

struct Area {
    int row = 0;
    int col = 0;
    int width = 0;
};

// The area's absolute place, clipped to the screen.
Area area_of(const ScreenRecord* rec) {
    Area a;
    a.row = screen_abs_row(rec, rec->msg_row);
    a.col = screen_abs_col(rec, rec->msg_column);
    a.width = rec->msg_width;
    if (a.row >= VIDEO_ROWS || a.col >= VIDEO_COLS) a.width = 0;
    if (a.col + a.width > VIDEO_COLS) a.width = VIDEO_COLS - a.col;
    return a;
}

int shown_length(const uint8_t* buf) { return buf[0] | (buf[1] << 8); }

void set_shown_length(uint8_t* buf, int n) {
    buf[0] = static_cast<uint8_t>(n & 0xFF);
    buf[1] = static_cast<uint8_t>(n >> 8);
}

void restore_cells(const Area& a, const uint8_t* buf, int from, int to) {
    if (to > a.width) to = a.width;
    for (int i = from; i < to; i++)
        put_char_at(a.row, a.col + i, buf[2 + 2 * i], buf[3 + 2 * i]);
}

}  // namespace

void window_message(ScreenRecord* rec, const char* text) {
    if (!rec) return;
    Area a = area_of(rec);
    if (a.width <= 0) return;
    if (!rec->message_buffer) {
        rec->message_buffer = static_cast<uint8_t*>(std::calloc(2 * rec->msg_width + 2, 1));
        if (!rec->message_buffer) return;
    }
    uint8_t* buf = rec->message_buffer;

    char line[VIDEO_COLS + 1];
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(a.width)) n = a.width;
    std::memcpy(line, text, n);
    line[n] = 0;
    if (rec->flags & SCREEN_CENTRE_MESSAGES) text_centre(line, a.width);
    int len = static_cast<int>(std::strlen(line));

    int old = shown_length(buf);
    if (old == 0)
        for (int i = 0; i < a.width; i++) {
            uint16_t cell = get_cell_at(a.row, a.col + i);
            buf[2 + 2 * i] = static_cast<uint8_t>(cell & 0xFF);
            buf[3 + 2 * i] = static_cast<uint8_t>(cell >> 8);
        }
    put_text(a.row, a.col, len, screen_attr(rec, 9), line);
    if (old > len) restore_cells(a, buf, len, old);
    set_shown_length(buf, len);
}

void window_message_pending(ScreenRecord* rec) {
    if (!rec) return;
    if (pending_error && *pending_error) {
        window_message(rec, pending_error);
        alert_beep();
        pending_error = "";
    } else if (pending_info && *pending_info) {
        window_message(rec, pending_info);
        pending_info = "";
    }
}

void window_message_clear(ScreenRecord* rec) {
    if (!rec || !rec->message_buffer) return;
    Area a = area_of(rec);
    if (a.width > 0) restore_cells(a, rec->message_buffer, 0, shown_length(rec->message_buffer));
    std::free(rec->message_buffer);
    rec->message_buffer = nullptr;
}

void screen_message(int number, const char* text) { window_message(screen_find(number), text); }

void screen_message_pending(int number) { window_message_pending(screen_find(number)); }

void screen_message_clear(int number) { window_message_clear(screen_find(number)); }
