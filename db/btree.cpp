#include "db/btree.h"

#include <cstring>

#include "db/key_encoding.h"
#include "db/page_cache.h"

// ---- Descriptors ------------------------------------------------------------

int index_key_count(const IndexControl* ix) { return ix->header[IXH_KEYS]; }

uint16_t index_next_page(const IndexControl* ix) { return get16(ix->header + IXH_NEXT_PAGE); }

// Offset of key k's descriptor in the persistent header, or -1.
static int descriptor_offset(const IndexControl* ix, int k) {
    if (k < 0 || k >= index_key_count(ix)) return -1;
    int at = IXH_DESCRIPTORS;
    for (int i = 0; i < k; ++i) at += desc_size(ix->header + at);
    return at;
}

uint8_t* index_descriptor(IndexControl* ix, int k) {
    int at = descriptor_offset(ix, k);
    return at < 0 ? nullptr : ix->header + at;
}

const uint8_t* index_descriptor(const IndexControl* ix, int k) {
    int at = descriptor_offset(ix, k);
    return at < 0 ? nullptr : ix->header + at;
}

void btree_corrupt(IndexControl* ix) {
    db_mark_corrupt();
    report_index_error(DBE_FILE_READ, ix);
}

BtreeWork& btree_use(IndexControl* ix, int k) {
    BtreeWork& w = ix->work;
    w.ix = ix;
    w.key = k;
    w.desc = index_descriptor(ix, k);
    w.key_length = w.desc[KD_KEY_LENGTH];
    w.entry_size = w.key_length + ENTRY_OVERHEAD;
    w.max_entries = PAGE_ENTRY_SPACE / w.entry_size;
    w.duplicates = w.desc[KD_DUPLICATES] != 0;
    return w;
}

int btree_build(const BtreeWork& w, uint8_t* entry, const uint8_t* record, uint32_t position, int filter) {
    if (filter && w.desc[KD_FIXED_SIZE] == KD_FILTER_SIZE) {
        IndexFilter f = w.ix->filters[w.key];
        if (f && !f(record, get32(w.desc + KD_FILTER_ARG))) return 0;
    }
    put16(entry + EN_CHILD, 0);
    put32(entry + EN_POSITION, position);
    key_build(w.desc, record, entry + EN_KEY);
    return 1;
}

int btree_key_equal(const BtreeWork& w, const uint8_t* x, const uint8_t* y) {
    return std::memcmp(x + EN_KEY, y + EN_KEY, w.key_length) == 0;
}

// ---- Pages ------------------------------------------------------------------

static int page_in_file(const BtreeWork& w, uint16_t page) { return page >= 1 && page < index_next_page(w.ix); }

int btree_entry_order(const BtreeWork& w, const uint8_t* x, const uint8_t* y) {
    int c = key_compare(x + EN_KEY, y + EN_KEY, w.key_length);
    if (c != 0 || !w.duplicates) return c;
    uint32_t p = get32(x + EN_POSITION), q = get32(y + EN_POSITION);
    return p < q ? -1 : p > q ? 1 : 0;
}

// The entries of a page just read from the file: in ascending order (a
// leaf holds no two equal entries; separators of a unique key may repeat),
// in an inner page every child a page of the file other than this one, and
// in a leaf links that agree with the key's first and last leaf.
// A tree overwritten by chance rarely passes.
static int entries_sound(const BtreeWork& w, uint16_t page, const uint8_t* buf) {
    int n = get16(buf + PG_COUNT);
    bool leaf = get16(buf + PG_LEVEL) == 0;
    for (int i = 1; i < n; ++i) {
        int c = btree_entry_order(w, page_entry(buf, i - 1, w.entry_size), page_entry(buf, i, w.entry_size));
        if (c > 0 || (c == 0 && leaf)) return 0;
    }
    // A leaf without a page before it is the key's first leaf, one without
    // a page after it its last, and the reverse: a zeroed page in the
    // middle of the chain, or a first leaf overwritten, would otherwise end
    // a walk early in silence.
    if (leaf && ((get16(buf + PG_PREV) == 0) != (page == desc_first(w.desc)) ||
                 (get16(buf + PG_NEXT) == 0) != (page == desc_last(w.desc))))
        return 0;
    for (int i = 0; !leaf && i <= n; ++i) {
        uint16_t child = page_child(buf, i, w.entry_size);
        // The left page of an inner split keeps no trailing child: no key
        // above its last entry leads there.
        if (i == n && n > 0 && child == 0) break;
        if (child == page || !page_in_file(w, child)) return 0;
    }
    return 1;
}

// The checks of a page read: its entry count, its level (-1: any) and, for
// a page that came from the file, its entries. 1, or 0 after reporting.
static int page_sound(const BtreeWork& w, uint16_t page, int level, const uint8_t* buf, int from) {
    int n = get16(buf + PG_COUNT);
    if (n > w.max_entries || (level >= 0 && get16(buf + PG_LEVEL) != level) ||
        (from == PAGE_FROM_FILE && !entries_sound(w, page, buf))) {
        page_cache_distrust(w.ix, page);
        btree_corrupt(w.ix);
        return 0;
    }
    return 1;
}

int btree_read(const BtreeWork& w, uint16_t page, int level, uint8_t* buf) {
    if (!page_in_file(w, page)) {
        btree_corrupt(w.ix);
        return 0;
    }
    int read = page_cache_read(w.ix, page, buf);
    return read && page_sound(w, page, level, buf, read);
}

// As btree_read, the page left in its cache slot (valid until the next
// call of the cache): nullptr after reporting.
static const uint8_t* btree_view(const BtreeWork& w, uint16_t page, int level) {
    if (!page_in_file(w, page)) {
        btree_corrupt(w.ix);
        return nullptr;
    }
    int from = 0;
    const uint8_t* view = page_cache_view(w.ix, page, &from);
    return view && page_sound(w, page, level, view, from) ? view : nullptr;
}

int btree_write(const BtreeWork& w, uint16_t page, const uint8_t* buf) {
    w.ix->dirty |= INDEX_DIRTY_PAGES;
    return page_cache_write(w.ix, page, buf);
}

// Takes a page from the free-page list or the end of the file into buffer B,
// zeroed. Returns its number, or 0 after an error was reported.
static uint16_t allocate_page(BtreeWork& w) {
    uint8_t* h = w.ix->header;
    uint16_t page = get16(h + IXH_FREE_HEAD);
    if (page) {
        // A page on the free list is only a link; its other fields are
        // not looked at.
        if (!page_in_file(w, page)) {
            btree_corrupt(w.ix);
            return 0;
        }
        if (!page_cache_read(w.ix, page, w.b)) return 0;
        put16(h + IXH_FREE_HEAD, get16(w.b + PG_NEXT));
    } else {
        page = index_next_page(w.ix);
        if (page >= INDEX_MAX_PAGES + 1) {
            // btree_insert has counted the pages: only a damaged free list
            // gets here.
            btree_corrupt(w.ix);
            return 0;
        }
        put16(h + IXH_NEXT_PAGE, page + 1);
    }
    std::memset(w.b, 0, sizeof w.b);
    w.ix->dirty |= INDEX_DIRTY_HEADER;
    return page;
}

// ---- Search -----------------------------------------------------------------

int btree_page_search(const BtreeWork& w, const uint8_t* page, const uint8_t* entry, int* slot) {
    int lo = 0;
    int hi = get16(page + PG_COUNT) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const uint8_t* e = page_entry(page, mid, w.entry_size);
        int c = key_compare(entry + EN_KEY, e + EN_KEY, w.key_length);
        if (c == 0 && w.duplicates) {
            uint32_t p = get32(entry + EN_POSITION);
            uint32_t q = get32(e + EN_POSITION);
            c = p < q ? -1 : p > q ? 1 : 0;
        }
        if (c > 0) {
            lo = mid + 1;
        } else if (c < 0) {
            hi = mid - 1;
        } else {
            *slot = mid;
            return 1;
        }
    }
    *slot = lo;
    return 0;
}

int btree_search(BtreeWork& w) {
    int height = desc_height(w.desc);
    if (height < 1 || height > INDEX_MAX_LEVELS) {
        btree_corrupt(w.ix);
        return -1;
    }
    uint16_t page = desc_root(w.desc);
    // The inner pages are searched where they lie in the cache; only the
    // leaf, which an insertion or deletion changes, comes into buffer A.
    for (int level = height - 1; level > 0; --level) {
        const uint8_t* inner = btree_view(w, page, level);
        if (!inner) return -1;
        w.path[level] = page;
        int slot = 0;
        (void)btree_page_search(w, inner, w.search, &slot);
        page = page_child(inner, slot, w.entry_size);
    }
    if (!btree_read(w, page, 0, w.a)) return -1;
    w.a_page = page;
    w.path[0] = page;
    return btree_page_search(w, w.a, w.search, &w.slot);
}

// ---- Insert -----------------------------------------------------------------

// Puts `entry` into buffer A at `slot`; in an inner page the entry now at
// the slot (or the trailing child) first gets the new right child.
static void page_insert(BtreeWork& w, const uint8_t* entry, int slot, uint16_t right_child) {
    int n = get16(w.a + PG_COUNT);
    uint8_t* at = page_entry(w.a, slot, w.entry_size);
    if (get16(w.a + PG_LEVEL) != 0) put16(at + EN_CHILD, right_child);
    std::memmove(at + w.entry_size, at, (n - slot) * w.entry_size + 2);
    std::memcpy(at, entry, w.entry_size);
    put16(w.a + PG_COUNT, n + 1);
}

static void set_current(const BtreeWork& w, IndexControl* ix, uint16_t page, int slot, const uint8_t* entry) {
    ix->current_page = page;
    ix->current_slot = uint16_t(slot);
    ix->current_position = get32(entry + EN_POSITION);
    std::memcpy(ix->current_value, entry + EN_KEY, w.key_length);
    ix->between = 0;
    index_start_walk(ix);
}

// Splits the over-full page in buffer A after an insertion at `slot`. On
// return buffer A holds the page of the next level to insert into (or the
// new root) with the separator inserted, or nothing more to do (*done).
static int split(BtreeWork& w, int* slot, int* done) {
    IndexControl* ix = w.ix;
    uint8_t* desc = w.desc;
    int E = w.entry_size;
    int n = get16(w.a + PG_COUNT);
    int level = get16(w.a + PG_LEVEL);
    uint16_t prev = get16(w.a + PG_PREV);
    uint16_t next = get16(w.a + PG_NEXT);

    int keep = w.max_entries / 2;
    if (*slot == 0 && prev == 0)
        keep = 1;
    else if (*slot == w.max_entries && next == 0)
        keep = w.max_entries;

    uint16_t f = allocate_page(w);
    if (!f) return 0;
    put16(w.b + PG_LEVEL, level);
    put16(w.b + PG_COUNT, n - keep);
    put16(w.b + PG_PREV, w.a_page);
    put16(w.b + PG_NEXT, next);
    uint8_t* moved = page_entry(w.a, keep, E);
    std::memcpy(w.b + PG_ENTRIES, moved, (n - keep) * E + 2);
    std::memset(moved, 0, sizeof w.a - (moved - w.a));
    put16(w.a + PG_COUNT, keep);
    put16(w.a + PG_NEXT, f);

    uint8_t separator[ENTRY_MAX_SIZE];
    std::memcpy(separator, page_entry(w.a, keep - 1, E), E);
    put16(separator + EN_CHILD, w.a_page);
    if (!btree_write(w, w.a_page, w.a) || !btree_write(w, f, w.b)) return 0;

    if (level == 0 && w.key == ix->current_key && *slot >= keep) {
        ix->current_page = f;
        ix->current_slot = uint16_t(*slot - keep);
    }
    if (level == 0 && desc_last(desc) == w.a_page) {
        put16(desc + KD_LAST_LEAF, f);
        ix->dirty |= INDEX_DIRTY_HEADER;
    }
    if (next) {
        if (!btree_read(w, next, level, w.b)) return 0;
        put16(w.b + PG_PREV, f);
        if (!btree_write(w, next, w.b)) return 0;
    }

    int height = desc_height(desc);
    if (level == height - 1) {
        uint16_t root = allocate_page(w);
        if (!root) return 0;
        std::memset(w.a, 0, sizeof w.a);
        put16(w.a + PG_LEVEL, height);
        put16(w.a + PG_ENTRIES, f);
        put16(desc + KD_HEIGHT, height + 1);
        put16(desc + KD_ROOT, root);
        ix->dirty |= INDEX_DIRTY_HEADER;
        w.a_page = root;
        w.path[height] = root;
    } else {
        uint16_t parent = w.path[level + 1];
        if (!btree_read(w, parent, level + 1, w.a)) return 0;
        w.a_page = parent;
    }
    btree_page_search(w, w.a, separator, slot);
    page_insert(w, separator, *slot, f);
    *done = get16(w.a + PG_COUNT) <= w.max_entries;
    return 1;
}

// Pages an insertion into the leaf in buffer A takes: one for each full
// page from the leaf up the path (each splits and hands a separator to its
// parent), and one more for a new root when the root splits as well.
// -1 after an error was reported.
static int pages_needed(const BtreeWork& w) {
    int height = desc_height(w.desc);
    if (get16(w.a + PG_COUNT) < w.max_entries) return 0;
    uint8_t page[INDEX_PAGE_SIZE];
    for (int level = 1; level < height; ++level) {
        if (!btree_read(w, w.path[level], level, page)) return -1;
        if (get16(page + PG_COUNT) < w.max_entries) return level;
    }
    return height + 1;
}

// Whether `need` pages can still be allocated: those never allocated below
// the page limit, then the free-page list, walked only as far as needed.
// 1 yes, 0 no, -1 after an error was reported.
static int pages_available(const BtreeWork& w, int need) {
    IndexControl* ix = w.ix;
    int have = INDEX_MAX_PAGES + 1 - index_next_page(ix);
    uint16_t page = get16(ix->header + IXH_FREE_HEAD);
    uint8_t buf[INDEX_PAGE_SIZE];
    for (; have < need; ++have) {
        if (page == 0) return 0;
        if (!page_in_file(w, page)) {
            btree_corrupt(ix);
            return -1;
        }
        if (!page_cache_read(ix, page, buf)) return -1;
        page = get16(buf + PG_NEXT);
    }
    return 1;
}

int btree_insert(BtreeWork& w) {
    IndexControl* ix = w.ix;
    // Every page the splits take is found before anything changes, so that
    // a full file leaves the tree as it was. A new root must also fit the
    // path.
    int need = pages_needed(w);
    if (need < 0) return BTREE_INSERT_FAILED;
    if (need > 0) {
        int room = need > INDEX_MAX_LEVELS ? 0 : pages_available(w, need);
        if (room < 0) return BTREE_INSERT_FAILED;
        if (room == 0) return BTREE_INSERT_NO_ROOM;
    }
    int slot = w.slot;
    page_insert(w, w.search, slot, 0);
    if (w.key == ix->current_key) set_current(w, ix, w.a_page, slot, w.search);
    int done = get16(w.a + PG_COUNT) <= w.max_entries;
    while (!done)
        if (!split(w, &slot, &done)) return BTREE_INSERT_FAILED;
    return btree_write(w, w.a_page, w.a) ? BTREE_INSERT_DONE : BTREE_INSERT_FAILED;
}

// ---- Delete -----------------------------------------------------------------

int btree_delete(BtreeWork& w, int set_between) {
    IndexControl* ix = w.ix;
    int E = w.entry_size;
    int n = get16(w.a + PG_COUNT);
    int slot = w.slot;
    if (slot >= n || get32(page_entry(w.a, slot, E) + EN_POSITION) != get32(w.search + EN_POSITION)) return 0;
    uint8_t* at = page_entry(w.a, slot, E);
    std::memmove(at, at + E, (n - 1 - slot) * E + 2);
    std::memset(page_entry(w.a, n - 1, E) + 2, 0, E);
    put16(w.a + PG_COUNT, n - 1);
    if (!btree_write(w, w.a_page, w.a)) return -1;
    if (set_between)
        ix->between = 1;
    else if (ix->current_page == w.a_page && slot < ix->current_slot)
        --ix->current_slot;
    return 1;
}
