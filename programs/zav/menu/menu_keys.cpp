// The menu's key filter, its requests and the launch at a hit.
#include "programs/zav/menu/menu_keys.h"

#include "db/db.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/window.h"
#include "shell/hot_keys.h"
#include "shell/program_launch.h"
#include "shell/suite_files.h"

namespace {

enum : uint16_t {
    RAW_ALT_S = 0x1F00, RAW_ALT_F = 0x2100, RAW_ALT_R = 0x1300, RAW_ALT_C = 0x2E00,
    RAW_ALT_X = 0x2D00, RAW_ALT_M = 0x3200, RAW_ALT_F3 = 0x6A00, RAW_ALT_F4 = 0x6B00,
    RAW_ALT_T = 0x1400, RAW_ALT_D = 0x2000, RAW_ALT_A = 0x1E00, RAW_ALT_H = 0x2300,
};

MenuRequest g_request = MENU_NO_REQUEST;
LaunchSlot g_launch;
ResetHook g_reset_hook = nullptr;
bool g_busy = false;   // a hot key's own screen is showing

// Passes the key on with the request pending.
int request(uint16_t raw, MenuRequest r) {
    g_request = r;
    fkey_index = FKEY_MENU_REQUEST;
    return raw;
}

// The live records of a set; 0 when it cannot be opened.
uint32_t records_of(int set) {
    if (!set_open(set)) return 0;
    uint32_t n = set_record_count(set);
    set_close(set);
    return n;
}

// Alt+S, Alt+F, Alt+R: the view when its set holds records, else the
// modules' texts for an empty set.
int switch_key(uint16_t raw, int set, MenuRequest r, const char* none, bool none_is_error) {
    if (records_of(set) != 0) return request(raw, r);
    if (none_is_error) pending_error = none;
    else pending_info = none;
    return 0;
}

// Alt+C: screen 58 asks; any key but Esc resets all data.
int reset_key(uint16_t raw) {
    screen_open(SCREEN_RESET_QUESTION);
    int key = key_wait(FKEY_MASK_NONE, 0);
    escape_flag = 0;
    screen_close(SCREEN_RESET_QUESTION);
    screen_unload(SCREEN_RESET_QUESTION);
    if (key == KEY_ESC) return 0;
    reset_suite_data();
    if (g_reset_hook) g_reset_hook();
    pending_info = "All data reset: every result is gone";
    return request(raw, MENU_TO_MAIN);
}

// Alt+F3, Alt+F4: the hit under the bar, else the prompt of the modules.
int launch_key(uint16_t raw, int kind) {
    std::string path;
    int32_t line = 0;
    if (g_launch.target && g_launch.target(g_launch.context, &path, &line)) {
        menu_launch(kind, path, line);
        return 0;
    }
    return hot_key_filter(raw);
}

}  // namespace

MenuRequest menu_request() { return g_request; }
void menu_request_set(MenuRequest r) { g_request = r; }
MenuRequest menu_request_take() {
    MenuRequest r = g_request;
    g_request = MENU_NO_REQUEST;
    return r;
}

LaunchSlot menu_launch_slot_set(LaunchSlot slot) {
    LaunchSlot before = g_launch;
    g_launch = slot;
    return before;
}

void menu_set_reset_hook(ResetHook hook) { g_reset_hook = hook; }

void menu_launch(int kind, const std::string& dos_path, int32_t line) {
    if (!set_open(SET_CONFIG)) return;
    if (rec_first(SET_CONFIG)) launch_program(kind, dos_path.c_str(), line);
    set_close(SET_CONFIG);
    cursor_hide();
}

int menu_key_filter(uint16_t raw) {
    // While a hot key's own screen waits (the reset question, a prompt),
    // the keys go to it.
    if (g_busy) return raw;
    switch (raw) {
    case RAW_ALT_X: return request(raw, MENU_LEAVE);
    case RAW_ALT_M: return request(raw, MENU_TO_MAIN);
    case RAW_ALT_S: return switch_key(raw, SET_HITS, MENU_TO_SEARCH, "No search analysis available", false);
    case RAW_ALT_F: return switch_key(raw, SET_FUNCTIONS, MENU_TO_FUNCTIONS, "No function analysis available", true);
    case RAW_ALT_R:
        return switch_key(raw, SET_REPLACE_HITS, MENU_TO_REVIEW, "No search & replace analysis available", false);
    case RAW_ALT_C: {
        g_busy = true;
        int r = reset_key(raw);
        g_busy = false;
        return r;
    }
    case RAW_ALT_F3:
    case RAW_ALT_F4: {
        g_busy = true;
        int r = launch_key(raw, raw == RAW_ALT_F3 ? LAUNCH_VIEWER : LAUNCH_EDITOR);
        g_busy = false;
        return r;
    }
    case RAW_ALT_T:
    case RAW_ALT_D:
    case RAW_ALT_A:
    case RAW_ALT_H: return hot_key_filter(raw);
    default: return raw;
    }
}
