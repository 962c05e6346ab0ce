#include "db/index_reclaim.h"

#include <cstring>

#include "db/btree.h"
#include "db/change_mark.h"
#include "db/db_state.h"
#include "db/page_overlay.h"

namespace {

// The pages of the tree being reclaimed (`pages` below): every page is read
// once and written once, when the key is done (page_overlay.h).

// Puts `page` at the head of the free-page list of the file in use; the
// page holds only the link then.
int free_page(const BtreeWork& w, PageOverlay* pages, uint16_t page) {
    uint8_t* buf = overlay_fresh(pages, page);
    if (!buf) return 0;
    put16(buf + PG_NEXT, get16(w.ix->header + IXH_FREE_HEAD));
    put16(w.ix->header + IXH_FREE_HEAD, page);
    w.ix->dirty |= INDEX_DIRTY_HEADER;
    return 1;
}

// The page after a page freed at the front of its level no longer has one
// before it.
int unlink_next(PageOverlay* pages, uint16_t next, int level) {
    if (next == 0) return 1;
    uint8_t* buf = overlay_get(pages, next, level);
    if (!buf) return 0;
    put16(buf + PG_PREV, 0);
    overlay_changed(pages, next);
    return 1;
}

// Takes entry 0 (and the child it leads to) out of an inner page with
// entries: the entries after it and the trailing child move up one.
// Returns whether the page still leads somewhere (the left page of an inner
// split has no trailing child, so its last entry may have been its last
// way down).
bool drop_first_entry(const BtreeWork& w, uint8_t* page) {
    const int size = w.entry_size;
    int n = get16(page + PG_COUNT);
    uint8_t* first = page + PG_ENTRIES;
    std::memmove(first, first + size, static_cast<size_t>((n - 1) * size + 2));
    std::memset(first + (n - 1) * size + 2, 0, static_cast<size_t>(size));
    put16(page + PG_COUNT, static_cast<unsigned>(n - 1));
    return n - 1 > 0 || page_child(page, 0, size) != 0;
}

// Whether the key in use starts with an empty leaf that another follows.
// 1 yes, 0 no, -1 after a report.
int front_leaf_empty(const BtreeWork& w, PageOverlay* pages) {
    if (desc_height(w.desc) <= 1) return 0;
    const uint8_t* leaf = overlay_get(pages, desc_first(w.desc), 0);
    if (!leaf) return -1;
    return get16(leaf + PG_COUNT) == 0 && get16(leaf + PG_NEXT) != 0 ? 1 : 0;
}

// Frees the first leaf of the key in use (empty, another after it) and
// every page above it that led to it alone. 1, or 0 after a report.
int free_front_leaf(const BtreeWork& w, PageOverlay* pages, int* freed) {
    const int height = desc_height(w.desc);
    uint16_t path[INDEX_MAX_LEVELS] = {};
    uint16_t page = desc_root(w.desc);
    for (int level = height - 1; level > 0; --level) {
        const uint8_t* buf = overlay_get(pages, page, level);
        if (!buf) return 0;
        path[level] = page;
        page = page_child(buf, 0, w.entry_size);
    }
    // The leftmost descent must end at the first leaf of the links.
    const uint16_t leaf = desc_first(w.desc);
    const uint8_t* first = page == leaf ? overlay_get(pages, leaf, 0) : nullptr;
    if (!first) {
        if (page != leaf) btree_corrupt(w.ix);
        return 0;
    }
    uint16_t next = get16(first + PG_NEXT);
    if (!unlink_next(pages, next, 0) || !free_page(w, pages, leaf)) return 0;
    put16(w.desc + KD_FIRST_LEAF, next);
    ++*freed;
    for (int level = 1; level < height; ++level) {
        uint8_t* buf = overlay_get(pages, path[level], level);
        if (!buf) return 0;
        if (get16(buf + PG_COUNT) > 0 && drop_first_entry(w, buf)) {
            overlay_changed(pages, path[level]);
            return 1;
        }
        // Its last way down is gone: the page leads to nothing. The root
        // always leads to the leaf after the freed one, so it is never met
        // here.
        if (level == height - 1) {
            btree_corrupt(w.ix);
            return 0;
        }
        if (!unlink_next(pages, get16(buf + PG_NEXT), level) || !free_page(w, pages, path[level])) return 0;
        ++*freed;
    }
    return 1;
}

// While the root is an inner page that leads to one page only, that page
// becomes the root. 1, or 0 after a report.
int drop_single_roots(const BtreeWork& w, PageOverlay* pages, int* freed) {
    for (int height = desc_height(w.desc); height > 1; --height) {
        uint16_t root = desc_root(w.desc);
        const uint8_t* buf = overlay_get(pages, root, height - 1);
        if (!buf) return 0;
        if (get16(buf + PG_COUNT) != 0) return 1;
        put16(w.desc + KD_ROOT, page_child(buf, 0, w.entry_size));
        put16(w.desc + KD_HEIGHT, static_cast<unsigned>(height - 1));
        w.ix->dirty |= INDEX_DIRTY_HEADER;
        if (!free_page(w, pages, root)) return 0;
        ++*freed;
    }
    return 1;
}

}  // namespace

int index_reclaim_key(IndexControl* ix, int k, PageOverlay* pages, int* freed) {
    const BtreeWork& w = btree_use(ix, k);
    int ok = 1;
    for (;;) {
        if (!overlay_keep_small(pages)) {
            ok = 0;
            break;
        }
        int empty = front_leaf_empty(w, pages);
        if (empty <= 0) {
            ok = empty == 0;
            break;
        }
        if (!(ok = free_front_leaf(w, pages, freed))) break;
    }
    ok = ok && drop_single_roots(w, pages, freed);
    if (k < INDEX_CHECKED_KEYS) ix->checked_last[k] = 0;
    return ok;
}

namespace {

int reclaim_key(IndexControl* ix, int k, int* freed) {
    btree_use(ix, k);
    PageOverlay pages;
    overlay_begin(&pages, ix);
    int ok = index_reclaim_key(ix, k, &pages, freed);
    // What was changed reaches the cache also after an error, as each
    // change did before the next one was made.
    return overlay_flush(&pages) && ok;
}

// Whether any key of the set starts with an empty leaf that another
// follows: 1 yes, 0 no, -1 after a report.
int anything_to_free(SetControl* sc) {
    for (IndexControl* ix = sc->index; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix); ++k) {
            const BtreeWork& w = btree_use(ix, k);
            if (desc_height(w.desc) <= 1) continue;
            uint8_t leaf[INDEX_PAGE_SIZE];
            if (!btree_read(w, desc_first(w.desc), 0, leaf)) return -1;
            if (get16(leaf + PG_COUNT) == 0 && get16(leaf + PG_NEXT) != 0) return 1;
        }
    }
    return 0;
}

}  // namespace

int set_reclaim_index_pages(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return -1;
    if (sc->sharing_mode != 0 || db_current()->transaction_state > 0) return 0;
    for (IndexControl* ix = sc->index; ix; ix = ix->next)
        if (ix->sharing_mode != 0) return 0;
    int any = anything_to_free(sc);
    if (any <= 0) return any;
    if (!db_begin_change(sc, 1)) return -1;
    int freed = 0;
    for (IndexControl* ix = sc->index; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix); ++k)
            if (!reclaim_key(ix, k, &freed)) return -1;
        index_clear_current(ix);
        index_start_walk(ix);
    }
    return freed;
}
