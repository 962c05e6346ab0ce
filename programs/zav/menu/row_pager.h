// Which rows of a list a window shows, and the row under its bar. The rows
// are named by ids that their source hands out (0 = none) and reached only
// one step at a time from a known row, so that a list of any length (the
// records of a set, walked through an index) is read a window's worth at a
// time, never whole.
#pragma once
#include <cstdint>
#include <vector>

// The rows of a list, in order.
struct RowSource {
    void* context = nullptr;
    uint32_t (*first)(void* context) = nullptr;   // 0 when the list is empty
    uint32_t (*last)(void* context) = nullptr;
    // The row after (direction +1) or before (-1) `row`; 0 at either end.
    uint32_t (*step)(void* context, uint32_t row, int direction) = nullptr;
};

struct Pager {
    int height = 1;         // lines of the window, at least 1
    uint32_t top = 0;       // the row on the window's first line; 0: empty list
    uint32_t bar = 0;       // the row under the bar
    int bar_line = 0;       // its line in the window, 0..height-1
};

// The bar on the first row, at the window's top.
void pager_home(Pager* p, const RowSource& s);
// The bar on the last row, the window full above it where the list allows.
void pager_end(Pager* p, const RowSource& s);
// The bar one line down (+1) or up (-1), the window scrolled when the bar
// would leave it; nothing at either end.
void pager_line(Pager* p, const RowSource& s, int direction);
// A page on (+1) or back (-1): the window moves by its height (no further
// than a full last window, or the first row), the bar keeps its line; where
// the window cannot move, the bar goes to the last (first) row.
void pager_page(Pager* p, const RowSource& s, int direction);
// The bar on `row`, shown at window line `line` where the rows above allow,
// and the window kept full down to the last row.
void pager_show(Pager* p, const RowSource& s, uint32_t row, int line);
// The rows of the window from its top; 0 for lines past the last row.
std::vector<uint32_t> pager_rows(const Pager& p, const RowSource& s);
