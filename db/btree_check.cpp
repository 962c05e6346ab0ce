// The whole-tree check of a key, which the repair runs before it trusts an
// index: what the checks of single pages cannot see, a child pointer that
// leads elsewhere in the tree or a leaf the links skip.
#include <cstring>
#include <vector>

#include "db/btree.h"

namespace {

struct Bound {
    bool set = false;
    uint8_t entry[ENTRY_MAX_SIZE] = {};
};

struct TreeCheck {
    const BtreeWork* w = nullptr;  // the key checked
    std::vector<uint8_t> seen;     // one flag per page of the file
    std::vector<uint16_t> leaves;  // in the order the descent meets them
    bool sound = true;
};

// Entry e lies within (lo, hi].
bool within(const BtreeWork& w, const uint8_t* e, const Bound& lo, const Bound& hi) {
    return (!lo.set || btree_entry_order(w, e, lo.entry) > 0) && (!hi.set || btree_entry_order(w, e, hi.entry) <= 0);
}

void visit(TreeCheck& c, uint16_t page, int level, const Bound& lo, const Bound& hi) {
    if (!c.sound) return;
    if (page == 0 || page >= c.seen.size() || c.seen[page]) {
        c.sound = false;
        return;
    }
    c.seen[page] = 1;
    uint8_t buf[INDEX_PAGE_SIZE];
    const BtreeWork& w = *c.w;
    if (!btree_read(w, page, level, buf)) {
        c.sound = false;
        return;
    }
    int n = get16(buf + PG_COUNT);
    int size = w.entry_size;
    for (int i = 0; i < n && c.sound; ++i) {
        const uint8_t* e = page_entry(buf, i, size);
        int order = i ? btree_entry_order(w, page_entry(buf, i - 1, size), e) : -1;
        c.sound = within(w, e, lo, hi) && (order < 0 || (order == 0 && level > 0));
    }
    if (!c.sound || level == 0) {
        if (c.sound) c.leaves.push_back(page);
        return;
    }
    Bound below = lo;
    for (int i = 0; i < n && c.sound; ++i) {
        Bound upto;
        upto.set = true;
        std::memcpy(upto.entry, page_entry(buf, i, size), static_cast<size_t>(size));
        visit(c, page_child(buf, i, size), level - 1, below, upto);
        below = upto;
    }
    // The left page of an inner split keeps no trailing child.
    uint16_t trailing = page_child(buf, n, size);
    if (trailing != 0 || n == 0) visit(c, trailing, level - 1, below, hi);
}

}  // namespace

int btree_check_key(IndexControl* ix, int k) {
    const BtreeWork& w = btree_use(ix, k);
    TreeCheck c;
    c.w = &w;
    c.seen.assign(index_next_page(ix), 0);
    visit(c, desc_root(w.desc), desc_height(w.desc) - 1, Bound{}, Bound{});
    // The leaf links must run through the same leaves in the same order.
    uint16_t prev = 0;
    size_t i = 0;
    for (uint16_t page = desc_first(w.desc); c.sound && page; ++i) {
        uint8_t buf[INDEX_PAGE_SIZE];
        c.sound = i < c.leaves.size() && c.leaves[i] == page && btree_read(w, page, 0, buf) &&
                  get16(buf + PG_PREV) == prev;
        prev = page;
        page = get16(buf + PG_NEXT);
    }
    c.sound = c.sound && i == c.leaves.size() && prev == desc_last(w.desc);
    if (!c.sound) btree_corrupt(ix);
    return c.sound;
}

int index_single_leaves_fit(IndexControl* ix, uint32_t live) {
    for (int k = 0; k < index_key_count(ix); ++k) {
        const BtreeWork& w = btree_use(ix, k);
        // A filtered key may leave records out; a tree of more than one
        // page is left to the walks and to the repair's check.
        if (w.desc[KD_FIXED_SIZE] == KD_FILTER_SIZE || desc_height(w.desc) != 1) continue;
        uint8_t buf[INDEX_PAGE_SIZE];
        if (!btree_read(w, desc_root(w.desc), 0, buf)) return 0;
        if (get16(buf + PG_COUNT) != live) {
            btree_corrupt(ix);
            return 0;
        }
    }
    return 1;
}
