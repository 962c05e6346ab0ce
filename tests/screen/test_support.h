// Shared fixture of the video, keyboard and message line tests: a headless
// console with a key script, colour video, no hooks, a screen filled with a
// known pattern.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/video.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"

// Fills every cell with `ch` and `attr`.
inline void fill_screen(uint8_t ch, uint8_t attr) {
    uint8_t* mem = video_memory();
    for (int i = 0; i < VIDEO_BYTES; i += 2) {
        mem[i] = ch;
        mem[i + 1] = attr;
    }
}

// A distinct character per cell of a row, so restores show where they went.
inline void fill_pattern() {
    uint8_t* mem = video_memory();
    for (int i = 0; i < VIDEO_BYTES / 2; ++i) {
        mem[i * 2] = uint8_t('A' + i % 26);
        mem[i * 2 + 1] = uint8_t(i % 7 + 1);
    }
}

// The characters of `count` cells from (row, col).
inline std::string screen_text(int row, int col, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += char(video_memory()[((row * VIDEO_COLS + col) + i) * 2]);
    }
    return s;
}

inline uint8_t attr_at(int row, int col) {
    return video_memory()[(row * VIDEO_COLS + col) * 2 + 1];
}

class ScreenFixture : public ::testing::Test {
protected:
    // Runs the test with `script` as the waiting keys.
    void use_keys(const char* script) { console_use_script(script); }

    void SetUp() override {
        console_use_script("");
        set_idle_hook(nullptr);
        set_key_filter(nullptr);
        set_help_hook(nullptr);
        video_init();
        msg_clear();
        pending_error = "";
        pending_info = "";
        fill_pattern();
    }

    void TearDown() override {
        set_idle_hook(nullptr);
        set_key_filter(nullptr);
        set_help_hook(nullptr);
        msg_clear();
        while (screen_stack_depth() > 0) screen_pop();
    }
};
