// zavdemo: a stand-in for the suite's menu program that shows the console
// at work. It draws a framed window straight into video memory and echoes
// each key as its BIOS key word and name, until Esc.
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_env.h"
#include "platform/key_names.h"
#include "platform/video.h"

namespace {

const uint8_t kBackground = 0x17;   // grey on blue
const uint8_t kFrame = 0x1E;        // yellow on blue
const uint8_t kInner = 0x1B;        // light cyan on blue
const uint8_t kText = 0x1F;         // white on blue
const uint8_t kStatus = 0x70;       // black on grey

// The window and the echo area inside it.
const int kTop = 1, kLeft = 4, kBottom = 22, kRight = 75;
const int kEchoTop = 8, kEchoBottom = 21, kEchoLeft = 8;

void put(int row, int col, uint8_t ch, uint8_t attr) {
    uint8_t* cell = video_memory() + (row * VIDEO_COLS + col) * 2;
    cell[0] = ch;
    cell[1] = attr;
}

void put_text(int row, int col, const char* text, uint8_t attr) {
    for (; *text && col < VIDEO_COLS; ++text, ++col) put(row, col, static_cast<uint8_t>(*text), attr);
}

// Corner, horizontal and vertical characters: double 'C9 BB C8 BC CD BA',
// single 'DA BF C0 D9 C4 B3'.
void frame(int top, int left, int bottom, int right, const uint8_t* box, uint8_t attr) {
    for (int c = left + 1; c < right; ++c) {
        put(top, c, box[4], attr);
        put(bottom, c, box[4], attr);
    }
    for (int r = top + 1; r < bottom; ++r) {
        put(r, left, box[5], attr);
        put(r, right, box[5], attr);
    }
    put(top, left, box[0], attr);
    put(top, right, box[1], attr);
    put(bottom, left, box[2], attr);
    put(bottom, right, box[3], attr);
}

void draw_screen() {
    static const uint8_t kDouble[6] = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    static const uint8_t kSingle[6] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
    bios_scroll_clear(0, 0, VIDEO_ROWS - 1, VIDEO_COLS - 1, kBackground);
    bios_scroll_clear(kTop, kLeft, kBottom, kRight, kText);
    frame(kTop, kLeft, kBottom, kRight, kDouble, kFrame);
    put_text(kTop, 31, " ZAV console demo ", kFrame);
    frame(3, 8, 6, 71, kSingle, kInner);
    put_text(4, 10, "Press keys; Esc ends.", kText);
    put_text(5, 10, "cp437:", kText);
    const uint8_t glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, ' ', 0x01, 0x02, 0x03, 0x04, ' ', 0x82, 0xE1};
    for (size_t i = 0; i < sizeof glyphs; ++i) put(5, 17 + static_cast<int>(i), glyphs[i], kInner);
    bios_scroll_clear(24, 0, 24, 79, kStatus);
    put_text(24, 1, "zavdemo", kStatus);
    bios_cursor_shape_set(0x26, 7);                 // hidden
}

// Echoes a key on the next line of the echo area, scrolling it up when full.
void echo_key(uint16_t word, int* line) {
    if (*line > kEchoBottom) {
        uint8_t* mem = video_memory();
        for (int r = kEchoTop; r < kEchoBottom; ++r)
            std::memcpy(mem + (r * VIDEO_COLS + kEchoLeft) * 2,
                        mem + ((r + 1) * VIDEO_COLS + kEchoLeft) * 2, 40 * 2);
        *line = kEchoBottom;
    }
    bios_scroll_clear(*line, kEchoLeft, *line, kEchoLeft + 39, kText);
    char name_buf[8];
    char text[48];
    std::snprintf(text, sizeof text, "key %04X %s", word, key_name(word, name_buf));
    put_text(*line, kEchoLeft, text, kText);
    ++*line;
}

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    dos_env_init(argv[0]);
    console_open();
    draw_screen();
    int line = kEchoTop;
    for (;;) {
        uint16_t word = bios_key_read();
        echo_key(word, &line);
        if (word == 0x011B) break;
    }
    return 0;
}
