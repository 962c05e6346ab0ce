// Turning the video memory into terminal output: code page 437 as UTF-8,
// attributes as the 16 ANSI colours (the blink bit gives a bright
// background), the cursor position and shape. Only rows that changed since
// the last frame are sent. Pure: the caller writes the text to the terminal.
#pragma once
#include <cstdint>
#include <string>

#include "platform/video.h"

// What the terminal shows, as far as this renderer knows.
struct TermFrame {
    bool mono = false;                  // monochrome attributes (ZAV_VIDEO=mono)
    bool valid = false;                 // false: the next render sends everything
    uint8_t cells[VIDEO_BYTES] = {};
    bool cursor_known = false;
    bool cursor_visible = false;
    bool cursor_block = false;
    int cursor_row = 0;
    int cursor_col = 0;
};

struct TermCursor {
    uint8_t start = 6, end = 7;         // scan lines; bit 5 of start hides it
    int row = 0, col = 0;
};

// Appends to *out the escape sequences and text that bring the terminal from
// *frame to `video` with `cursor`, and updates *frame. Appends nothing when
// nothing changed.
void term_render(TermFrame* frame, const uint8_t* video, const TermCursor& cursor,
                 std::string* out);

// The SGR sequence of an attribute byte ("\x1b[0;FG;BGm"). Monochrome
// attributes as the monochrome adapter shows them: 00h and 08h invisible,
// 70h reverse, foreground 1 underlined, bit 3 bright, else grey on black.
std::string term_sgr(uint8_t attr, bool mono);
