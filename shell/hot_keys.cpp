// The global hot keys: the view switches, the clock, the about and key
// overview screens, the reset of all data, and leaving the module.
#include "shell/hot_keys.h"

#include <cstdio>

#include "db/data_file.h"
#include "db/set_open.h"
#include "platform/message_log.h"
#include "screen/date.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/window.h"
#include "shell/dos_shell.h"
#include "shell/help_viewer.h"
#include "shell/program_launch.h"
#include "shell/start_place.h"
#include "shell/suite_files.h"

namespace {

// Raw key words of the hot keys.
enum : uint16_t {
    RAW_ALT_S = 0x1F00, RAW_ALT_F = 0x2100, RAW_ALT_R = 0x1300, RAW_ALT_T = 0x1400,
    RAW_ALT_D = 0x2000, RAW_ALT_A = 0x1E00, RAW_ALT_H = 0x2300, RAW_ALT_F3 = 0x6A00,
    RAW_ALT_F4 = 0x6B00, RAW_ALT_C = 0x2E00, RAW_ALT_X = 0x2D00, RAW_ALT_M = 0x3200,
    RAW_CTRL_M = 0x320D, RAW_CTRL_LEFT = 0x7300, RAW_CTRL_RIGHT = 0x7400,
};

enum { CLOCK_ROW = 0, CLOCK_COLUMN = 64, CLOCK_WIDTH = 15 };

// A switch to one of the three result views of the menu program.
struct ViewSwitch {
    uint16_t raw;
    int target;                  // the set the view shows
    int sources[2];              // one of them is open in another view
    int number;                  // the function-key number for the caller
    const char* only_text;       // neither source open: an error
    const char* none_text;       // the target set is empty
    bool none_is_error;          // else information
    int closes[2];               // levels closed afterwards, in this order
};

const ViewSwitch kViews[] = {
    {RAW_ALT_S, SET_HITS, {SET_FUNCTIONS, SET_REPLACE_HITS}, FKEY_VIEW_SEARCH,
     "ALT-S is only available from another output screen", "No search analysis available", false,
     {SET_FUNCTIONS, SET_REPLACE_HITS}},
    {RAW_ALT_F, SET_FUNCTIONS, {SET_HITS, SET_REPLACE_HITS}, FKEY_VIEW_FUNCTIONS,
     "ALT-F is only available from another output screen", "No function analysis available", true,
     {SET_FUNCTIONS, SET_REPLACE_HITS}},
    {RAW_ALT_R, SET_REPLACE_HITS, {SET_FUNCTIONS, SET_HITS}, FKEY_VIEW_REPLACE,
     "ALT-R is only available from another output screen", "No search & replace analysis available",
     false, {SET_FUNCTIONS, SET_HITS}},
};

// Prepares the sets for the view and sets its number when it has records;
// the key goes on to the toolkit in every case.
int switch_view(const ViewSwitch& v) {
    if (!set_is_open(v.sources[0]) && !set_is_open(v.sources[1])) {
        pending_error = v.only_text;
        return v.raw;
    }
    if (set_open(v.target) && set_record_count(v.target) != 0) {
        fkey_index = uint8_t(v.number);
    } else if (v.none_is_error) {
        pending_error = v.none_text;
    } else {
        pending_info = v.none_text;
    }
    for (int s : v.closes)
        if (set_is_open(s)) set_close(s);
    return v.raw;
}

// The actions that show a screen of their own. While one runs, its own key
// is passed on to the screen that waits (closing it as any key does): the
// same screen opened a second time would be closed and unloaded under the
// first.
enum Busy : unsigned {
    BUSY_ABOUT = 1, BUSY_OVERVIEW = 2, BUSY_RESET = 4, BUSY_SHELL = 8, BUSY_PROMPT = 16,
};
unsigned g_busy = 0;

// Runs `action` as `flag`, or passes the key on while that action runs.
int run_once(unsigned flag, uint16_t raw, int (*action)(int), int arg) {
    if (g_busy & flag) return raw;
    g_busy |= flag;
    int result = action(arg);
    g_busy &= ~flag;
    return result;
}

// Shows a screen until a key is pressed, then closes and unloads it.
int show_until_key(int number) {
    screen_open(number);
    key_wait(FKEY_MASK_NONE, 0);
    screen_close(number);
    screen_unload(number);
    return 0;
}

// Alt+C: screen 58 asks; Esc leaves everything as it was, any other key
// resets all data and leaves the module.
int reset_after_question(int) {
    screen_open(SCREEN_RESET_QUESTION);
    int key = key_wait(FKEY_MASK_NONE, 0);
    escape_flag = 0;
    if (key == KEY_ESC) {
        screen_close(SCREEN_RESET_QUESTION);
        return 0;
    }
    reset_suite_data();
    message_log_fact(FACT_DATA_RESET, 0, "");
    leave_module(EXIT_LEAVE_SUITE);
}

// Alt+D: the DOS shell, its result reported.
int shell_key(int) {
    report_child_result(dos_shell());
    return 0;
}

// Alt+F3 and Alt+F4: the view or edit prompt.
int launch_key(int kind) {
    view_edit_prompt(kind);
    return 0;
}

// Sets a function-key number and passes the key on.
int number_key(uint16_t raw, int number) {
    fkey_index = uint8_t(number);
    return raw;
}

}  // namespace

void show_clock() {
    TimeParts now = time_parts();
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d:%02d", date_text(today()), now.hours, now.minutes);
    put_text(CLOCK_ROW, CLOCK_COLUMN, CLOCK_WIDTH, colours_standard[SLOT_MESSAGE], text);
}

void leave_module(int code) {
    message_log_fact(FACT_LEFT, code, "");
    start_place_restore();
    save_browse_places();
    close_suite();
    startup_screen_restore_exit(code);
}

int hot_key_filter(uint16_t raw) {
    for (const ViewSwitch& v : kViews)
        if (raw == v.raw) return switch_view(v);
    switch (raw) {
    case RAW_ALT_T: show_clock(); return 0;
    case RAW_ALT_D: return run_once(BUSY_SHELL, raw, shell_key, 0);
    case RAW_ALT_A: return run_once(BUSY_ABOUT, raw, show_until_key, SCREEN_ABOUT);
    case RAW_ALT_H: return run_once(BUSY_OVERVIEW, raw, show_until_key, SCREEN_KEY_OVERVIEW);
    case RAW_ALT_F3: return run_once(BUSY_PROMPT, raw, launch_key, LAUNCH_VIEWER);
    case RAW_ALT_F4: return run_once(BUSY_PROMPT, raw, launch_key, LAUNCH_EDITOR);
    case RAW_ALT_C: return run_once(BUSY_RESET, raw, reset_after_question, 0);
    case RAW_ALT_X: leave_module(EXIT_LEAVE_SUITE);
    case RAW_ALT_M: leave_module(EXIT_TO_MENU);
    case RAW_CTRL_M: return number_key(raw, FKEY_CTRL_M);
    case RAW_CTRL_LEFT: return number_key(raw, FKEY_CTRL_LEFT);
    case RAW_CTRL_RIGHT: return number_key(raw, FKEY_CTRL_RIGHT);
    default: return raw;
    }
}

void hot_keys_install() {
    set_key_filter(hot_key_filter);
    set_help_hook(help_viewer);
}
