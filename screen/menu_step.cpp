// Stepping between the fields of a screen: by position (row or column
// order, next or first / last, wrapping) for menus and by tab number for
// forms.
#include "screen/menu.h"

namespace {

enum { KEY_SPAN = 2000, TAB_BOUND = 999 };

bool in_group(const Field* f, int group) {
    return group == 0 || field_group(f->flags) == group;
}

// Position key: column order (col * 24 + row) or row order (row * 79 + col).
int position_key(const Field* f, bool column_order) {
    return column_order ? f->column * 24 + f->row : f->row * 79 + f->column;
}

// The field whose key lies closest to `k` inside the open interval on the
// chosen side, or nullptr. Ties keep the first in list order.
Field* nearest(ScreenRecord* rec, int k, bool column_order, bool forward, int group) {
    int low = forward ? k : 0;
    int high = forward ? KEY_SPAN : k;
    Field* found = nullptr;
    for (Field* f = rec->fields; f; f = f->next) {
        if (!in_group(f, group)) continue;
        int key = position_key(f, column_order);
        if (key <= low || key >= high) continue;
        found = f;
        if (forward) high = key;
        else low = key;
    }
    return found;
}

Field* step_by_position(ScreenRecord* rec, Field* current, int direction, int group) {
    bool column_order = direction & 1;
    bool forward = direction & 2;
    bool to_end = direction & 4;
    Field* found = nullptr;
    if (!to_end && current)
        found = nearest(rec, position_key(current, column_order), column_order, forward, group);
    if (!found) found = nearest(rec, forward ? 0 : KEY_SPAN, column_order, forward, group);
    return found ? found : current;
}

Field* step_by_tab(ScreenRecord* rec, Field* current, int direction, int group) {
    int cur_tab = current ? current->hot_key_or_tab : 0;
    bool upward = direction <= 9;  // looking for the smallest above a bound
    int bound = upward ? TAB_BOUND : -1;
    Field* found = nullptr;
    int matched = 0;
    for (Field* f = rec->fields; f; f = f->next) {
        if (field_group(f->flags) != group) continue;
        matched++;
        int tab = f->hot_key_or_tab;
        if (direction == 9 && tab <= cur_tab) continue;
        if (direction == 10 && tab >= cur_tab) continue;
        if (upward ? tab < bound : tab > bound) {
            found = f;
            bound = tab;
        }
    }
    if (!found && direction == 10 && matched > 1) return current;
    return found;
}

}  // namespace

Field* field_step(ScreenRecord* rec, Field* current, int direction, int group) {
    if (!rec) return current;
    if (direction < 8) return step_by_position(rec, current, direction, group);
    return step_by_tab(rec, current, direction, group);
}
