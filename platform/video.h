// Video memory and the cursor: 80x25 cells of (character, attribute) in
// code page 437, written directly by the toolkit.
#pragma once
#include <cstdint>

enum { VIDEO_ROWS = 25, VIDEO_COLS = 80, VIDEO_BYTES = 4000 };

uint8_t* video_memory();                   // 4000 bytes, cell (r,c) at (r*80+c)*2

// Cursor shape (start and end scan line; bit 5 of start hides it) and
// position, as INT 10h functions 1, 2 and 3 keep them.
void bios_cursor_shape_set(uint8_t start, uint8_t end);
void bios_cursor_shape_get(uint8_t* start, uint8_t* end);
void bios_cursor_pos_set(int row, int col);
void bios_cursor_pos_get(int* row, int* col);
// INT 10h function 6 with AL = 0: blanks the rectangle with the attribute.
void bios_scroll_clear(int top, int left, int bottom, int right, uint8_t attr);
