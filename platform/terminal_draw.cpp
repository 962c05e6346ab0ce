// Frame rendering for the terminal back end.
#include "platform/terminal_draw.h"

#include <cstring>

#include "platform/cp437.h"

namespace {

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) to ANSI (red 1,
// green 2, yellow 3, blue 4, ...).
const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The terminal counts from 1, video memory from 0: cell (0,0) is "\x1b[1;1H".
void append_cup(std::string* out, int row, int col) {
    *out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

void render_row(const uint8_t* video, int row, bool mono, std::string* out) {
    append_cup(out, row, 0);
    // No attribute byte equals -1, so the first cell sends its colours whatever was set before;
    // after that a run of equal attributes shares one sequence.
    int shown_attr = -1;
    for (int c = 0; c < VIDEO_COLS; ++c) {
        const uint8_t* cell = video + (row * VIDEO_COLS + c) * 2;
        if (cell[1] != shown_attr) {
            *out += term_sgr(cell[1], mono);
            shown_attr = cell[1];
        }
        cp437_append_utf8(out, cell[0]);
    }
}

// Compares characters and attributes together, 160 bytes a row: row 2 starts at byte 320.
bool row_changed(const TermFrame& frame, const uint8_t* video, int row) {
    size_t off = static_cast<size_t>(row) * VIDEO_COLS * 2;
    return std::memcmp(frame.cells + off, video + off, VIDEO_COLS * 2) != 0;
}

}  // namespace

std::string term_sgr(uint8_t attr, bool mono) {
    if (mono) {
        // Drops the bright and blink bits, so 08h, 80h and 88h are invisible like 00h, and 78h is
        // reverse like 70h.
        int low = attr & 0x77;
        if (low == 0x00) return "\x1b[0;30;40m";
        if (low == 0x70) return attr & 0x80 ? "\x1b[0;30;107m" : "\x1b[0;30;47m";
        std::string sgr = (attr & 7) == 1 ? "\x1b[0;4;" : "\x1b[0;";
        return sgr + (attr & 8 ? "97" : "37") + ";40m";
    }
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    // Example: 1Eh has foreground 14, giving 90 + kAnsi[6] = 93, and background 1, giving 40 +
    // kAnsi[1] = 44.
    int fg_code = (fg & 8 ? 90 : 30) + kAnsi[fg & 7];
    int bg_code = (bg & 8 ? 100 : 40) + kAnsi[bg & 7];
    return "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(bg_code) + "m";
}

void term_render(TermFrame* frame, const uint8_t* video, const TermCursor& cursor,
                 std::string* out) {
    bool any_row = false;
    for (int r = 0; r < VIDEO_ROWS; ++r) {
        if (frame->valid && !row_changed(*frame, video, r)) continue;
        if (!any_row) *out += "\x1b[?25l";      // no cursor flicker while drawing
        any_row = true;
        render_row(video, r, frame->mono, out);
    }
    if (any_row) *out += "\x1b[0m";
    std::memcpy(frame->cells, video, VIDEO_BYTES);
    frame->valid = true;

    bool visible = (cursor.start & 0x20) == 0;
    // The insert shapes (3..7, 6..12) cover half the cell or more.
    bool block = cursor.end - (cursor.start & 0x1F) >= 3;
    bool moved = !frame->cursor_known || cursor.row != frame->cursor_row ||
                 cursor.col != frame->cursor_col;
    bool shape = !frame->cursor_known || block != frame->cursor_block;
    bool shown = !frame->cursor_known || visible != frame->cursor_visible;
    // Drawing a row hides the cursor and leaves it off its place, so any drawn row means placing
    // and showing it again. A cursor that is to stay hidden needs its own sequence only when no
    // row was drawn.
    if (visible && (any_row || moved || shape || shown)) {
        append_cup(out, cursor.row, cursor.col);
        if (shape) *out += block ? "\x1b[2 q" : "\x1b[4 q";
        *out += "\x1b[?25h";
    } else if (!visible && !any_row && shown) {
        *out += "\x1b[?25l";
    }
    frame->cursor_known = true;
    frame->cursor_visible = visible;
    frame->cursor_block = block;
    frame->cursor_row = cursor.row;
    frame->cursor_col = cursor.col;
}
