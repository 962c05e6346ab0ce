// The pager's moves, each a few steps from the rows it knows.
#include "programs/zav/menu/row_pager.h"

namespace {

uint32_t step(const RowSource& s, uint32_t row, int direction) {
    return row ? s.step(s.context, row, direction) : 0;
}

// `row` moved by up to `count` steps; *done gets the steps made.
uint32_t walk(const RowSource& s, uint32_t row, int direction, int count, int* done) {
    int n = 0;
    while (n < count) {
        uint32_t next = step(s, row, direction);
        if (!next) break;
        row = next;
        ++n;
    }
    if (done) *done = n;
    return row;
}

// Pulls the window up so that it is full down to the last row, where rows
// above it allow; the bar keeps its row.
void fill_window(Pager* p, const RowSource& s) {
    int below = 0;
    walk(s, p->top, +1, p->height - 1, &below);
    int missing = p->height - 1 - below;
    if (missing <= 0) return;
    int moved = 0;
    p->top = walk(s, p->top, -1, missing, &moved);
    p->bar_line += moved;
}

}  // namespace

void pager_home(Pager* p, const RowSource& s) {
    p->top = p->bar = s.first(s.context);
    p->bar_line = 0;
}

void pager_end(Pager* p, const RowSource& s) {
    uint32_t last = s.last(s.context);
    pager_show(p, s, last, p->height - 1);
}

void pager_line(Pager* p, const RowSource& s, int direction) {
    uint32_t next = step(s, p->bar, direction);
    if (!next) return;
    p->bar = next;
    if (direction > 0) {
        if (p->bar_line < p->height - 1) ++p->bar_line;
        else p->top = step(s, p->top, +1);
    } else {
        if (p->bar_line > 0) --p->bar_line;
        else p->top = next;
    }
}

void pager_page(Pager* p, const RowSource& s, int direction) {
    if (!p->top) return;
    int moved = 0;
    if (direction > 0) {
        // How far the window may go: no further than a full last window.
        int below = 0;
        walk(s, p->top, +1, 2 * p->height - 1, &below);
        int room = below - (p->height - 1);
        if (room > p->height) room = p->height;
        if (room > 0) p->top = walk(s, p->top, +1, room, &moved);
    } else {
        p->top = walk(s, p->top, -1, p->height, &moved);
    }
    if (moved == 0) {
        if (direction > 0) pager_end(p, s);
        else pager_home(p, s);
        return;
    }
    int reached = 0;
    p->bar = walk(s, p->top, +1, p->bar_line, &reached);
    p->bar_line = reached;
}

void pager_show(Pager* p, const RowSource& s, uint32_t row, int line) {
    if (!row) {
        pager_home(p, s);
        return;
    }
    if (line < 0) line = 0;
    if (line > p->height - 1) line = p->height - 1;
    int moved = 0;
    p->bar = row;
    p->top = walk(s, row, -1, line, &moved);
    p->bar_line = moved;
    fill_window(p, s);
}

std::vector<uint32_t> pager_rows(const Pager& p, const RowSource& s) {
    std::vector<uint32_t> rows;
    uint32_t row = p.top;
    for (int i = 0; i < p.height; ++i) {
        rows.push_back(row);
        row = step(s, row, +1);
    }
    return rows;
}
