// Lookup lists: opening and closing a list screen's list, the page of
// entries with its spare entry, moving through the records, and drawing the
// rows and the highlight bar.
#include "screen/lookup_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ascii_case.h"
#include "platform/video.h"
#include "screen/display.h"
#include "screen/error_hook.h"
#include "screen/field_edit.h"
#include "screen/form.h"
#include "screen/screen_file.h"
#include "screen/text_util.h"
#include "screen/window.h"

namespace {

enum { ERR_NO_DESCRIPTOR = 126, ERR_NO_MEMORY = 129, ERR_NO_DICTIONARY = 131 };

// Descriptor offsets (layout in lookup_list.h).
enum {
    D_FIRST_ROW = 0x02, D_LAST_ROW = 0x03, D_ROWS_PER_ENTRY = 0x04, D_PER_PAGE = 0x05,
    D_BAR_COLUMN = 0x08, D_BAR_WIDTH = 0x09, D_SET_COUNT = 0x1E, D_KEY = 0x29,
    D_KEY_DESCRIPTION = 0x2A, D_SETS = 0x2C
};

const ListDatabase* g_db = nullptr;

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Takes the stored bytes of the descriptor.
void decode(LookupList* L, const uint8_t* d) {
    L->first_row = d[D_FIRST_ROW];
    L->last_row = d[D_LAST_ROW];
    L->rows_per_entry = clamp(d[D_ROWS_PER_ENTRY], 1, VIDEO_ROWS);
    L->per_page = clamp(d[D_PER_PAGE], 1, VIDEO_ROWS);
    L->bar_column = d[D_BAR_COLUMN];
    L->bar_width = d[D_BAR_WIDTH];
    L->set_count = clamp(d[D_SET_COUNT], 1, LIST_MAX_SETS);
    L->key_number = d[D_KEY];
    L->key_description = uint16_t(d[D_KEY_DESCRIPTION] | (d[D_KEY_DESCRIPTION + 1] << 8));
    for (int i = 0; i < L->set_count; ++i) L->sets[i] = d[D_SETS + i];
}

void free_list(ScreenRecord* screen, LookupList* L) {
    std::free(L->page);
    delete L;
    screen->list_state = nullptr;
}

// The list-open hook: opens the sets that are not open yet and allocates
// the page buffer, cleared.
void list_open_hook(ScreenRecord* screen) {
    if (!g_db || !g_db->dictionary_loaded()) {
        report_screen_error(ERR_NO_DICTIONARY, screen->number);
        return;
    }
    LookupList* L = new (std::nothrow) LookupList;
    if (!L) {
        report_screen_error(ERR_NO_MEMORY, screen->number);
        return;
    }
    L->number = screen->number;
    decode(L, screen->list_descriptor);
    screen->list_state = L;
    for (int i = 0; i < L->set_count; ++i) {
        int s = L->sets[i];
        if (!g_db->set_is_open(s)) {
            if (!g_db->set_open(s)) continue;  // reported by the database
            L->opened_bits = uint8_t(L->opened_bits | (1u << i));
        }
        L->lengths[i] = g_db->record_length(s);
        L->entry_size += L->lengths[i] + 4;
    }
    L->page = static_cast<uint8_t*>(std::calloc(size_t(L->per_page) + 1, size_t(L->entry_size)));
    if (!L->page || L->entry_size == 0) {
        report_screen_error(ERR_NO_MEMORY, screen->number);
        free_list(screen, L);
    }
}

// The list-close hook: closes the sets the list opened, frees the page.
void list_close_hook(ScreenRecord* screen) {
    auto* L = static_cast<LookupList*>(screen->list_state);
    if (!L) return;
    bool db_open = g_db && g_db->dictionary_loaded();
    for (int i = L->set_count - 1; i >= 0; --i)
        if ((L->opened_bits & (1u << i)) && db_open && g_db->set_is_open(L->sets[i]))
            g_db->set_close(L->sets[i]);
    free_list(screen, L);
}

int browse(LookupList* L, int step) { return g_db->browse(step, L->sets[0], L->context); }

// ---- entries of the page ---------------------------------------------------------

void put_entry(LookupList* L, int i) { list_entry_fill(L, list_entry(L, i)); }

void move_entries(LookupList* L, int to, int from, int count) {
    if (count > 0)
        std::memmove(list_entry(L, to), list_entry(L, from), size_t(count) * size_t(L->entry_size));
}

// Adds the buffers' records after the last entry, dropping the first entry
// when the page is full.
void append(LookupList* L) {
    if (L->filled == L->per_page) {
        move_entries(L, 0, 1, L->per_page - 1);
        L->filled--;
        if (L->current > 0) L->current--;
    }
    put_entry(L, L->filled++);
}

// Adds the buffers' records before the first entry, dropping the last
// entry when the page is full.
void prepend(LookupList* L) {
    int keep = L->filled == L->per_page ? L->per_page - 1 : L->filled;
    move_entries(L, 1, 0, keep);
    L->filled = keep + 1;
    put_entry(L, 0);
    if (L->current < L->filled - 1) L->current++;
}

// Reads forward from the last entry (or backward from the first) while the
// page has room; returns the number of records added.
int fill_towards(LookupList* L, bool forward, int limit) {
    if (L->filled == 0) return 0;
    list_entry_restore(L, list_entry(L, forward ? L->filled - 1 : 0));
    int added = 0;
    while (added < limit && browse(L, forward ? LIST_STEP_NEXT : LIST_STEP_PREVIOUS)) {
        if (forward) append(L);
        else prepend(L);
        added++;
    }
    return added;
}

// Builds the page around the record in the buffers: up to half a page of
// records before it, the rest after it, and when the end of the data comes
// first, more records before it.
void build_around(LookupList* L) {
    L->filled = 0;
    L->current = 0;
    put_entry(L, 0);
    L->filled = 1;
    int half = (L->per_page - 1) / 2;
    int before = 0;
    while (before < half && browse(L, LIST_STEP_PREVIOUS)) {
        prepend(L);
        before++;
    }
    fill_towards(L, true, L->per_page - L->filled);
    fill_towards(L, false, L->per_page - L->filled);
}

// ---- keys ------------------------------------------------------------------------

int key_offset(LookupList* L) {
    int off = g_db->key_offset(L->sets[0], L->key_number);
    return off < 0 ? 0 : off;
}

// Room for a key text from the key's place to the record's end.
int key_room(LookupList* L, int width) {
    int room = int(L->lengths[0]) - key_offset(L);
    if (room < 0) room = 0;
    return width < room ? width : room;
}

// Clears the first set's buffer and writes `text` at the key's place, with
// no current record: the search value of the find command.
void put_search_text(LookupList* L, const char* text, int width) {
    uint8_t* buf = g_db->set_buffer(L->sets[0]);
    std::memset(buf, 0, L->lengths[0]);
    int n = int(strnlen(text, size_t(key_room(L, width))));
    std::memcpy(buf + key_offset(L), text, size_t(n));
    g_db->set_position(L->sets[0], 0);
}

// Case-blind comparison of the first n characters.
bool same_start(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (ascii_upper(uint8_t(a[i])) != ascii_upper(uint8_t(b[i]))) return false;
    return true;
}

size_t trimmed_length(const char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

// The bar's place for the current entry, clipped to the screen.
void bar_place(LookupList* L, const ScreenRecord* rec, int bar_cols) {
    int cols = bar_cols > 0 && bar_cols < L->bar_width ? bar_cols : L->bar_width;
    L->bar_row = screen_abs_row(rec, L->first_row + L->current * L->rows_per_entry);
    L->bar_col = screen_abs_col(rec, L->bar_column);
    L->bar_rows = L->rows_per_entry;
    if (L->bar_row >= VIDEO_ROWS || L->bar_col >= VIDEO_COLS) cols = 0;
    else {
        if (L->bar_row + L->bar_rows > VIDEO_ROWS) L->bar_rows = VIDEO_ROWS - L->bar_row;
        if (L->bar_col + cols > VIDEO_COLS) cols = VIDEO_COLS - L->bar_col;
    }
    L->bar_cols = cols;
    if (cols == 0) L->bar_rows = 0;
}

// Saves the attributes under the bar, then gives every cell slot 6 of the
// list screen; cells in slot 1's foreground keep it and their blink bit and
// take slot 6's background.
void bar_draw(LookupList* L, const ScreenRecord* rec, int bar_cols) {
    bar_place(L, rec, bar_cols);
    if (L->bar_rows == 0) return;
    int bottom = L->bar_row + L->bar_rows - 1;
    int right = L->bar_col + L->bar_cols - 1;
    L->saved_attrs.resize(size_t(L->bar_rows) * size_t(L->bar_cols));
    save_rect_attrs(L->bar_row, L->bar_col, bottom, right, L->saved_attrs.data());
    uint8_t bar = screen_attr(rec, SLOT_CURRENT);
    uint8_t hot_fg = screen_attr(rec, SLOT_HOTKEY) & 0x0F;
    for (int r = L->bar_row; r <= bottom; ++r) {
        for (int c = L->bar_col; c <= right; ++c) {
            uint8_t a = cell_attr(get_cell_at(r, c));
            uint8_t na = (a & 0x0F) == hot_fg ? uint8_t((a & 0x8F) | (bar & 0x70)) : bar;
            set_attr_run(r, c, 1, na);
        }
    }
}

// Draws the data fields of the list screen for every entry of the page,
// the entry's records put into the set buffers meanwhile.
void draw_rows(LookupList* L, ScreenRecord* rec) {
    std::vector<uint8_t> kept(size_t(L->entry_size));
    size_t off = 0;
    for (int j = 0; j < L->set_count; ++j) {
        std::memcpy(kept.data() + off, g_db->set_buffer(L->sets[j]), L->lengths[j]);
        off += L->lengths[j] + 4;
    }
    for (int i = 0; i < L->per_page; ++i) {
        int row_offset = i * L->rows_per_entry;
        if (i < L->filled) {
            const uint8_t* e = list_entry(L, i);
            size_t at = 0;
            for (int j = 0; j < L->set_count; ++j) {
                std::memcpy(g_db->set_buffer(L->sets[j]), e + at, L->lengths[j]);
                at += L->lengths[j] + 4;
            }
        }
        for (Field* f = rec->fields; f; f = f->next) {
            if (!field_is_data(f->flags)) continue;
            if (i < L->filled) form_draw_field(rec, f, f->colour_slot, row_offset);
            else form_blank_field(rec, f, row_offset);
        }
    }
    off = 0;
    for (int j = 0; j < L->set_count; ++j) {
        std::memcpy(g_db->set_buffer(L->sets[j]), kept.data() + off, L->lengths[j]);
        off += L->lengths[j] + 4;
    }
}

}  // namespace

// ---- installation and descriptors -------------------------------------------------

void lookup_lists_install(const ListDatabase* database) {
    g_db = database;
    if (database) {
        set_list_hooks(list_open_hook, list_close_hook);
        set_lookup_editor(lookup_editor);
    } else {
        set_list_hooks(nullptr, nullptr);
        set_lookup_editor(nullptr);
    }
}

const ListDatabase* list_database() { return g_db; }

LookupList* list_descriptor(int number) {
    ScreenRecord* rec = screen_get(number);
    if (!rec) return nullptr;
    if (!rec->list_descriptor) {
        report_screen_error(ERR_NO_DESCRIPTOR, number);
        return nullptr;
    }
    return static_cast<LookupList*>(rec->list_state);
}

void lookup_list_set_context(int number, const void* context) {
    ScreenRecord* rec = screen_find(number);
    if (rec && rec->list_state) static_cast<LookupList*>(rec->list_state)->context = context;
}

// ---- entries --------------------------------------------------------------------

uint8_t* list_entry(LookupList* L, int i) { return L->page + size_t(i) * size_t(L->entry_size); }

void list_entry_fill(LookupList* L, uint8_t* entry) {
    for (int j = 0; j < L->set_count; ++j) {
        int s = L->sets[j];
        std::memcpy(entry, g_db->set_buffer(s), L->lengths[j]);
        put32(entry + L->lengths[j], g_db->position(s));
        entry += L->lengths[j] + 4;
    }
}

void list_entry_restore(LookupList* L, const uint8_t* entry) {
    for (int j = 0; j < L->set_count; ++j) {
        int s = L->sets[j];
        std::memcpy(g_db->set_buffer(s), entry, L->lengths[j]);
        uint32_t position = get32(entry + L->lengths[j]);
        g_db->set_position(s, position);
        if (position != 0 && g_db->key_count(s) > 0) g_db->go_to(s, position);
        entry += L->lengths[j] + 4;
    }
}

void list_begin(LookupList* L) {
    list_entry_fill(L, list_entry(L, L->per_page));
    for (int j = 0; j < L->set_count; ++j) L->saved_keys[j] = g_db->current_key(L->sets[j]);
    int s = L->sets[0];
    if (L->key_number < g_db->key_count(s) && L->saved_keys[0] != L->key_number)
        g_db->select_key(s, L->key_number);
    L->filled = 0;
    L->current = 0;
    L->bar_rows = 0;
}

void list_end(LookupList* L) {
    int s = L->sets[0];
    if (L->saved_keys[0] >= 0 && g_db->current_key(s) != L->saved_keys[0]) {
        g_db->select_key(s, L->saved_keys[0]);
        uint32_t position = g_db->position(s);
        if (position != 0) g_db->go_to(s, position);
    }
}

void list_key_text(LookupList* L, const uint8_t* record, char* out, int width) {
    int n = key_room(L, width);
    const char* from = reinterpret_cast<const char*>(record + key_offset(L));
    n = int(strnlen(from, size_t(n)));
    std::memcpy(out, from, size_t(n));
    out[n] = 0;
}

// ---- moving ---------------------------------------------------------------------

int list_find(LookupList* L, const char* text, int width) {
    char wanted[256];
    std::snprintf(wanted, sizeof wanted, "%s", text);
    wanted[trimmed_length(wanted)] = 0;
    put_search_text(L, wanted, width);
    if (!browse(L, LIST_STEP_FIND)) return list_page_edge(L, false);
    build_around(L);
    char found[256];
    list_key_text(L, list_entry(L, L->current), found, width < 255 ? width : 255);
    size_t n = trimmed_length(found);
    return n == std::strlen(wanted) && same_start(found, wanted, n) ? 2 : 1;
}

int list_seek_prefix(LookupList* L, const char* prefix, int width) {
    put_search_text(L, prefix, width);
    if (!browse(L, LIST_STEP_FIND)) return 0;
    char found[256];
    list_key_text(L, g_db->set_buffer(L->sets[0]), found, width < 255 ? width : 255);
    size_t n = std::strlen(prefix);
    if (std::strlen(found) < n || !same_start(found, prefix, n)) return 0;
    build_around(L);
    return 1;
}

int list_page_edge(LookupList* L, bool from_top) {
    L->filled = 0;
    L->current = 0;
    if (!browse(L, from_top ? LIST_STEP_FIRST : LIST_STEP_LAST)) return 0;
    put_entry(L, 0);
    L->filled = 1;
    fill_towards(L, from_top, L->per_page - 1);
    L->current = from_top ? 0 : L->filled - 1;
    return 1;
}

int list_step_bar(LookupList* L, bool forward) {
    if (L->filled == 0) return 0;
    if (forward && L->current < L->filled - 1) return ++L->current, 1;
    if (!forward && L->current > 0) return --L->current, 1;
    if (fill_towards(L, forward, 1) == 0) return 0;
    L->current = forward ? L->filled - 1 : 0;
    return 1;
}

int list_step_page(LookupList* L, bool forward) {
    if (L->filled == 0) return 0;
    int current = L->current;
    int added = fill_towards(L, forward, L->per_page);
    if (added == L->per_page) {
        L->current = current;
        return 1;
    }
    L->current = forward ? L->filled - 1 : 0;
    return 0;
}

// ---- drawing --------------------------------------------------------------------

void list_bar_remove(LookupList* L) {
    if (L->bar_rows == 0) return;
    restore_rect_attrs(L->bar_row, L->bar_col, L->bar_row + L->bar_rows - 1,
                       L->bar_col + L->bar_cols - 1, L->saved_attrs.data());
    L->bar_rows = 0;
}

void list_draw(LookupList* L, int bar_cols) {
    ScreenRecord* rec = screen_find(L->number);
    if (!rec) return;
    list_bar_remove(L);
    draw_rows(L, rec);
    if (L->filled > 0) bar_draw(L, rec, bar_cols);
}
