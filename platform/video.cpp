// The video memory and the BIOS cursor of the one 80x25 text page. The
// console back ends read them when they draw or log a snapshot.
#include "platform/video.h"

namespace {

uint8_t g_video[VIDEO_BYTES] = {};
bool g_video_ready = false;
// Colour start-up shape: scan lines 6..7, at the top-left corner.
uint8_t g_cursor_start = 6;
uint8_t g_cursor_end = 7;
int g_cursor_row = 0;
int g_cursor_col = 0;

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

uint8_t* video_memory() {
    // A freshly booted text screen: blanks in light grey on black.
    if (!g_video_ready) {
        for (int i = 0; i < VIDEO_BYTES; i += 2) {
            g_video[i] = ' ';
            g_video[i + 1] = 0x07;
        }
        g_video_ready = true;
    }
    return g_video;
}

void bios_cursor_shape_set(uint8_t start, uint8_t end) {
    g_cursor_start = start;
    g_cursor_end = end;
}

void bios_cursor_shape_get(uint8_t* start, uint8_t* end) {
    if (start) *start = g_cursor_start;
    if (end) *end = g_cursor_end;
}

void bios_cursor_pos_set(int row, int col) {
    g_cursor_row = clamp(row, 0, VIDEO_ROWS - 1);
    g_cursor_col = clamp(col, 0, VIDEO_COLS - 1);
}

void bios_cursor_pos_get(int* row, int* col) {
    if (row) *row = g_cursor_row;
    if (col) *col = g_cursor_col;
}

void bios_scroll_clear(int top, int left, int bottom, int right, uint8_t attr) {
    // The BIOS clips the window to the screen; an empty window does nothing.
    top = clamp(top, 0, VIDEO_ROWS - 1);
    bottom = clamp(bottom, 0, VIDEO_ROWS - 1);
    left = clamp(left, 0, VIDEO_COLS - 1);
    right = clamp(right, 0, VIDEO_COLS - 1);
    uint8_t* mem = video_memory();
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            mem[(r * VIDEO_COLS + c) * 2] = ' ';
            mem[(r * VIDEO_COLS + c) * 2 + 1] = attr;
        }
    }
}
