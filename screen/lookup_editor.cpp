// The lookup editor: entering a type-12 field pops up its list screen next
// to the field; the user moves through the records, narrows the list by
// typing the start of a key, and picks one. The key text of the picked
// record becomes the field's value.
#include <cstdio>
#include <cstring>

#include "platform/ascii_case.h"
#include "screen/dialog.h"
#include "screen/display.h"
#include "screen/field_edit.h"
#include "screen/keyboard.h"
#include "screen/lookup_list.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/text_util.h"
#include "screen/value.h"
#include "screen/window.h"

namespace {

constexpr const char* kBeginning = "Beginning of List.";
constexpr const char* kEnd = "End of List.";
constexpr const char* kAddFirst = "LIST EMPTY.  Add first entry.";
constexpr const char* kPressKey = "LIST EMPTY.  Press any key.";
constexpr const char* kNotFound = "VALUE NOT FOUND.  Update value";

enum { KEY_TEXT_MAX = 255 };

struct Lookup {
    EditState* st = nullptr;
    LookupList* list = nullptr;
    int number = 0;               // the list screen
    bool shown = false;           // the list screen is open
    int width = 0;                // characters of a key text
    char ahead[LIST_TYPE_AHEAD_MAX + 1] = {};
    int ahead_length = 0;
};

void show_list(Lookup* lk) {
    if (lk->shown) return;
    screen_open(lk->number);
    lk->shown = true;
}

void hide_list(Lookup* lk) {
    if (!lk->shown) return;
    list_bar_remove(lk->list);
    screen_close(lk->number);
    lk->shown = false;
}

// The field shows the key text of the highlighted entry, the cursor after
// the typed-ahead characters.
void show_current(Lookup* lk) {
    EditState* st = lk->st;
    if (!st->text) return;
    list_key_text(lk->list, list_entry(lk->list, lk->list->current), st->text, lk->width);
    st->length = uint16_t(std::strlen(st->text));
    edit_draw(st, SLOT_CURRENT);
    int col = st->col + lk->ahead_length;
    cursor_goto(st->row, col < 80 ? col : 79);
    if (cursor_state() < 0) cursor_normal();
}

// Makes the key text of the first set's buffer the field's value through
// the field's checks. 1 taken; 0 refused (pending_error holds why).
int take_buffer_key(Lookup* lk) {
    EditState* st = lk->st;
    if (!st->text) return 1;
    LookupList* L = lk->list;
    const ListDatabase* db = list_database();
    list_key_text(L, db->set_buffer(L->sets[0]), st->text, lk->width);
    st->length = uint16_t(std::strlen(st->text));
    st->result = 1;
    return field_commit(st);
}

// Shows the field's stored value again.
void show_value(EditState* st) {
    if (!st->text) return;
    if (st->value) value_format(st->text, st->value, st->type_word, st->width, st->picture);
    st->length = uint16_t(std::strlen(st->text));
    edit_draw(st, SLOT_CURRENT);
}

// Calls the field's add routine. 1 when it added a record (in the buffer).
int call_add(Lookup* lk) {
    LookupAddRoutine add = lk->st->field ? lk->st->field->lookup_add : nullptr;
    return add && add(lk->st->context) ? 1 : 0;
}

// Reads one key with the pending message in the list screen's area.
int read_key(Lookup* lk) {
    ScreenRecord* rec = screen_find(lk->number);
    window_message_pending(rec);
    int help = rec && rec->help_context ? rec->help_context
               : lk->st->msg_screen   ? lk->st->msg_screen->help_context : 0;
    int key = key_wait(lk->st->key_mask, help);
    window_message_clear(rec);
    lk->st->key = uint16_t(key);
    return key;
}

// A typed character narrows the list to the keys beginning with the text
// typed so far; a character that no key follows is dropped again.
void type_ahead(Lookup* lk, int ch) {
    int limit = lk->width < LIST_TYPE_AHEAD_MAX ? lk->width : LIST_TYPE_AHEAD_MAX;
    if (lk->ahead_length >= limit) {
        error_beep();
        return;
    }
    lk->ahead[lk->ahead_length] = char(ascii_upper(ch));
    lk->ahead[lk->ahead_length + 1] = 0;
    if (list_seek_prefix(lk->list, lk->ahead, lk->width)) {
        lk->ahead_length++;
        return;
    }
    lk->ahead[lk->ahead_length] = 0;
    pending_info = kEnd;
}

void clear_ahead(Lookup* lk) {
    lk->ahead_length = 0;
    lk->ahead[0] = 0;
}

// The moving keys: 1 when the key was one of them.
int move_key(Lookup* lk, int key) {
    LookupList* L = lk->list;
    switch (key) {
    case KEY_HOME:
        list_page_edge(L, true);
        pending_info = kBeginning;
        break;
    case KEY_END:
        list_page_edge(L, false);
        pending_info = kEnd;
        break;
    case KEY_UP:
        if (!list_step_bar(L, false)) pending_info = kBeginning;
        break;
    case KEY_DOWN:
        if (!list_step_bar(L, true)) pending_info = kEnd;
        break;
    case KEY_PGUP:
        if (!list_step_page(L, false)) pending_info = kBeginning;
        break;
    case KEY_PGDN:
        if (!list_step_page(L, true)) pending_info = kEnd;
        break;
    default:
        return 0;
    }
    clear_ahead(lk);
    return 1;
}

// The key loop over the shown list. Returns 1 picked, -1 left.
int list_loop(Lookup* lk) {
    LookupList* L = lk->list;
    show_list(lk);
    for (;;) {
        list_draw(L, lk->ahead_length);
        show_current(lk);
        int key = read_key(lk);
        if (move_key(lk, key)) continue;
        if (key == KEY_F1 + lookup_fkey - 1 && lookup_fkey >= 1 && lookup_fkey <= 10) {
            fkey_index = 0;
            if (!call_add(lk)) continue;
            if (take_buffer_key(lk)) return 1;
            list_find(L, lk->st->text, lk->width);
            continue;
        }
        if (key == KEY_SHIFT_TAB || escape_flag || fkey_index) return -1;
        if (key == KEY_ENTER || key == KEY_TAB) {
            list_entry_restore(L, list_entry(L, L->current));
            if (take_buffer_key(lk)) return 1;
            continue;
        }
        if (key >= 0x20 && key <= 0x7E) {
            type_ahead(lk, key);
        } else if (key == KEY_BKSP) {
            if (lk->ahead_length == 0) error_beep();
            else lk->ahead[--lk->ahead_length] = 0;
        } else {
            error_beep();
        }
    }
}

// Asks whether the text that is not in the list is to be changed.
int ask_update(Lookup* lk) {
    show_list(lk);
    alert_beep();
    key_flush();
    return ask_yes_no(kNotFound, 1);
}

// Leaves the field without a pick, as Esc does.
int leave_cancelled() {
    escape_flag = 1;
    return -1;
}

// The list has no records. Returns 1 (a first record added and taken),
// -1 (left), or 0 to go on in the list loop.
int empty_list(Lookup* lk, bool has_text) {
    if (has_text && !ask_update(lk)) return leave_cancelled();
    show_list(lk);
    LookupAddRoutine add = lk->st->field ? lk->st->field->lookup_add : nullptr;
    if (!add) {
        screen_message(lk->number, kPressKey);
        key_wait(FKEY_MASK_NONE, 0);
        screen_message_clear(lk->number);
        return leave_cancelled();
    }
    pending_info = kAddFirst;
    if (!call_add(lk)) return leave_cancelled();
    if (take_buffer_key(lk)) return 1;
    list_find(lk->list, lk->st->text, lk->width);
    return 0;
}

// Opens the list on the field's text and runs it. Returns the editor's
// result.
int run_lookup(Lookup* lk) {
    EditState* st = lk->st;
    char text[KEY_TEXT_MAX + 1] = {};
    if (st->text) std::snprintf(text, sizeof text, "%s", st->text);
    bool has_text = std::strspn(text, " ") < std::strlen(text);
    int found = list_find(lk->list, text, lk->width);
    screen_move(lk->number, st->row + st->param1, st->col + st->param2, 0);
    if (found == 0) {
        int r = empty_list(lk, has_text);
        if (r != 0) return r;
    } else if (found == 1 && has_text && !ask_update(lk)) {
        // The text stays the field's value; the records go back.
        list_entry_restore(lk->list, list_entry(lk->list, lk->list->per_page));
        show_value(st);
        return 1;
    }
    return list_loop(lk);
}

}  // namespace

int lookup_editor(EditState* st, int) {
    int number = type_arg(st->type_word);
    LookupList* list = list_descriptor(number);
    ScreenRecord* rec = screen_find(number);
    if (!list || !rec) return 0;
    Lookup lk;
    lk.st = st;
    lk.list = list;
    lk.number = number;
    lk.width = st->width < int(KEY_TEXT_MAX) ? st->width : int(KEY_TEXT_MAX);
    int cursor = cursor_state();
    uint16_t mask = st->key_mask;
    st->key_mask = uint16_t(st->key_mask | rec->key_mask);
    st->result = 0;

    list_begin(list);
    int result = run_lookup(&lk);
    hide_list(&lk);
    if (result < 0) list_entry_restore(list, list_entry(list, list->per_page));
    list_end(list);
    if (result < 0) show_value(st);
    // A pick ends the field, not the form: keys read by an add routine's
    // own screens must not reach the form as its ending key.
    if (result > 0) fkey_index = escape_flag = 0;

    st->key_mask = mask;
    st->result = int8_t(result);
    st->first_key = 1;
    cursor_set_state(cursor);
    return result;
}
