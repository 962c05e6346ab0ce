// The result view: drawing, moving, jumping, finding, launching.
#include "programs/zav/menu/result_view.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/ascii_case.h"
#include "programs/zav/menu/file_runs.h"
#include "programs/zav/menu/host_names.h"
#include "programs/zav/menu/menu_keys.h"
#include "programs/zav/menu/menu_screens.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/value.h"
#include "screen/window.h"
#include "shell/error_box.h"

namespace {

enum {
    HSCROLL_STEP = 8,
    // The furthest scroll at which the 80 columns shown still end inside OUTPUT_BLANK_CELLS: the
    // last one drawn is HSCROLL_MAX + 79.
    HSCROLL_MAX = OUTPUT_BLANK_CELLS - 80,
    // Counts the closing null, so a text to find has at most 60 characters.
    FIND_SIZE = 61,
    FIND_POLL_RECORDS = 256,
    // The records of a file's header and blank line before its first hit,
    // and of the summary after the last: a walk to the nearest hit is never
    // longer.
    NEAREST_HIT_RECORDS = 40,
    JUMP_LINE = 1,   // the first hit of a file shows below its header line
};

uint8_t attr_of(ResultView* v, int slot) {
    ScreenRecord* rec = screen_find(v->screen);
    return rec ? screen_attr(rec, slot) : 0x70;
}

// ---- drawing ----------------------------------------------------------------

void draw_title(ResultView* v) {
    put_text(0, 0, VIEW_TITLE_WIDTH + 1, attr_of(v, VIEW_SLOT_BAR), (" " + v->title).c_str());
}

std::string place_text(ResultView* v) {
    if (!output_read(&v->lines, v->pager.bar)) return "";
    char where[64];
    std::snprintf(where, sizeof where, "line %ld", static_cast<long>(output_line_number(v->lines)));
    std::string text;
    int32_t hit = output_hit_line(v->lines);
    std::string file = hit ? result_view_file_name(v) : "";
    if (!file.empty()) text = file + ":" + std::to_string(hit) + "   ";
    text += where;
    if (v->hscroll) text += "   from column " + std::to_string(v->hscroll + 1);
    return text;
}

void draw_status(ResultView* v) {
    std::string text = " " + place_text(v);
    if (v->hooks.status) text += "   " + v->hooks.status(v);
    put_text(VIEW_STATUS_ROW, 0, 80, attr_of(v, VIEW_SLOT_BAR), text.c_str());
}

void draw_rows(ResultView* v) {
    std::vector<uint32_t> rows = pager_rows(v->pager, v->rows);
    for (int i = 0; i < VIEW_ROWS; ++i) {
        int screen_row = VIEW_FIRST_ROW + i;
        uint32_t row = rows[i];
        // Rows past the end are 0, and so is the bar of an empty view; the test of `row` keeps
        // those from counting as the bar.
        bool bar = row && row == v->pager.bar;
        // Both ways of drawing below work on the record in v->lines, so each row must be read just
        // before it is drawn.
        if (!row || !output_read(&v->lines, row)) {
            put_text(screen_row, 0, 80, ATTR_NORMAL, i == 0 && !v->pager.top ? " (no lines)" : "");
        } else if (v->hooks.draw_row) {
            v->hooks.draw_row(v, row, screen_row, bar);
        } else {
            result_view_draw_cells(v, screen_row, bar);
        }
    }
}

// ---- the bar's file ---------------------------------------------------------

bool launch_target(void* context, std::string* dos_path, int32_t* line) {
    ResultView* v = static_cast<ResultView*>(context);
    // A header or summary line has no hit line and so gives no target.
    if (!output_read(&v->lines, v->pager.bar) || output_hit_line(v->lines) == 0) return false;
    *dos_path = output_dos_path(v->lines);
    *line = output_hit_line(v->lines);
    return !dos_path->empty();
}

// ---- jumps --------------------------------------------------------------------

bool probe_line(void* context, int32_t line, int32_t* at, std::string* key) {
    OutputLines* o = static_cast<OutputLines*>(context);
    // The seek moves the record of the view itself, so whoever probes must read its own row again
    // before asking for that row's fields. The line reported is taken from the record reached, not
    // copied from the one asked for.
    if (!output_seek(o, line)) return false;
    *at = output_line_number(*o);
    *key = output_file_key(*o);
    return true;
}

// The nearest hit from `row` on in `direction` (the row itself when it is
// one), within the few records a header or a summary takes; 0 none.
uint32_t nearest_hit(ResultView* v, uint32_t row, int direction) {
    for (int n = 0; row && n < NEAREST_HIT_RECORDS; ++n) {
        // On success v->lines is left on the hit's record.
        if (output_read(&v->lines, row) && output_hit_line(v->lines) != 0) return row;
        row = v->rows.step(v->rows.context, row, direction);
    }
    return 0;
}

// Shows the first hit of a file at the line below the top, its header
// line (the record before it) above.
void show_file(ResultView* v, uint32_t first_hit) { pager_show(&v->pager, v->rows, first_hit, JUMP_LINE); }

void next_file(ResultView* v) {
    // The run is looked up from a hit because header records still carry the file before them.
    uint32_t hit = nearest_hit(v, v->pager.bar, +1);
    RunProbe probe{&v->lines, probe_line};
    int32_t after = 0;
    bool more = hit && output_read(&v->lines, hit) &&
                run_after(probe, output_line_number(v->lines), output_file_key(v->lines), &after);
    uint32_t row = more ? output_seek(&v->lines, after) : 0;
    // What follows the last file's run may be a summary line, which has no hit line and counts as
    // no further file.
    if (!row || !output_read(&v->lines, row) || output_hit_line(v->lines) == 0) {
        pending_info = "No further file";
        return;
    }
    show_file(v, row);
}

void previous_file(ResultView* v) {
    uint32_t hit = nearest_hit(v, v->pager.bar, -1);
    RunProbe probe{&v->lines, probe_line};
    uint32_t row = 0;
    if (hit && output_read(&v->lines, hit)) {
        // The run of this file starts at its first hit; the records before
        // it (its header) still carry the file before.
        int32_t start = run_start(probe, output_line_number(v->lines), output_file_key(v->lines));
        uint32_t first = output_seek(&v->lines, start);
        uint32_t before = first ? v->rows.step(v->rows.context, first, -1) : 0;
        // Before the first file the record names no path, so `row` stays 0 and the message below
        // is shown.
        if (before && output_read(&v->lines, before) && !output_dos_path(v->lines).empty()) {
            int32_t earlier = run_start(probe, output_line_number(v->lines), output_file_key(v->lines));
            row = output_seek(&v->lines, earlier);
        }
    }
    if (!row) {
        pending_info = "No earlier file";
        return;
    }
    show_file(v, row);
}

// ---- finding ----------------------------------------------------------------

// The next row after the bar whose text holds v->find_text, regardless
// of case, going on from the first row after the last; 0 when none (or
// Esc stopped the search). *wrapped: the find went past the last row.
uint32_t find_from_bar(ResultView* v, bool* wrapped) {
    std::string wanted = ascii_lower(v->find_text);
    *wrapped = false;
    uint32_t start = v->pager.bar;
    uint32_t row = v->rows.step(v->rows.context, start, +1);
    for (long n = 1;; ++n) {
        // Running out of rows is allowed once, to go on from the first row; the second time ends
        // the find.
        if (!row) {
            if (*wrapped) return 0;
            *wrapped = true;
            row = v->rows.first(v->rows.context);
            if (!row) return 0;
        }
        // The keyboard is polled only at every 256th record, which keeps a long find quick but
        // still lets Esc stop it.
        if (n % FIND_POLL_RECORDS == 0 && raw_key_poll() == RAW_KEY_ESC) {
            pending_info = "Find stopped";
            return 0;
        }
        if (output_read(&v->lines, row) && ascii_lower(output_text(v->lines)).find(wanted) != std::string::npos)
            return row;
        // Tested after the comparison, so the bar's own line is looked at last. With five rows and
        // the bar on the third, the order is 4, 5, 1, 2, 3.
        if (row == start) return 0;
        row = v->rows.step(v->rows.context, row, +1);
    }
}

void find_again(ResultView* v) {
    if (v->find_text.empty()) {
        pending_info = "F7 asks for the text to find";
        return;
    }
    put_text(VIEW_STATUS_ROW, 0, 80, attr_of(v, VIEW_SLOT_BAR), (" Finding \"" + v->find_text + "\" ... Esc stops").c_str());
    bool wrapped = false;
    uint32_t row = find_from_bar(v, &wrapped);
    if (!row) {
        // A find stopped with Esc has already left its own message and must not be reported as not
        // found.
        if (!*pending_info) pending_error = "Not found";
        return;
    }
    if (wrapped) pending_info = "Found from the first line on";
    // Puts the hit 7 rows below the top (22 / 3) where enough rows stand above it, so that its
    // surroundings show.
    pager_show(&v->pager, v->rows, row, VIEW_ROWS / 3);
}

void find_ask(ResultView* v) {
    static char text[FIND_SIZE];
    std::snprintf(text, sizeof text, "%s", v->find_text.c_str());
    // The form edits through value area 0, so the areas in use are saved here and put back before
    // any return below.
    save_value_areas();
    value_area_set(0, text, FIND_SIZE);
    int rc = form_edit(SCREEN_MENU_FIND, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, nullptr, -1, 0);
    bool escaped = rc < 0;
    restore_value_areas();
    cursor_hide();
    // Leaving the form this way keeps the earlier text, so F8 can still repeat it.
    if (escaped || menu_request() != MENU_NO_REQUEST) return;
    std::string typed = text;
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    // A text of blanks alone has been trimmed to nothing and also leaves the earlier one in place.
    if (typed.empty()) return;
    v->find_text = typed;
    find_again(v);
}

}  // namespace

void view_message_pending() {
    // An error goes before information; both are cleared below, so information passed over does
    // not turn up later.
    const char* text = *pending_error ? pending_error : pending_info;
    if (!*text) return;
    if (*pending_error) alert_beep();
    char line[81];
    // Pads or cuts to exactly 80 characters, to cover the whole row.
    std::snprintf(line, sizeof line, "%-80.80s", text);
    msg_show(line);
    pending_error = "";
    pending_info = "";
}

// Keeps the low four bits, the foreground, and clears the background: 0x1E becomes 0x0E. A black
// foreground would vanish on black, so 0x70 becomes 0x07.
uint8_t view_bar_attr(uint8_t attr) {
    uint8_t fg = attr & 0x0F;
    return fg ? fg : 0x07;
}

std::string result_view_file_name(ResultView* v) {
    std::string dos = output_dos_path(v->lines);
    if (dos.empty()) return "";
    return menu_host_path(dos);
}

void result_view_draw_cells(ResultView* v, int screen_row, bool bar) {
    for (int c = 0; c < 80; ++c) {
        uint8_t ch = 0, attr = 0;
        output_cell(v->lines, v->hscroll + c, &ch, &attr);
        put_char_at(screen_row, c, ch, bar ? view_bar_attr(attr) : attr);
    }
}

void result_view_draw(ResultView* v) {
    draw_title(v);
    draw_rows(v);
    draw_status(v);
}

void result_view_run(ResultView* v, uint32_t start_row) {
    // The row source works on v->lines and must be set before the first pager call.
    v->rows = output_rows(&v->lines);
    v->pager.height = VIEW_ROWS;
    if (start_row) pager_show(&v->pager, v->rows, start_row, 0);
    else pager_home(&v->pager, v->rows);
    screen_open(v->screen);
    // Points the launch keys at this view's bar; the slot held before is kept to be put back at
    // the end.
    LaunchSlot before = menu_launch_slot_set({launch_target, v});
    for (;;) {
        // Everything is drawn anew for each key, which also replaces the "Finding" line on the
        // status row. The message comes after it because it lies over the screen.
        result_view_draw(v);
        view_message_pending();
        int key = key_wait(FKEY_MASK_NONE, v->help);
        msg_clear();
        // A request of the menu ends the view before the key is looked at.
        if (menu_request() != MENU_NO_REQUEST) break;
        // The hook sees each key ahead of the switch, so it can take even Esc or an arrow. `leave`
        // counts only when the hook returns true.
        if (v->hooks.key && v->hooks.key(v, key)) {
            if (v->leave) break;
            continue;
        }
        switch (key) {
        case KEY_DOWN: pager_line(&v->pager, v->rows, +1); break;
        case KEY_UP: pager_line(&v->pager, v->rows, -1); break;
        case KEY_PGDN: pager_page(&v->pager, v->rows, +1); break;
        case KEY_PGUP: pager_page(&v->pager, v->rows, -1); break;
        case KEY_HOME:
        case KEY_CTRL_HOME: pager_home(&v->pager, v->rows); break;
        case KEY_END:
        case KEY_CTRL_END: pager_end(&v->pager, v->rows); break;
        case KEY_RIGHT: v->hscroll = v->hscroll + HSCROLL_STEP > HSCROLL_MAX ? HSCROLL_MAX : v->hscroll + HSCROLL_STEP; break;
        // Stops at column 0: from 8 or less it goes straight there.
        case KEY_LEFT: v->hscroll = v->hscroll > HSCROLL_STEP ? v->hscroll - HSCROLL_STEP : 0; break;
        case KEY_CTRL_RIGHT:
        case KEY_CTRL_PGDN: next_file(v); break;
        case KEY_CTRL_LEFT:
        case KEY_CTRL_PGUP: previous_file(v); break;
        case KEY_F7: find_ask(v); break;
        case KEY_F8: find_again(v); break;
        case KEY_F9:
            if (v->hooks.print) v->hooks.print(v);
            break;
        // A break here would leave only the switch, not the loop.
        case KEY_ESC: goto done;
        case KEY_NONE: break;
        default: error_beep(); break;
        }
    }
done:
    // Every way out of the loop passes here, so the launch slot no longer refers to `v` once the
    // caller has it back.
    menu_launch_slot_set(before);
    screen_close(v->screen);
    screen_unload(v->screen);
}
