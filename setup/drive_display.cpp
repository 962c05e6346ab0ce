// The drive display's keys and layouts.
#include "setup/drive_display.h"

#include <cstring>

#include "db/db.h"
#include "runner/runner.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/sound.h"
#include "screen/window.h"
#include "setup/drive_table.h"
#include "shell/start_place.h"
#include "shell/suite_files.h"

namespace {

enum Layout { LAYOUT_BYTES, LAYOUT_FILES, LAYOUT_BARS };

enum { VARIANT_ROWS = 8 };

struct Display {
    DriveTable table;
    int scenario = 0;
    Layout layout = LAYOUT_BYTES;
    Layout before_files = LAYOUT_BYTES;   // the layout F3 left
    int shown = 0;                         // screen open now, 0 none
};

int screen_of(const Display& d) {
    int base = d.layout == LAYOUT_BYTES ? SCREEN_DRIVES_BYTES
               : d.layout == LAYOUT_FILES ? SCREEN_DRIVES_FILES
                                          : SCREEN_DRIVES_BARS;
    return base + (d.table.drive_count > VARIANT_ROWS ? 1 : 0);
}

// Opens the current layout's screen (closing another one) and draws the
// table into it.
void show(Display* d) {
    int n = screen_of(*d);
    if (d->shown != n) {
        if (d->shown) screen_close(d->shown);
        screen_open(n);
        d->shown = n;
    }
    form_show(n);
}

Layout first_layout() {
    int option = 0;
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return LAYOUT_BYTES;
    if (rec_first(SET_CONFIG)) option = config[CFG_DRIVE_OPTION];
    set_close(SET_CONFIG);
    return option == 0 ? LAYOUT_BYTES : LAYOUT_BARS;
}

// Counts the files of every valid drive into the table. False when Esc
// stopped it.
bool count_all(DriveTable* t) {
    screen_open(SCREEN_COUNTING_FILES);
    bool done = true;
    t->files[DRIVE_TOTAL_ROW] = 0;
    for (int row = 0; row < t->drive_count && done; ++row) {
        if (!t->valid[row]) continue;
        int32_t n = count_files(t->drives[row]);
        if (n < 0) done = false;
        else {
            t->files[row] = n;
            t->files[DRIVE_TOTAL_ROW] += n;
        }
    }
    screen_close(SCREEN_COUNTING_FILES);
    if (!done) t->files[DRIVE_TOTAL_ROW] = 0;
    return done;
}

// F3: the file counts, counted the first time. False when the count was
// stopped (the layout before is current again and the drives are measured
// anew).
bool show_file_counts(Display* d) {
    d->before_files = d->layout;
    d->layout = LAYOUT_FILES;
    if (d->table.files[DRIVE_TOTAL_ROW] != 0 || count_all(&d->table)) return true;
    d->layout = d->before_files;
    return false;
}

// F5: the next scenario that names a drive (the scenario stays when none
// does); the file counts start again.
void next_scenario(Display* d) {
    form_clear(d->shown);
    for (int step = 1; step <= DRIVE_SCENARIOS; ++step) {
        int s = (d->scenario + step) % DRIVE_SCENARIOS;
        if (load_scenario(&d->table, s) > 0) {
            d->scenario = s;
            break;
        }
    }
    if (d->table.drive_count == 0) load_scenario(&d->table, d->scenario);
    memset(d->table.files, 0, sizeof d->table.files);
}

// One key of the display. False when it ends the display; *measure says
// whether the drives are measured again before the table is shown.
bool take_key(Display* d, int key, bool* measure) {
    *measure = true;
    switch (key) {
    case KEY_ESC: return false;
    case KEY_F2:
        if (d->layout == LAYOUT_FILES) d->layout = d->before_files;
        else d->layout = d->layout == LAYOUT_BYTES ? LAYOUT_BARS : LAYOUT_BYTES;
        return true;
    case KEY_F3:
        if (d->layout != LAYOUT_FILES) *measure = !show_file_counts(d);
        return true;
    case KEY_F5:
        if (d->layout != LAYOUT_FILES) next_scenario(d);
        return true;
    default:
        error_beep();
        return true;
    }
}

}  // namespace

int drive_display(int, char**) {
    static Display d;
    d = Display{};
    start_place_record();
    load_scenario(&d.table, 0);
    for (int n = SCREEN_DRIVES_BYTES; n <= SCREEN_DRIVES_BARS + 1; ++n) screen_get(n);
    d.layout = first_layout();
    drive_table_bind(&d.table);
    const uint16_t keys = fkey_bit(1) | fkey_bit(2) | fkey_bit(3) | fkey_bit(4) | fkey_bit(5);
    for (bool measure = true;;) {
        if (measure && !measure_drives(&d.table)) break;
        show(&d);
        if (!take_key(&d, key_wait(keys, DRIVES_HELP_CONTEXT), &measure)) break;
    }
    cursor_normal();
    if (d.shown) screen_close(d.shown);
    start_place_restore();
    run_child(runner_settings(), 0, "cls");
    close_suite();
    return 0;
}
