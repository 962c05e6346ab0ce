// The full-screen view of a search's output lines (set 3 or set 8): the
// stored cells drawn as they are, a bar on one line, scrolling by line and
// page and sideways, jumps to the next and the previous file, a search
// for a text, and the viewer or the editor at the line under the bar
// (Alt+F3, Alt+F4). The review of a search and replace is this view with
// rows and keys of its own.
#pragma once
#include <cstdint>
#include <string>

#include "programs/zav/menu/output_lines.h"
#include "programs/zav/menu/row_pager.h"

enum { VIEW_FIRST_ROW = 1, VIEW_ROWS = 22, VIEW_STATUS_ROW = 23, VIEW_TITLE_WIDTH = 63 };

struct ResultView;

// What a caller adds to the view. Every member may be null.
struct ViewHooks {
    void* owner = nullptr;
    // Draws the row at screen row `screen_row` in place of its stored cells.
    void (*draw_row)(ResultView* v, uint32_t row, int screen_row, bool bar) = nullptr;
    // A key the view does not know: true when the caller took it.
    bool (*key)(ResultView* v, int key) = nullptr;
    // F9: prints the report of what the view shows.
    void (*print)(ResultView* v) = nullptr;
    // Text after the place of the bar's line on the status row.
    std::string (*status)(ResultView* v) = nullptr;
};

struct ResultView {
    OutputLines lines;           // opened by the caller
    std::string title;           // row 0, up to the clock
    int screen = 0;              // the full-screen frame (129 or 133)
    int help = 0;
    ViewHooks hooks;
    Pager pager;
    RowSource rows;
    int hscroll = 0;             // first column shown
    std::string find_text;       // the last text looked for
    bool leave = false;          // set by a hook's key: the view ends as with Esc
};

// Runs the view from its first line (or from `start_row` when not 0) until
// Esc or a request of the menu (menu_keys.h). REQUIRES: v->lines open,
// v->screen and v->title set. Opens and closes v->screen.
void result_view_run(ResultView* v, uint32_t start_row = 0);

// Draws the whole view again (after a hook changed what rows show).
void result_view_draw(ResultView* v);

// The host name of the file of the record in v->lines.record, as zav
// prints hits ("" for a record that names none).
std::string result_view_file_name(ResultView* v);

// Draws the stored cells of the row in v->lines.record at the screen row,
// from column v->hscroll; with the bar, on the bar's background.
void result_view_draw_cells(ResultView* v, int screen_row, bool bar);

// Shows the pending error (with the alert beep) or information on the
// message line across its whole width, over the key row; msg_clear puts
// the row back.
void view_message_pending();

// The attribute of a cell under the bar: the cell's colour on black.
uint8_t view_bar_attr(uint8_t attr);
