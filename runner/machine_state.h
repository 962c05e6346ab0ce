// The state of the machine that a child run saves and gives back: screen,
// cursor and video mode, the mouse driver's state, the disk transfer
// address, the current drive and directory, and the PSP's handle table.
#pragma once
#include <cstdint>
#include <string>

#include "platform/video.h"

enum { MOUSE_STATE_MAX = 800, HANDLE_COPY_MAX = 255 };

struct ScreenCopy {
    bool saved = false;
    int page = 0;
    int row = 0, col = 0;
    uint8_t cells[VIDEO_BYTES] = {};
};

struct VideoState {
    int mode = 0;
    int page = 0;
    int row = 0, col = 0;
    uint8_t shape_start = 0, shape_end = 0;
};

struct MouseState {
    bool saved = false;
    uint8_t buffer[MOUSE_STATE_MAX] = {};
};

struct HandleState {
    bool saved = false;
    uint32_t dos_stack = 0;
    uint16_t count = 0;
    uint32_t table = 0;
    uint8_t handles[HANDLE_COPY_MAX] = {};
};

struct PlaceState {
    int drive = 0;
    std::string dir;
};

// With the save-screen option: page, cursor and the page's 2000 cells.
void screen_save(ScreenCopy* s);
void screen_restore(const ScreenCopy& s);

// Mode, page, cursor position and shape; then the cursor shape the child
// starts with (6-7 in text modes up to 3, 12-13 in mode 7).
void video_save(VideoState* v);
// The mode when it changed; with `all`, page and cursor too.
void video_restore(const VideoState& v, bool all);

// The mouse driver's state, when a driver is installed (INT 33h neither
// null nor at an IRET byte) and its state fits 800 bytes.
void mouse_save(MouseState* m);
void mouse_restore(const MouseState& m);

// The PSP's DOS stack pointer, handle count and handle-table pointer and a
// copy of the handles (DOS 3 and later). 14 when the count is above 255,
// else 0.
int handles_save(HandleState* h);
void handles_restore(const HandleState& h);

void place_save(PlaceState* p);
void place_restore(const PlaceState& p);
