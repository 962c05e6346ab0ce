// Navigation in the current key of an index file: find, first, last, next,
// previous, current, and the refresh of shared files that comes first.
#include <cstring>

#include "db/btree.h"
#include "db/key_encoding.h"
#include "db/page_cache.h"
#include "db/shared_write.h"

// ---- Leaf walking -----------------------------------------------------------

// Counts one step over a leaf link in `direction` (+1 next, -1 previous).
// A walk in one direction visits each leaf at most once, so more steps than
// the file has pages mean that the links run in a circle. 1, or 0 after
// reporting the file as damaged.
static int count_step(const BtreeWork& w, int direction) {
    IndexControl* ix = w.ix;
    if (ix->walk_direction != direction) {
        ix->walk_direction = int8_t(direction);
        ix->walk_steps = 0;
    }
    if (++ix->walk_steps > index_next_page(ix)) {
        btree_corrupt(ix);
        return 0;
    }
    return 1;
}

// Reads the leaf that the link of leaf `from` (in buffer A) leads to, and
// checks that its link back names `from`.
static int step_to(BtreeWork& w, uint16_t page, uint16_t from, int direction) {
    if (!count_step(w, direction) || !btree_read(w, page, 0, w.a)) return 0;
    if (get16(w.a + (direction > 0 ? PG_PREV : PG_NEXT)) != from) {
        btree_corrupt(w.ix);
        return 0;
    }
    return 1;
}

static void set_current_from(const BtreeWork& w, IndexControl* ix, uint16_t page, int slot,
                             uint32_t* set_position) {
    const uint8_t* e = page_entry(w.a, slot, w.entry_size);
    ix->current_page = page;
    ix->current_slot = uint16_t(slot);
    ix->current_position = get32(e + EN_POSITION);
    std::memcpy(ix->current_value, e + EN_KEY, w.key_length);
    ix->between = 0;
    *set_position = ix->current_position;
}

// Takes slot s of leaf `page`, moving forward over the leaves when s is not
// below a leaf's count. 1 = positioned, 0 = no entry, -1 = error.
static int take_forward(BtreeWork& w, uint16_t page, int s, uint32_t* set_position) {
    if (!btree_read(w, page, 0, w.a)) return -1;
    for (; s >= get16(w.a + PG_COUNT); s = 0) {
        uint16_t from = page;
        page = get16(w.a + PG_NEXT);
        if (page == 0) return 0;
        if (!step_to(w, page, from, 1)) return -1;
    }
    w.a_page = page;
    set_current_from(w, w.ix, page, s, set_position);
    return 1;
}

// Takes slot s of leaf `page`, moving backward while s is below 0.
static int take_backward(BtreeWork& w, uint16_t page, int s, uint32_t* set_position) {
    if (!btree_read(w, page, 0, w.a)) return -1;
    int n = get16(w.a + PG_COUNT);
    if (s >= n) s = n - 1;
    for (; s < 0; s = get16(w.a + PG_COUNT) - 1) {
        uint16_t from = page;
        page = get16(w.a + PG_PREV);
        if (page == 0) return 0;
        if (!step_to(w, page, from, -1)) return -1;
    }
    w.a_page = page;
    set_current_from(w, w.ix, page, s, set_position);
    return 1;
}

// ---- Positioning after a search ---------------------------------------------

int btree_position(BtreeWork& w, int match, int mode, uint32_t* set_position) {
    IndexControl* ix = w.ix;
    int slot = w.slot;
    index_start_walk(ix);
    for (; slot >= get16(w.a + PG_COUNT); slot = 0) {
        uint16_t next = get16(w.a + PG_NEXT);
        if (next == 0) {
            if (mode != 0) index_clear_current(ix);
            return 0;
        }
        if (!step_to(w, next, w.a_page, 1)) return -1;
        w.a_page = next;
    }
    w.slot = slot;
    const uint8_t* e = page_entry(w.a, slot, w.entry_size);
    if (mode > 0 || (mode < 0 && match)) {
        set_current_from(w, ix, w.a_page, slot, set_position);
    } else if (mode < 0) {
        ix->current_page = w.a_page;
        ix->current_slot = uint16_t(slot);
        ix->current_position = get32(w.search + EN_POSITION);
        std::memcpy(ix->current_value, w.search + EN_KEY, w.key_length);
        ix->between = 1;
    }
    if (!w.duplicates) return match ? 2 : 1;
    if (match) return 3;
    return btree_key_equal(w, e, w.search) ? 2 : 1;
}

// ---- Refresh ----------------------------------------------------------------

int index_refresh(IndexControl* ix, int reposition) {
    if (ix->sharing_mode <= 0) return 1;
    uint8_t counter[4] = {};
    if (!index_file_read(ix, 4, counter, 4)) {
        report_index_error(DBE_HEADER_READ, ix);
        return 0;
    }
    if (get32(counter) == get32(ix->header + IXH_COUNTER)) return 1;
    // Another program has committed: its writer died in the commit when
    // the set still carries the change mark (db/shared_write.h).
    SetControl* sc = db_loaded_set(ix->header[IXH_SET]);
    if (sc && sc->sharing_mode > 0 && !shared_mark_check(sc)) return 0;
    page_cache_drop(ix);
    std::memset(ix->checked_last, 0, sizeof ix->checked_last);
    uint16_t length = get16(ix->header + IXH_LENGTH);
    uint8_t got[INDEX_MAX_HEADER_LENGTH];
    if (!index_file_read(ix, 4, got, length)) {
        report_index_error(DBE_HEADER_READ, ix);
        return 0;
    }
    if (!index_take_header(ix, got)) {
        btree_corrupt(ix);
        return 0;
    }
    ix->descriptor = index_descriptor(ix, ix->current_key);
    ix->key_length = ix->descriptor[KD_KEY_LENGTH];
    if (!reposition || ix->current_page == 0) return 1;
    BtreeWork& w = btree_use(ix, ix->current_key);
    put16(w.search + EN_CHILD, 0);
    put32(w.search + EN_POSITION, ix->current_position);
    std::memcpy(w.search + EN_KEY, ix->current_value, w.key_length);
    int match = btree_search(w);
    if (match < 0) return 0;
    uint32_t ignored = 0;
    return btree_position(w, match, -1, &ignored) >= 0;
}

// ---- Operations -------------------------------------------------------------

int index_current_matches(IndexControl* ix, const uint8_t* record) {
    // The step that set the current entry has left the work area on it.
    BtreeWork& w = ix->work.ix == ix && ix->work.key == ix->current_key ? ix->work : btree_use(ix, ix->current_key);
    uint8_t key[INDEX_MAX_KEY_LENGTH];
    key_build(w.desc, record, key);
    if (std::memcmp(key, ix->current_value, w.key_length) == 0) return 1;
    btree_corrupt(ix);
    return 0;
}

int index_find(IndexControl* ix, const uint8_t* record, uint32_t* set_position, int mode) {
    if (!index_refresh(ix, 0)) return 0;
    BtreeWork& w = btree_use(ix, ix->current_key);
    btree_build(w, w.search, record, *set_position, 0);
    int match = btree_search(w);
    if (match < 0) return 0;
    int result = btree_position(w, match, mode, set_position);
    return result < 0 ? 0 : result;
}

int index_first(IndexControl* ix, uint32_t* set_position) {
    if (!index_refresh(ix, 0)) return 0;
    BtreeWork& w = btree_use(ix, ix->current_key);
    index_start_walk(ix);
    int r = take_forward(w, desc_first(w.desc), 0, set_position);
    if (r == 0) index_clear_current(ix);
    return r > 0;
}

int index_last(IndexControl* ix, uint32_t* set_position) {
    if (!index_refresh(ix, 0)) return 0;
    BtreeWork& w = btree_use(ix, ix->current_key);
    index_start_walk(ix);
    // Any slot past the end stands for the leaf's last entry.
    int r = take_backward(w, desc_last(w.desc), INDEX_PAGE_SIZE, set_position);
    if (r == 0) index_clear_current(ix);
    return r > 0;
}

int index_next(IndexControl* ix, uint32_t* set_position) {
    if (ix->current_page == 0) return index_first(ix, set_position);
    if (!index_refresh(ix, 1)) return 0;
    if (ix->current_page == 0)  // the entry and all after it are gone
        return 0;
    BtreeWork& w = btree_use(ix, ix->current_key);
    int s = ix->between ? ix->current_slot : ix->current_slot + 1;
    return take_forward(w, ix->current_page, s, set_position) > 0;
}

int index_previous(IndexControl* ix, uint32_t* set_position) {
    if (ix->current_page == 0) return index_last(ix, set_position);
    if (!index_refresh(ix, 1)) return 0;
    if (ix->current_page == 0)  // nothing at or after it: the last is before
        return index_last(ix, set_position);
    BtreeWork& w = btree_use(ix, ix->current_key);
    return take_backward(w, ix->current_page, ix->current_slot - 1, set_position) > 0;
}

int index_current(IndexControl* ix, uint32_t* set_position) {
    if (ix->current_page == 0 || ix->between) return 0;
    if (!index_refresh(ix, 1)) return 0;
    if (ix->current_page == 0 || ix->between) return 0;
    BtreeWork& w = btree_use(ix, ix->current_key);
    return take_forward(w, ix->current_page, ix->current_slot, set_position) > 0;
}
