// The list of loaded screens and the life of a window: register, open,
// close, unload and move. Drawing is in window_draw.cpp, the message areas
// in window_message.cpp.
#include "screen/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/video.h"
#include "screen/display.h"
#include "screen/error_hook.h"
#include "screen/screen_file.h"

namespace {

// Start of a singly linked chain through next. A record is on it from screen_register until
// screen_unload, whether or not its window is open.
ScreenRecord* g_head = nullptr;

bool has_shadow(const ScreenRecord* rec) { return (rec->flags & SCREEN_SHADOW) != 0; }

// A record whose corners are crossed has no cells to save.
bool inverted(const ScreenRecord* rec) { return rec->bottom < rec->top || rec->right < rec->left; }

int window_cells(const ScreenRecord* rec) {
    if (inverted(rec)) return 0;
    return (rec->bottom - rec->top + 1) * (rec->right - rec->left + 1);
}

// Shadow cells: the right strip (rows top+1..bottom, two columns) and the
// bottom strip (row bottom+1, columns left+2..right+2).
int shadow_cells(const ScreenRecord* rec) {
    // Tested here because with crossed rows the formula could go negative or count cells that have
    // no window.
    if (inverted(rec)) return 0;
    // Rows 5..14 and columns 10..29 give 2 * 9 + 20 = 38 cells.
    return 2 * (rec->bottom - rec->top) + (rec->right - rec->left + 1);
}

bool on_screen(int row, int col) {
    return row >= 0 && row < VIDEO_ROWS && col >= 0 && col < VIDEO_COLS;
}

// Visits the shadow cells in save-under order.
template <typename Fn>
void for_shadow_cells(const ScreenRecord* rec, Fn fn) {
    // Saving and restoring both walk through here, so byte k of the shadow part means the same
    // cell in each. The number of visits must equal shadow_cells, which sizes the buffer.
    for (int r = rec->top + 1; r <= rec->bottom; r++)
        for (int c = rec->right + 1; c <= rec->right + 2; c++) fn(r, c);
    for (int c = rec->left + 2; c <= rec->right + 2; c++) fn(rec->bottom + 1, c);
}

// The pointer must become null: a non-null save_under marks a window whose background is held.
void free_buffer(uint8_t** buf) {
    std::free(*buf);
    *buf = nullptr;
}

}  // namespace

// ---- the list of loaded screens ---------------------------------------------

ScreenRecord* screen_list_head() { return g_head; }

ScreenRecord* screen_find(int number) {
    for (ScreenRecord* r = g_head; r; r = r->next)
        if (r->number == number) return r;
    return nullptr;
}

ScreenRecord* screen_get(int number) {
    ScreenRecord* rec = screen_find(number);
    return rec ? rec : screen_loader(number);
}

void screen_register(ScreenRecord* rec, int number) {
    rec->number = static_cast<uint16_t>(number);
    rec->next = g_head;
    // The record must not be on the list already; linking the head again would make next point to
    // itself and a search for another number would never end.
    g_head = rec;
    bool own = rec->flags & SCREEN_OWN_COLOURS;
    bool alternate = rec->flags & SCREEN_ALTERNATE;
    // Own colours alone are kept. Otherwise the set is copied in: standard with neither flag,
    // reverse with alternate alone, alert with both.
    if (!own || alternate) {
        const uint8_t* set = colours_standard;
        if (alternate) set = own ? colours_alert : colours_reverse;
        std::memcpy(rec->colours, set, sizeof rec->colours);
    }
    fields_prepare(rec);
}

int screen_unload(int number) {
    ScreenRecord* rec = screen_find(number);
    if (!rec) {
        report_screen_error(124, number);
        return 124;
    }
    // Walks the links rather than the records, so removing the head needs no special case. The
    // loop needs no null test because screen_find has just found rec here.
    ScreenRecord** link = &g_head;
    while (*link != rec) link = &(*link)->next;
    *link = rec->next;
    rec->next = nullptr;
    fields_release(rec);
    free_buffer(&rec->save_under);
    free_buffer(&rec->message_buffer);
    // Comes last, since the steps before it still use the record.
    if (rec->flags & SCREEN_FROM_FILE) screen_record_free(rec);
    return 0;
}

void screen_unload_all() {
    while (g_head) screen_unload(g_head->number);
}

// ---- geometry --------------------------------------------------------------

int screen_border(const ScreenRecord* rec) { return rec->border_width ? 1 : 0; }

int screen_abs_row(const ScreenRecord* rec, int row) {
    return rec->top + screen_border(rec) + row;
}

int screen_abs_col(const ScreenRecord* rec, int col) {
    return rec->left + screen_border(rec) + col;
}

uint8_t screen_attr(const ScreenRecord* rec, int slot) {
    // Wraps into slots 0..9: slot 12 gives 2.
    return rec->colours[(slot & 0x0F) % 10];
}

// ---- open and close ----------------------------------------------------------

ScreenRecord* screen_open(int number) {
    ScreenRecord* rec = screen_get(number);
    if (!rec) return nullptr;
    // On failure nothing is drawn, but the screen stays loaded.
    if (screen_save_under(rec) != 0) return nullptr;
    screen_draw(rec);
    return rec;
}

int screen_save_under(ScreenRecord* rec) {
    // A buffer already held is kept; saving again while the window is shown would store the
    // window's own cells as its background.
    if (!(rec->flags & SCREEN_SAVE_UNDER) || rec->save_under) return 0;
    // Two bytes per window cell, character then attribute, and one per shadow cell, attribute
    // only. The 10 by 20 window above with a shadow takes 400 + 38 = 438 bytes.
    size_t size = static_cast<size_t>(window_cells(rec)) * 2;
    if (has_shadow(rec)) size += shadow_cells(rec);
    // malloc(0) may return null, which would look like a lack of memory.
    rec->save_under = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!rec->save_under) {
        report_screen_error(123, rec->number);
        return 123;
    }
    uint8_t* p = rec->save_under;
    for (int r = rec->top; r <= rec->bottom; r++)
        for (int c = rec->left; c <= rec->right; c++) {
            // Cells off the screen still take their two bytes, which keeps later cells at the
            // offsets screen_close expects.
            uint16_t cell = on_screen(r, c) ? get_cell_at(r, c) : 0x0720;
            *p++ = static_cast<uint8_t>(cell & 0xFF);
            *p++ = static_cast<uint8_t>(cell >> 8);
        }
    // With crossed rows the bottom strip could still be visited, writing past a buffer that has no
    // room for it.
    if (has_shadow(rec) && !inverted(rec))
        for_shadow_cells(rec, [&p](int r, int c) {
            *p++ = on_screen(r, c) ? static_cast<uint8_t>(get_cell_at(r, c) >> 8) : 0;
        });
    return 0;
}

int screen_close(int number) {
    ScreenRecord* rec = screen_find(number);
    if (!rec) {
        report_screen_error(125, number);
        return 125;
    }
    if (rec->save_under) {
        const uint8_t* p = rec->save_under;
        for (int r = rec->top; r <= rec->bottom; r++)
            for (int c = rec->left; c <= rec->right; c++, p += 2)
                if (on_screen(r, c)) put_char_at(r, c, p[0], p[1]);
        if (has_shadow(rec) && !inverted(rec))
            for_shadow_cells(rec, [&p](int r, int c) {
                // The shadow changes attributes only, so the characters are still in place.
                if (on_screen(r, c)) set_attr_run(r, c, 1, *p);
                p++;
            });
        free_buffer(&rec->save_under);
    } else {
        bios_scroll_clear(rec->top, rec->left, rec->bottom, rec->right, rec->colours[0]);
    }
    // The cells saved under a message belong to the window itself, so they are dropped without
    // being put back.
    free_buffer(&rec->message_buffer);
    return 0;
}

// ---- moving ------------------------------------------------------------------

void screen_move(int number, int row, int col, int width) {
    ScreenRecord* rec = screen_get(number);
    if (!rec) return;
    if (width > 0) {
        if (width > 79) width = 79;
        int right = rec->left + width;
        if (right > 79) {
            right = 79;
            rec->left = static_cast<uint8_t>(80 - width);
        }
        rec->right = static_cast<uint8_t>(right);
    }
    // A new width has already taken effect here, even when a negative row or column prevents the
    // move. Only the corners in the record change, so move a window before opening it:
    // screen_close restores at the current corners.
    if (row < 0 || col < 0 || (row == rec->top && col == rec->left)) return;
    int shadow = has_shadow(rec) ? 1 : 0;
    int dr = row - rec->top;
    int dc = col - rec->left;
    // With a shadow, rows 5..20 sent to row 10 give 20 + 5 + 1 = 26, so dr drops from 5 to 3: the
    // window ends on row 23 and its shadow on 24.
    if (rec->bottom + dr + shadow > 24) dr = 24 - shadow - rec->bottom;
    if (rec->right + dc + 2 * shadow > 79) dc = 79 - 2 * shadow - rec->right;
    // A window already too large for the screen cannot move past column or
    // row 0.
    if (rec->top + dr < 0) dr = -rec->top;
    if (rec->left + dc < 0) dc = -rec->left;
    rec->top = static_cast<uint8_t>(rec->top + dr);
    rec->bottom = static_cast<uint8_t>(rec->bottom + dr);
    rec->left = static_cast<uint8_t>(rec->left + dc);
    rec->right = static_cast<uint8_t>(rec->right + dc);
}
