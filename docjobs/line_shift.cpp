// The line-shift table.
#include "docjobs/line_shift.h"

#include <algorithm>

void shift_table_clear(LineShiftTable* t) {
    t->entries.clear();
    t->pending = 0;
}

void shift_entry_start(LineShiftTable* t) { t->pending = t->entries.empty() ? 0 : t->entries.back().count; }

void shift_entry_add(LineShiftTable* t, int32_t lines) { t->pending += lines; }

void shift_entry_record(LineShiftTable* t, int32_t line) { t->entries.push_back(LineShift{line, t->pending}); }

int32_t line_shift(const LineShiftTable* t, int32_t line) {
    auto end = std::find_if(t->entries.begin(), t->entries.end(), [](const LineShift& e) { return e.line == 0; });
    // The lines ascend up to `end`: the entries passed are those up to the
    // first whose line is above the given one.
    auto after = std::upper_bound(t->entries.begin(), end, line,
                                  [](int32_t l, const LineShift& e) { return l < e.line; });
    return after == t->entries.begin() ? 0 : std::prev(after)->count;
}
