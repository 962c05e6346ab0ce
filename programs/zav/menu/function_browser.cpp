// The function browser and its lists.
#include "programs/zav/menu/function_browser.h"

#include <cstdio>
#include <vector>

#include "programs/zav/menu/host_names.h"
#include "programs/zav/menu/list_window.h"
#include "programs/zav/menu/menu_keys.h"
#include "programs/zav/menu/menu_screens.h"
#include "programs/zav/menu/reports.h"
#include "programs/zav/menu/result_view.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/window.h"

namespace {

// Shows one function with its callers above and its callees below, and runs lists over the same
// open data to pick a function from. Both entry functions open the data, get a name from their
// argument or from pick_function, and hand it to browse, which loads a Browser, redraws it before
// each key and moves between functions through go_to and the history. Rows are record numbers kept
// by a Pager and read afresh through function_row_read whenever they are drawn or used. While a
// list or the browser runs, its target function sits in the menu's launch slot, and the earlier
// slot is put back before the context goes away.
enum {
    TITLE_ROW = 0,
    FUNCTION_ROW = 1,
    CALLERS_HEAD_ROW = 2,
    CALLERS_FIRST_ROW = 3,
    // The screen is laid out without gaps: these nine rows are 3 to 11, the callees' head is 12,
    // their ten rows are 13 to 22, and the status row is 23. Changing one height means moving what
    // stands below it.
    CALLERS_ROWS = 9,
    CALLEES_HEAD_ROW = 12,
    CALLEES_FIRST_ROW = 13,
    CALLEES_ROWS = 10,
    STATUS_ROW = 23,
    LIST_FIRST_LINE = 1,
    LIST_LINES = 18,
    HISTORY_MAX = 200,
};

const char kNoAnalysis[] = "No function analysis available";

// The fixed attribute stands in when the screen has no record, so drawing goes on without one.
uint8_t attr_of(int screen, int slot) {
    ScreenRecord* rec = screen_find(screen);
    return rec ? screen_attr(rec, slot) : 0x1F;
}

// A row's file as the user knows it: its host name.
std::string file_of(const FunctionRow& f) { return menu_host_base(function_dos_path(f)); }
std::string place(const FunctionRow& f) { return file_of(f) + ":" + std::to_string(f.line); }

// ---- the lists --------------------------------------------------------------

struct FunctionListContext {
    FunctionRows rows;
    ListWindow window;
    Pager pager;
};

// File names are cut at 12 characters so that the numbers stay under their heading. Rows of
// FUNCTIONS_ELSEWHERE have no counts, and show the place of the call instead.
std::string list_line(FunctionList list, const FunctionRow& f) {
    char line[160];
    if (list == FUNCTIONS_ELSEWHERE)
        std::snprintf(line, sizeof line, " %-30s  called in %s", f.name.c_str(), place(f).c_str());
    else
        std::snprintf(line, sizeof line, " %-30s  %-12.12s %7ld %6d %6d", f.name.c_str(), file_of(f).c_str(),
                      static_cast<long>(f.line), f.calls, f.callers);
    return line;
}

void draw_function(void* c, uint32_t row, int screen_row, int column, int width, bool bar) {
    FunctionListContext* lc = static_cast<FunctionListContext*>(c);
    FunctionRow f;
    // A row that cannot be read is still drawn, as a blank line, so that older text does not stay
    // on the screen.
    std::string text = function_row_read(&lc->rows, row, &f) ? list_line(lc->rows.list, f) : "";
    put_text(screen_row, column, width, bar ? list_bar_attr(lc->window) : list_text_attr(lc->window), text.c_str());
}

bool list_target(void* c, std::string* dos_path, int32_t* line) {
    FunctionListContext* lc = static_cast<FunctionListContext*>(c);
    FunctionRow f;
    // On an empty list the bar is row 0, which function_row_read refuses, so there is nothing to
    // open.
    if (!function_row_read(&lc->rows, lc->pager.bar, &f)) return false;
    *dos_path = function_dos_path(f);
    *line = f.line;
    return true;
}

// The columns follow the widths in list_line: the name starts at column 1 and takes 30, so File
// stands at column 33. Change both together.
const char* list_heading(FunctionList list) {
    switch (list) {
    case FUNCTIONS_NOT_CALLED:
        return " Not called: Function             File            Line  Calls Called";
    case FUNCTIONS_ELSEWHERE: return " Called, defined elsewhere: Function and where it is called";
    default: return " Function                        File            Line  Calls Called";
    }
}

// Runs a list; returns the function picked with Enter ("" after Esc or a
// request).
std::string pick_function(FunctionData* d, FunctionList list) {
    FunctionListContext lc;
    lc.rows.data = d;
    lc.rows.list = list;
    lc.window.screen = SCREEN_MENU_FUNCTIONS;
    lc.window.first_line = LIST_FIRST_LINE;
    lc.window.lines = LIST_LINES;
    // The source keeps the address of lc.rows and the window that of lc, so both must stay in
    // place until list_run has returned for the last time.
    lc.window.source = function_rows(&lc.rows);
    lc.window.draw = draw_function;
    lc.window.context = &lc;
    lc.window.empty_text = d->analysis ? " No function in this list." : " No analysis: run zav analyse FILE..., then come back here.";
    ScreenRecord* rec = screen_open(SCREEN_MENU_FUNCTIONS);
    if (!rec) return "";
    put_text(screen_abs_row(rec, 0), screen_abs_col(rec, 0), rec->right - rec->left - 1, screen_attr(rec, SLOT_HOTKEY),
             list_heading(list));
    // The earlier slot is kept because a list can run on top of the browser, whose own target must
    // work again afterwards.
    LaunchSlot before = menu_launch_slot_set({list_target, &lc});
    std::string picked;
    for (;;) {
        window_message_pending(rec);
        int key = list_run(lc.window, &lc.pager, FKEY_MASK_NONE, HELP_FUNCTIONS);
        window_message_clear(rec);
        // Zero or Esc leaves with `picked` still empty, which the callers take as no choice.
        if (!key || key == KEY_ESC) break;
        FunctionRow f;
        // Enter on an empty list fails the read and falls through to the beep, as does a key the
        // list does not handle; the loop then goes on with the same pager, so the bar keeps its
        // place.
        if (key == KEY_ENTER && function_row_read(&lc.rows, lc.pager.bar, &f)) {
            picked = f.name;
            break;
        }
        error_beep();
    }
    // The slot points at lc, a local, and has to be put back before this function returns.
    menu_launch_slot_set(before);
    screen_close(SCREEN_MENU_FUNCTIONS);
    screen_unload(SCREEN_MENU_FUNCTIONS);
    return picked;
}

// ---- the browser --------------------------------------------------------------

struct Pane {
    FunctionRows rows;
    RowSource source;
    Pager pager;
    int first_row;
};

struct Browser {
    FunctionData* data = nullptr;
    std::string name;            // the function shown
    // Meaningful only while `defined` is true: function_find may leave another function's record
    // here when it fails.
    FunctionRow def;             // its definition, when defined
    bool defined = false;
    Pane panes[2];               // 0 callers, 1 callees
    int active = 0;
    // Names left through go_to, oldest first; the function shown is not among them.
    std::vector<std::string> history;
};

void load(Browser* b, const std::string& name) {
    b->name = name;
    b->defined = function_find(b->data, name, &b->def);
    const FunctionList lists[2] = {FUNCTIONS_CALLERS, FUNCTIONS_CALLEES};
    const int firsts[2] = {CALLERS_FIRST_ROW, CALLEES_FIRST_ROW};
    const int heights[2] = {CALLERS_ROWS, CALLEES_ROWS};
    for (int i = 0; i < 2; ++i) {
        Pane& p = b->panes[i];
        p.rows = FunctionRows{b->data, lists[i], name};
        p.source = function_rows(&p.rows);
        p.pager = Pager{};
        // The height has to be set before pager_home, which fills the window from the top of the
        // list.
        p.pager.height = heights[i];
        p.first_row = firsts[i];
        pager_home(&p.pager, p.source);
    }
    // The callers get the bar unless they are empty and the callees are not. A function with no
    // caller and three callees starts in pane 1; one with neither starts in pane 0.
    b->active = b->panes[0].pager.top || !b->panes[1].pager.top ? 0 : 1;
}

void draw_pane(Browser* b, int i) {
    Pane& p = b->panes[i];
    uint8_t text = attr_of(SCREEN_MENU_BROWSER, VIEW_SLOT_TEXT);
    // The row numbers are collected before the loop reads any record, so the lookups below cannot
    // upset the walk. An entry of 0 is a line past the end of the list.
    std::vector<uint32_t> rows = pager_rows(p.pager, p.source);
    for (int r = 0; r < p.pager.height; ++r) {
        std::string line;
        FunctionRow f;
        bool bar = rows[r] && rows[r] == p.pager.bar && i == b->active;
        if (rows[r] && function_row_read(&p.rows, rows[r], &f)) {
            FunctionRow callee_def;
            std::string note;
            // Each callee shown is looked up among the definitions on every redraw; callers need
            // no such lookup.
            if (i == 1 && !function_find(b->data, f.name, &callee_def)) note = "  (defined elsewhere)";
            char s[160];
            std::snprintf(s, sizeof s, "   %-30s  line %-7ld %s%s", f.name.c_str(), static_cast<long>(f.line),
                          file_of(f).c_str(), note.c_str());
            line = s;
        } else if (r == 0 && !p.pager.top) {
            line = i == 0 ? "   (no call of it found)" : "   (it calls no function)";
        }
        put_text(p.first_row + r, 0, 80, bar ? attr_of(SCREEN_MENU_BROWSER, SLOT_CURRENT) : text, line.c_str());
    }
}

void draw(Browser* b) {
    uint8_t bar = attr_of(SCREEN_MENU_BROWSER, VIEW_SLOT_BAR);
    uint8_t key = attr_of(SCREEN_MENU_BROWSER, VIEW_SLOT_KEY);
    std::string title = " Functions of analysis " + std::to_string(b->data->analysis) + ": " +
                        std::to_string(function_count(*b->data)) + " functions";
    put_text(TITLE_ROW, 0, VIEW_TITLE_WIDTH + 1, bar, title.c_str());
    std::string head = " " + b->name + "   ";
    if (b->defined)
        head += "defined in " + place(b->def) + "   calls " + std::to_string(b->def.calls) + ", called " +
                std::to_string(b->def.callers) + " times";
    else
        head += "called, but defined in none of the analysed files";
    put_text(FUNCTION_ROW, 0, 80, key, head.c_str());
    put_text(CALLERS_HEAD_ROW, 0, 80, b->active == 0 ? key : attr_of(SCREEN_MENU_BROWSER, VIEW_SLOT_TEXT),
             " Called by:                         at the call in");
    put_text(CALLEES_HEAD_ROW, 0, 80, b->active == 1 ? key : attr_of(SCREEN_MENU_BROWSER, VIEW_SLOT_TEXT),
             " Calls:                             at the call in");
    draw_pane(b, 0);
    draw_pane(b, 1);
    std::string status;
    Pane& p = b->panes[b->active];
    FunctionRow f;
    // The line tells of the call under the bar. In the callers' pane the row's function is the one
    // calling, in the callees' pane it is the one called. When the active pane is empty, the
    // definition's place is given instead, if there is one.
    if (function_row_read(&p.rows, p.pager.bar, &f))
        status = " " + (b->active == 0 ? f.name + " calls " + b->name : b->name + " calls " + f.name) + " at " +
                 menu_host_path(function_dos_path(f)) + ":" + std::to_string(f.line);
    else if (b->defined)
        status = " " + b->name + " is defined at " + menu_host_path(function_dos_path(b->def)) + ":" +
                 std::to_string(b->def.line);
    put_text(STATUS_ROW, 0, 80, bar, status.c_str());
}

// Follows the same choice as the status line in draw: the call under the bar first, then the
// definition. It fails only when neither exists, so what opens is the place the user sees named.
bool browser_target(void* c, std::string* dos_path, int32_t* line) {
    Browser* b = static_cast<Browser*>(c);
    Pane& p = b->panes[b->active];
    FunctionRow f;
    if (function_row_read(&p.rows, p.pager.bar, &f)) {
        *dos_path = function_dos_path(f);
        *line = f.line;
        return true;
    }
    if (!b->defined) return false;
    *dos_path = function_dos_path(b->def);
    *line = b->def.line;
    return true;
}

void go_to(Browser* b, const std::string& name) {
    // An empty name comes from a list left without a choice. The name already shown comes from a
    // function that calls itself; loading it again would only add a useless step back.
    if (name.empty() || name == b->name) return;
    // With 200 names kept, the oldest is dropped before the new one goes in, so the history stays
    // at 200.
    if (b->history.size() >= HISTORY_MAX) b->history.erase(b->history.begin());
    b->history.push_back(b->name);
    load(b, name);
}

void browse(FunctionData* d, const std::string& start) {
    Browser b;
    b.data = d;
    load(&b, start);
    screen_open(SCREEN_MENU_BROWSER);
    LaunchSlot before = menu_launch_slot_set({browser_target, &b});
    for (;;) {
        draw(&b);
        view_message_pending();
        int key = key_wait(FKEY_MASK_NONE, HELP_FUNCTIONS);
        msg_clear();
        // A request to the menu ends the browser before the key is looked at.
        if (menu_request() != MENU_NO_REQUEST) break;
        // Taken anew for each key, since Tab changes which pane is active.
        Pane& p = b.panes[b.active];
        switch (key) {
        case KEY_DOWN: pager_line(&p.pager, p.source, +1); break;
        case KEY_UP: pager_line(&p.pager, p.source, -1); break;
        case KEY_PGDN: pager_page(&p.pager, p.source, +1); break;
        case KEY_PGUP: pager_page(&p.pager, p.source, -1); break;
        case KEY_HOME: pager_home(&p.pager, p.source); break;
        case KEY_END: pager_end(&p.pager, p.source); break;
        case KEY_TAB:
        case KEY_SHIFT_TAB: b.active = 1 - b.active; break;
        case KEY_ENTER: {
            FunctionRow f;
            if (function_row_read(&p.rows, p.pager.bar, &f)) go_to(&b, f.name);
            else error_beep();
            break;
        }
        case KEY_BKSP:
            if (b.history.empty()) {
                pending_info = "This is the first function browsed";
            } else {
                // Copied before pop_back destroys the entry. load is called directly, not go_to,
                // so that going back does not add the function just left to the history.
                std::string back = b.history.back();
                b.history.pop_back();
                load(&b, back);
            }
            break;
        case KEY_F2:
        case KEY_F3:
        case KEY_F4: {
            FunctionList list = key == KEY_F2 ? FUNCTIONS_ALL : key == KEY_F3 ? FUNCTIONS_NOT_CALLED : FUNCTIONS_ELSEWHERE;
            std::string picked = pick_function(d, list);
            // A request made inside the list closes the browser as well. The goto is needed
            // because a break would leave only the switch.
            if (menu_request() != MENU_NO_REQUEST) goto done;
            go_to(&b, picked);
            break;
        }
        case KEY_F9: function_report_print(); break;
        case KEY_ESC: goto done;
        case KEY_NONE: break;
        default: error_beep(); break;
        }
    }
done:
    menu_launch_slot_set(before);
    screen_close(SCREEN_MENU_BROWSER);
    screen_unload(SCREEN_MENU_BROWSER);
}

}  // namespace

void function_browser_run(const std::string& name) {
    FunctionData d;
    // A failed open has already closed the sets it had opened, so nothing is left to close here.
    if (!function_data_open(&d)) return;
    if (!d.analysis || function_count(d) == 0) {
        pending_error = kNoAnalysis;
    } else {
        std::string start = name.empty() ? pick_function(&d, FUNCTIONS_ALL) : name;
        // Both tests count: `start` is empty after Esc, and a request may be waiting even though a
        // name was given.
        if (!start.empty() && menu_request() == MENU_NO_REQUEST) browse(&d, start);
    }
    function_data_close(&d);
}

void function_list_run(FunctionList list) {
    FunctionData d;
    if (!function_data_open(&d)) return;
    if (!d.analysis || function_count(d) == 0) {
        pending_error = kNoAnalysis;
    } else {
        std::string picked = pick_function(&d, list);
        // From here on the browser runs as if it had been started with the picked name; leaving it
        // does not return to the list.
        if (!picked.empty() && menu_request() == MENU_NO_REQUEST) browse(&d, picked);
    }
    function_data_close(&d);
}
