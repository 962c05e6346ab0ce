// Shared pieces of the window, menu, form and dialogue tests: screen
// records built in the test (fields and their buffers owned by the
// builder), an error hook that records instead of ending the program, and
// the beeps of the headless console's log.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "screen/error_hook.h"
#include "screen/screen_record.h"
#include "screen/value.h"
#include "screen/window.h"
#include "test_support.h"

// A screen record with its fields, owning every buffer it points to.
struct TestScreen {
    ScreenRecord rec;
    std::deque<Field> fields;
    std::deque<std::string> texts;

    TestScreen(int top, int left, int bottom, int right, int border = 1) {
        rec.top = uint8_t(top);
        rec.left = uint8_t(left);
        rec.bottom = uint8_t(bottom);
        rec.right = uint8_t(right);
        rec.border_width = uint8_t(border);
    }

    char* keep(const std::string& s, size_t size = 0) {
        texts.push_back(s);
        if (size > s.size()) texts.back().resize(size, '\0');
        return texts.back().data();
    }

    // Appends a field to the end of the chain.
    Field& add(uint8_t flags, int row, int col, int width) {
        fields.emplace_back();
        Field& f = fields.back();
        f.flags = flags;
        f.row = uint8_t(row);
        f.column = uint8_t(col);
        f.width = uint8_t(width);
        if (fields.size() > 1) fields[fields.size() - 2].next = &f;
        else rec.fields = &f;
        return f;
    }

    Field& item(int row, int col, const std::string& text, int id, int hot = 0) {
        Field& f = add(FIELD_MENU_ITEM, row, col, int(text.size()));
        f.text = keep(text);
        f.id = uint16_t(id);
        f.hot_key_or_tab = uint8_t(hot);
        return f;
    }

    // A data field of the group (FIELD_INPUT or FIELD_DISPLAY) with its
    // display buffer, showing value area `area` occurrence `occ`.
    Field& data(uint8_t group, int row, int col, int width, uint16_t type_word, int area,
                int occ = 0, int tab = 0) {
        Field& f = add(group, row, col, width);
        f.text = keep("", width + 1);
        f.id = uint16_t((99 << 8) | area);
        f.id2 = uint16_t(occ);
        f.type_word = type_word;
        f.hot_key_or_tab = uint8_t(tab);
        f.colour_slot = 3;
        return f;
    }

    void background(const std::string& bg) { rec.background = keep(bg); }
    void title(const std::string& t, int offset, int slot = 5) {
        rec.title = keep(t);
        rec.title_offset = uint8_t(offset);
        rec.title_slot = uint8_t(slot);
    }
};

// Errors reported through the hook, kept instead of ending the program.
struct ErrorLog {
    static std::vector<std::pair<int, std::string>>& entries() {
        static std::vector<std::pair<int, std::string>> e;
        return e;
    }
    static void hook(int code, const char* detail) { entries().emplace_back(code, detail); }
};

class WindowFixture : public ScreenFixture {
protected:
    std::string log_path;
    std::deque<TestScreen> screens;  // outlive the loaded list until TearDown
    ValueArea saved_areas[VALUE_AREA_COUNT];

    TestScreen& make(int top, int left, int bottom, int right, int border = 1) {
        return screens.emplace_back(top, left, bottom, right, border);
    }

    void SetUp() override {
        ScreenFixture::SetUp();
        for (int i = 0; i < VALUE_AREA_COUNT; i++) saved_areas[i] = value_areas[i];
        ErrorLog::entries().clear();
        set_error_hook(ErrorLog::hook);
        // The state of the last key read, as a fresh read leaves it.
        fkey_index = 0;
        escape_flag = 0;
        explode_enabled = false;
        // One log per process: CTest runs the tests of this program side by side.
        log_path = std::string(ZAV_BINARY_DIR) + "/test_window_beeps." + std::to_string(getpid()) + ".log";
        std::remove(log_path.c_str());
        console_set_screen_log(log_path.c_str(), false);
    }

    void TearDown() override {
        screen_unload_all();
        for (int i = 0; i < VALUE_AREA_COUNT; i++) value_areas[i] = saved_areas[i];
        console_set_screen_log(nullptr, false);
        std::remove(log_path.c_str());
        set_error_hook(nullptr);
        ScreenFixture::TearDown();
    }

    // Number of error beeps (900 Hz then 700 Hz) and alert beeps logged.
    int beeps(int frequency, int duration_ms) {
        std::ifstream in(log_path);
        std::string line, want = "--- beep " + std::to_string(frequency) + " " +
                                 std::to_string(duration_ms);
        int n = 0;
        while (std::getline(in, line))
            if (line == want) n++;
        return n;
    }
    int error_beeps() { return beeps(700, 50); }
    int alert_beeps() { return beeps(900, 170); }

    static std::vector<std::pair<int, std::string>>& errors() { return ErrorLog::entries(); }
};
