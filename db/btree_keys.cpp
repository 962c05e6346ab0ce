// Key maintenance for record changes: inserting, deleting and updating the
// keys of one record in every file of a set's index chain, with the undo
// that takes the trees back when a unique key would be duplicated, when a
// file has no room for a split, or after an error.
#include <cstring>

#include "db/btree.h"

namespace {

// How the change of one key went.
enum Outcome { KEY_DONE, KEY_DUPLICATE, KEY_NO_ROOM, KEY_FAILED };

Outcome inserted(int btree_result) {
    if (btree_result == BTREE_INSERT_DONE) return KEY_DONE;
    return btree_result == BTREE_INSERT_NO_ROOM ? KEY_NO_ROOM : KEY_FAILED;
}

// Refreshes every file of the chain. 1, or 0 after an error.
int refresh_chain(IndexControl* chain, int reposition) {
    for (IndexControl* ix = chain; ix; ix = ix->next)
        if (!index_refresh(ix, reposition)) return 0;
    return 1;
}

// Whether (ix, k) comes before (stop, stop_key) in chain order.
int before(IndexControl* chain, IndexControl* ix, int k, IndexControl* stop, int stop_key) {
    if (ix == stop) return k < stop_key;
    for (IndexControl* p = chain; p != stop; p = p->next)
        if (p == ix) return 1;
    return 0;
}

// Searches the search entry and inserts it unless it is there. 1, or 0
// when it could not be put back (an error, or no room).
int insert_entry(BtreeWork& w) {
    int match = btree_search(w);
    if (match < 0) return 0;
    return match ? 1 : btree_insert(w) == BTREE_INSERT_DONE;
}

// Searches the search entry and deletes it when found. 1 = deleted, 0 = not
// found, -1 = error.
int delete_entry(BtreeWork& w, int set_between) {
    int match = btree_search(w);
    if (match <= 0) return match;
    return btree_delete(w, set_between);
}

// Flushes and clears the current entry of every file from `chain` up to and
// including `last`.
void settle_after_undo(IndexControl* chain, IndexControl* last) {
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        index_flush(ix);
        index_clear_current(ix);
        if (ix == last) break;
    }
}

// How a call that changed keys gave up: the result it returns after its
// undo, and the report that follows the undo for a file without room (the
// report may end the program, so the trees are whole before it is made).
int gave_up(Outcome why, IndexControl* ix) {
    if (why == KEY_NO_ROOM) report_index_error(DBE_INDEX_FULL, ix);
    return why == KEY_DUPLICATE ? INDEX_KEYS_DUPLICATE : INDEX_KEYS_FAILED;
}

// ---- Insert keys ------------------------------------------------------------

// Removes the keys of `record` inserted before (stop, stop_key).
void undo_insert(IndexControl* chain, IndexControl* stop, int stop_key, const uint8_t* record,
                 uint32_t position) {
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix) && before(chain, ix, k, stop, stop_key); ++k) {
            BtreeWork& w = btree_use(ix, k);
            if (btree_build(w, w.search, record, position, 1) && delete_entry(w, 0) < 0) return;
        }
        if (ix == stop) break;
    }
    settle_after_undo(chain, stop);
}

// An entry above every entry of the key belongs at the end of the last
// leaf, which is where the descent would take it: when that leaf has room,
// it is placed there without the descent (keys that only grow, such as the
// output line numbers of a search's hits, go this way). Only for a last
// leaf that a descent of this run reached through checked pages, of a file
// no other program writes meanwhile (single-user, or held by a change
// section: a refresh that finds another program's change forgets the
// leaf): a damaged page on the way is found as before.
// 1 placed (buffer A holds the leaf, the slot is its end), 0 not so, -1
// after an error.
int place_after_last(BtreeWork& w, IndexControl* ix, int k) {
    uint16_t last = desc_last(w.desc);
    if (last == 0 || (ix->sharing_mode != 0 && !ix->held) || k >= INDEX_CHECKED_KEYS || ix->checked_last[k] != last)
        return 0;
    if (!btree_read(w, last, 0, w.a)) return -1;
    int n = get16(w.a + PG_COUNT);
    if (n == 0 || n >= w.max_entries || get16(w.a + PG_NEXT) != 0) return 0;
    if (btree_entry_order(w, w.search, page_entry(w.a, n - 1, w.entry_size)) <= 0) return 0;
    w.a_page = last;
    w.path[0] = last;
    w.slot = n;
    return 1;
}

// Inserts key k of ix for the record (done also when the key's filter
// leaves the record out).
Outcome insert_key(IndexControl* ix, int k, const uint8_t* record, uint32_t position) {
    BtreeWork& w = btree_use(ix, k);
    if (!btree_build(w, w.search, record, position, 1)) return KEY_DONE;
    int placed = place_after_last(w, ix, k);
    if (placed < 0) return KEY_FAILED;
    int match = placed ? 0 : btree_search(w);
    if (match < 0) return KEY_FAILED;
    if (!placed && k < INDEX_CHECKED_KEYS && w.a_page == desc_last(w.desc)) ix->checked_last[k] = w.a_page;
    return match ? KEY_DUPLICATE : inserted(btree_insert(w));
}

}  // namespace

int index_insert_keys(IndexControl* chain, const uint8_t* record, uint32_t position) {
    if (!refresh_chain(chain, 0)) return INDEX_KEYS_FAILED;
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        int keys = index_key_count(ix);
        for (int k = 0; k < keys; ++k) {
            Outcome r = insert_key(ix, k, record, position);
            if (r == KEY_DONE) continue;
            undo_insert(chain, ix, k, record, position);
            return gave_up(r, ix);
        }
        if (!index_flush(ix)) {
            undo_insert(chain, ix, keys, record, position);
            return INDEX_KEYS_FAILED;
        }
    }
    return INDEX_KEYS_DONE;
}

// ---- Delete keys ------------------------------------------------------------

int index_delete_keys(IndexControl* chain, const uint8_t* record, uint32_t position) {
    if (!refresh_chain(chain, 1)) return 0;
    if (chain->current_page == 0 || chain->between) return 0;
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix); ++k) {
            BtreeWork& w = btree_use(ix, k);
            if (!btree_build(w, w.search, record, position, 1)) continue;
            int r = delete_entry(w, ix == chain && k == ix->current_key);
            if (r < 0) return 0;
            if (r == 0) {
                if (ix->sharing_mode > 0 && k == 0) {
                    // Another program has changed the record meanwhile.
                    index_clear_current(ix);
                    index_clear_current(chain);
                    return 0;
                }
                index_flush(ix);
                report_index_error(DBE_ENTRY_MISSING, ix);
            }
        }
        if (!index_flush(ix)) return 0;
    }
    if (chain->current_page) chain->between = 1;
    return 1;
}

// ---- Update keys ------------------------------------------------------------

namespace {

// Builds the old key of the key in use (btree_use) into `old_entry` and
// the new one into the second entry; returns bit 0 = old exists, bit 1 =
// new exists, bit 2 = both exist with equal key bytes (nothing to change).
enum { HAS_OLD = 1, HAS_NEW = 2, UNCHANGED = 4 };
int build_pair(BtreeWork& w, const uint8_t* old_record, const uint8_t* new_record, uint32_t position,
               uint8_t* old_entry) {
    int has = 0;
    if (btree_build(w, old_entry, old_record, position, 1)) has |= HAS_OLD;
    if (btree_build(w, w.second, new_record, position, 1)) has |= HAS_NEW;
    if ((has & HAS_OLD) && (has & HAS_NEW) && btree_key_equal(w, old_entry, w.second)) has |= UNCHANGED;
    return has;
}

// Takes every key changed before (stop, stop_key) back to the old record.
void undo_update(IndexControl* chain, IndexControl* stop, int stop_key, const uint8_t* old_record,
                 const uint8_t* new_record, uint32_t position) {
    uint8_t old_entry[ENTRY_MAX_SIZE];
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix) && before(chain, ix, k, stop, stop_key); ++k) {
            BtreeWork& w = btree_use(ix, k);
            int has = build_pair(w, old_record, new_record, position, old_entry);
            if (has & UNCHANGED) continue;
            if (has & HAS_NEW) {
                std::memcpy(w.search, w.second, w.entry_size);
                if (delete_entry(w, 0) < 0) return;
            }
            if (has & HAS_OLD) {
                std::memcpy(w.search, old_entry, w.entry_size);
                if (!insert_entry(w)) return;
            }
        }
        if (ix == stop) break;
    }
    settle_after_undo(chain, stop);
}

// Moves key k of ix from the old to the new record; when that fails, key k
// itself is put back as it was.
Outcome update_key(IndexControl* chain, IndexControl* ix, int k, const uint8_t* old_record,
                   const uint8_t* new_record, uint32_t position) {
    BtreeWork& w = btree_use(ix, k);
    uint8_t old_entry[ENTRY_MAX_SIZE];
    int has = build_pair(w, old_record, new_record, position, old_entry);
    if (has & UNCHANGED) return KEY_DONE;
    if (has & HAS_OLD) {
        std::memcpy(w.search, old_entry, w.entry_size);
        int current = ix == chain && k == ix->current_key;
        int r = delete_entry(w, current && !(has & HAS_NEW));
        if (r < 0) return KEY_FAILED;
        if (r == 0) report_index_error(DBE_ENTRY_MISSING, ix);
    }
    if (!(has & HAS_NEW)) return KEY_DONE;
    std::memcpy(w.search, w.second, w.entry_size);
    int match = btree_search(w);
    Outcome r = match < 0 ? KEY_FAILED : match ? KEY_DUPLICATE : inserted(btree_insert(w));
    if (r != KEY_DONE && (has & HAS_OLD)) {
        // The old entry's leaf has just lost it, so it takes it back
        // without a split.
        std::memcpy(w.search, old_entry, w.entry_size);
        insert_entry(w);
    }
    return r;
}

}  // namespace

int index_update_keys(IndexControl* chain, const uint8_t* new_record, uint32_t position,
                      const uint8_t* old_record) {
    if (!refresh_chain(chain, 1)) return INDEX_KEYS_FAILED;
    if (chain->current_page == 0 || chain->between) return INDEX_KEYS_NO_CURRENT;
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        int keys = index_key_count(ix);
        for (int k = 0; k < keys; ++k) {
            Outcome r = update_key(chain, ix, k, old_record, new_record, position);
            if (r == KEY_DONE) continue;
            undo_update(chain, ix, k, old_record, new_record, position);
            return gave_up(r, ix);
        }
        if (!index_flush(ix)) {
            undo_update(chain, ix, keys, old_record, new_record, position);
            return INDEX_KEYS_FAILED;
        }
    }
    return INDEX_KEYS_DONE;
}
