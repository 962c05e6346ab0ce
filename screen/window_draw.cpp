// Drawing a window: the explode animation, the frame with its title, the
// shadow and the background text of the interior.
#include <cstring>

#include "platform/video.h"
#include "screen/display.h"
#include "screen/sound.h"
#include "screen/window.h"

namespace {

// Box characters in the order top-left, top-right, bottom-left,
// bottom-right, horizontal, vertical, title-left and title-right junction.
enum { BOX_TL, BOX_TR, BOX_BL, BOX_BR, BOX_H, BOX_V, BOX_JL, BOX_JR };
const uint8_t kBoxSingle[8] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xB4, 0xC3};
const uint8_t kBoxDouble[8] = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xB5, 0xC6};

enum { BG_END = 0x00, BG_NEWLINE = 0x0A, BG_ESCAPE = 0x1B };

bool on_screen(int row, int col) {
    return row >= 0 && row < VIDEO_ROWS && col >= 0 && col < VIDEO_COLS;
}

// Writes one cell, dropping cells off the screen.
void cell(int row, int col, uint8_t ch, uint8_t attr) {
    if (on_screen(row, col)) put_char_at(row, col, ch, attr);
}

void box_chars(uint8_t style, uint8_t out[8]) {
    if (style == 0) std::memcpy(out, kBoxSingle, 8);
    else if (style == 1) std::memcpy(out, kBoxDouble, 8);
    else std::memset(out, style, 8);
}

void draw_frame(const ScreenRecord* rec) {
    uint8_t box[8];
    box_chars(rec->box_style, box);
    uint8_t attr = screen_attr(rec, rec->border_slot);
    int top = rec->top, bottom = rec->bottom, left = rec->left, right = rec->right;

    // Top row, with the title set in at left + title offset.
    cell(top, left, box[BOX_TL], attr);
    int c = left + 1;
    if (rec->title_offset && rec->title) {
        // A title too long for the frame is cut before the right corner.
        auto tcell = [&](uint8_t ch, uint8_t a) {
            if (c < right) cell(top, c, ch, a);
            c++;
        };
        for (; c < left + rec->title_offset && c < right; c++) cell(top, c, box[BOX_H], attr);
        bool plain = rec->title_slot & 0x10;
        uint8_t tattr = screen_attr(rec, rec->title_slot & 0x0F);
        tcell(plain ? box[BOX_H] : box[BOX_JL], attr);
        tcell(' ', tattr);
        for (const char* t = rec->title; *t; t++) tcell(static_cast<uint8_t>(*t), tattr);
        tcell(' ', tattr);
        tcell(plain ? box[BOX_H] : box[BOX_JR], attr);
    }
    for (; c < right; c++) cell(top, c, box[BOX_H], attr);
    if (right > left) cell(top, right, box[BOX_TR], attr);

    if (bottom > top) {
        cell(bottom, left, box[BOX_BL], attr);
        for (c = left + 1; c < right; c++) cell(bottom, c, box[BOX_H], attr);
        if (right > left) cell(bottom, right, box[BOX_BR], attr);
    }
    for (int r = top + 1; r < bottom; r++) {
        cell(r, left, box[BOX_V], attr);
        cell(r, right, box[BOX_V], attr);
    }
}

void draw_shadow(const ScreenRecord* rec) {
    for (int r = rec->top + 1; r <= rec->bottom + 1; r++)
        for (int c = rec->right + 1; c <= rec->right + 2; c++)
            if (on_screen(r, c)) set_attr_run(r, c, 1, SHADOW_ATTR);
    for (int c = rec->left + 2; c <= rec->right; c++)
        if (on_screen(rec->bottom + 1, c)) set_attr_run(rec->bottom + 1, c, 1, SHADOW_ATTR);
}

// Paints the interior from the background text. Slot 0 at the start; the
// escapes change the attribute, write runs of spaces or literal bytes.
void draw_background(const ScreenRecord* rec) {
    int b = screen_border(rec);
    int top = rec->top + b, left = rec->left + b;
    int bottom = rec->bottom - b, right = rec->right - b;
    if (bottom < top || right < left) return;
    uint8_t attr = screen_attr(rec, 0);
    int row = top, col = left;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(rec->background ? rec->background : "");

    // Text past the interior's right edge or bottom is dropped.
    auto put = [&](uint8_t ch) {
        if (row <= bottom && col <= right) cell(row, col, ch, attr);
        col++;
    };
    auto fill_row = [&]() {
        for (; col <= right; col++)
            if (row <= bottom) cell(row, col, ' ', attr);
    };

    for (;;) {
        uint8_t ch = *p++;
        if (ch == BG_END) break;
        if (ch == BG_NEWLINE) {
            fill_row();
            row++;
            col = left;
            continue;
        }
        if (ch != BG_ESCAPE) {
            put(ch);
            continue;
        }
        uint8_t sel = *p++;
        if (sel == 0) break;  // a text cut inside an escape ends there
        if (sel >= 0x80) {
            for (int n = sel - 0x80; n > 0; n--) put(' ');
        } else if (sel >= 0x70) {
            attr = screen_attr(rec, sel - 0x70);
        } else if (sel % 4 == 0) {
            // The text ends at its first 00h byte, which is as far as a
            // loaded image is known to hold it: a count of 0, or a literal
            // run reaching that byte, ends the text there.
            int n = *p++;
            if (n == 0) break;
            for (; n > 0 && *p; n--) put(*p++);
            if (n > 0) break;
        } else if (sel % 4 == 1) {
            attr ^= 0x80;
        } else if (sel % 4 == 2) {
            put(BG_ESCAPE);
        }
    }
    // The rest of the current row and every row below down to the bottom.
    for (; row <= bottom; row++, col = left) fill_row();
}

// Grows a single-line box from the centre of the window to its full size,
// one step every 6 ms.
void explode(const ScreenRecord* rec) {
    ScreenRecord box{};
    box.left = static_cast<uint8_t>((rec->left + rec->right) / 2);
    box.right = static_cast<uint8_t>(box.left + 1);
    box.top = static_cast<uint8_t>((rec->top + rec->bottom) / 2);
    box.bottom = static_cast<uint8_t>(box.top + 1);
    box.border_width = rec->border_width;
    box.border_slot = rec->border_slot;
    std::memcpy(box.colours, rec->colours, sizeof box.colours);
    int b = screen_border(rec);
    for (int step = 0;; step++) {
        if (box.bottom - box.top > 2 * b - 1 && box.right - box.left > 2 * b - 1)
            bios_scroll_clear(box.top + b, box.left + b, box.bottom - b, box.right - b,
                              box.colours[0]);
        draw_frame(&box);
        if (box.top <= rec->top && box.bottom >= rec->bottom && box.left <= rec->left &&
            box.right >= rec->right)
            break;
        if (step % 2 == 1) {
            if (box.top > rec->top) box.top--;
            if (box.bottom < rec->bottom) box.bottom++;
        }
        if (box.left > rec->left) box.left--;
        if (box.right < rec->right) box.right++;
        delay_ms(6);
    }
}

}  // namespace

void screen_draw(ScreenRecord* rec) {
    if ((rec->flags & SCREEN_EXPLODE) && explode_enabled) explode(rec);
    if (rec->border_width) draw_frame(rec);
    if (rec->flags & SCREEN_SHADOW) draw_shadow(rec);
    draw_background(rec);
}
