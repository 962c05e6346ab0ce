// Key maintenance for record changes: inserting, deleting and updating the
// keys of one record in every file of a set's index chain, with the undo
// that keeps the trees unchanged when a unique key would be duplicated.
#include <cstring>

#include "db/btree.h"

// Refreshes every file of the chain. 1, or 0 after an error.
static int refresh_chain(IndexControl* chain, int reposition)
{
    for (IndexControl* ix = chain; ix; ix = ix->next)
        if (!index_refresh(ix, reposition))
            return 0;
    return 1;
}

// Whether (ix, k) comes before (stop, stop_key) in chain order.
static int before(IndexControl* chain, IndexControl* ix, int k, IndexControl* stop, int stop_key)
{
    if (ix == stop)
        return k < stop_key;
    for (IndexControl* p = chain; p != stop; p = p->next)
        if (p == ix)
            return 1;
    return 0;
}

// Searches the search entry and inserts it unless it is there. 1, or 0
// after an error.
static int insert_entry()
{
    int match = btree_search();
    if (match < 0)
        return 0;
    return match ? 1 : btree_insert();
}

// Searches the search entry and deletes it when found. 1 = deleted, 0 = not
// found, -1 = error.
static int delete_entry(int set_between)
{
    int match = btree_search();
    if (match <= 0)
        return match;
    return btree_delete(set_between);
}

// Flushes and clears the current entry of every file from `chain` up to and
// including `last`.
static void settle_after_undo(IndexControl* chain, IndexControl* last)
{
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        index_flush(ix);
        index_clear_current(ix);
        if (ix == last)
            break;
    }
}

// ---- Insert keys ------------------------------------------------------------

// Removes the keys of `record` inserted before (stop, stop_key).
static void undo_insert(IndexControl* chain, IndexControl* stop, int stop_key, const uint8_t* record,
                        uint32_t position)
{
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix) && before(chain, ix, k, stop, stop_key); ++k) {
            btree_use(ix, k);
            if (btree_build(g_work.search, record, position, 1) && delete_entry(0) < 0)
                return;
        }
        if (ix == stop)
            break;
    }
    settle_after_undo(chain, stop);
}

int index_insert_keys(IndexControl* chain, const uint8_t* record, uint32_t position)
{
    if (!refresh_chain(chain, 0))
        return 0;
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix); ++k) {
            btree_use(ix, k);
            if (!btree_build(g_work.search, record, position, 1))
                continue;
            int match = btree_search();
            if (match < 0)
                return 0;
            if (match) {
                undo_insert(chain, ix, k, record, position);
                return 0;
            }
            if (!btree_insert())
                return 0;
        }
        if (!index_flush(ix))
            return 0;
    }
    return 1;
}

// ---- Delete keys ------------------------------------------------------------

int index_delete_keys(IndexControl* chain, const uint8_t* record, uint32_t position)
{
    if (!refresh_chain(chain, 1))
        return 0;
    if (chain->current_page == 0 || chain->between)
        return 0;
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix); ++k) {
            btree_use(ix, k);
            if (!btree_build(g_work.search, record, position, 1))
                continue;
            int r = delete_entry(ix == chain && k == ix->current_key);
            if (r < 0)
                return 0;
            if (r == 0) {
                if (ix->sharing_mode > 0 && k == 0) {
                    // Another program has changed the record meanwhile.
                    index_clear_current(ix);
                    index_clear_current(chain);
                    return 0;
                }
                index_flush(ix);
                report_index_error(175, ix);
            }
        }
        if (!index_flush(ix))
            return 0;
    }
    if (chain->current_page)
        chain->between = 1;
    return 1;
}

// ---- Update keys ------------------------------------------------------------

// Builds the old key of (ix, k) into `old_entry` and the new one into the
// second entry; returns bit 0 = old exists, bit 1 = new exists, bit 2 = both
// exist with equal key bytes (nothing to change).
enum { HAS_OLD = 1, HAS_NEW = 2, UNCHANGED = 4 };
static int build_pair(IndexControl* ix, int k, const uint8_t* old_record, const uint8_t* new_record,
                      uint32_t position, uint8_t* old_entry)
{
    btree_use(ix, k);
    int has = 0;
    if (btree_build(old_entry, old_record, position, 1))
        has |= HAS_OLD;
    if (btree_build(g_work.second, new_record, position, 1))
        has |= HAS_NEW;
    if ((has & HAS_OLD) && (has & HAS_NEW) && btree_key_equal(old_entry, g_work.second))
        has |= UNCHANGED;
    return has;
}

// Takes every key changed before (stop, stop_key) back to the old record.
static void undo_update(IndexControl* chain, IndexControl* stop, int stop_key, const uint8_t* old_record,
                        const uint8_t* new_record, uint32_t position)
{
    BtreeWork& w = g_work;
    uint8_t old_entry[ENTRY_MAX_SIZE];
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix) && before(chain, ix, k, stop, stop_key); ++k) {
            int has = build_pair(ix, k, old_record, new_record, position, old_entry);
            if (has & UNCHANGED)
                continue;
            if (has & HAS_NEW) {
                std::memcpy(w.search, w.second, w.entry_size);
                if (delete_entry(0) < 0)
                    return;
            }
            if (has & HAS_OLD) {
                std::memcpy(w.search, old_entry, w.entry_size);
                if (!insert_entry())
                    return;
            }
        }
        if (ix == stop)
            break;
    }
    settle_after_undo(chain, stop);
}

int index_update_keys(IndexControl* chain, const uint8_t* new_record, uint32_t position,
                      const uint8_t* old_record)
{
    if (!refresh_chain(chain, 1))
        return 0;
    if (chain->current_page == 0 || chain->between)
        return -1;
    BtreeWork& w = g_work;
    uint8_t old_entry[ENTRY_MAX_SIZE];
    for (IndexControl* ix = chain; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix); ++k) {
            int has = build_pair(ix, k, old_record, new_record, position, old_entry);
            if (has & UNCHANGED)
                continue;
            if (has & HAS_OLD) {
                std::memcpy(w.search, old_entry, w.entry_size);
                int current = ix == chain && k == ix->current_key;
                int r = delete_entry(current && !(has & HAS_NEW));
                if (r < 0)
                    return 0;
                if (r == 0)
                    report_index_error(175, ix);
            }
            if (!(has & HAS_NEW))
                continue;
            std::memcpy(w.search, w.second, w.entry_size);
            int match = btree_search();
            if (match < 0)
                return 0;
            if (match) {
                if (has & HAS_OLD) {
                    std::memcpy(w.search, old_entry, w.entry_size);
                    insert_entry();
                }
                undo_update(chain, ix, k, old_record, new_record, position);
                return 0;
            }
            if (!btree_insert())
                return 0;
        }
        if (!index_flush(ix))
            return 0;
    }
    return 1;
}
