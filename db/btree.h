// The tree routines shared by the index operations: the descent and search,
// insertion with page splits, deletion, page allocation and the checks of
// pages read from the file, each on the work area of its index file
// (IndexControl::work, which btree_use sets up).
//
// Internal to the index layer; callers use db/index_file.h.
#pragma once
#include <cstdint>

#include "db/btree_page.h"
#include "db/db_error.h"
#include "db/index_file.h"

static_assert(ENTRY_OVERHEAD == INDEX_ENTRY_OVERHEAD);

// Descriptor fields.
inline int desc_height(const uint8_t* d) { return get16(d + KD_HEIGHT); }
inline uint16_t desc_root(const uint8_t* d) { return get16(d + KD_ROOT); }
inline uint16_t desc_first(const uint8_t* d) { return get16(d + KD_FIRST_LEAF); }
inline uint16_t desc_last(const uint8_t* d) { return get16(d + KD_LAST_LEAF); }
inline int desc_size(const uint8_t* d) { return d[KD_FIXED_SIZE] + 4 * d[KD_SEGMENTS]; }

// Descriptor of key k of the file (k below the number of keys), or nullptr.
uint8_t* index_descriptor(IndexControl* ix, int k);
const uint8_t* index_descriptor(const IndexControl* ix, int k);
int index_key_count(const IndexControl* ix);
uint16_t index_next_page(const IndexControl* ix);

// Reports a damaged index file: marks the database corrupt and reports
// DBE_FILE_READ.
void btree_corrupt(IndexControl* ix);

// Makes key k of ix the key the tree routines work on, in the work area of
// ix (IndexControl::work), which it returns: every routine below works on
// the work area it is given.
BtreeWork& btree_use(IndexControl* ix, int k);

// Builds the search entry (child 0, position, key value) from a record.
// With `filter` set, applies the key's filter: returns 0 when the record
// has no entry in the key, else 1.
int btree_build(const BtreeWork& w, uint8_t* entry, const uint8_t* record, uint32_t position, int filter);

// Reads page `page` into buf and checks it: a page number inside the file,
// the expected level (-1 = any) and an entry count that fits. Returns 1, or
// 0 after reporting.
int btree_read(const BtreeWork& w, uint16_t page, int level, uint8_t* buf);
int btree_write(const BtreeWork& w, uint16_t page, const uint8_t* buf);

// Binary search of the search entry in `page`: sets *slot to the matching
// slot or the first greater one; returns 1 on a match.
int btree_page_search(const BtreeWork& w, const uint8_t* page, const uint8_t* entry, int* slot);

// Descends from the root to the leaf for the search entry: buffer A holds
// the leaf, w.slot the result slot, the path the pages visited.
// Returns 1 on a match, 0 without, -1 after an error was reported.
int btree_search(BtreeWork& w);

// Inserts the search entry at the result slot of the leaf in buffer A,
// splitting as needed. Before anything changes it checks that the splits
// the insertion causes find their pages (the file's page limit, the free
// list, the levels of the path). Returns BTREE_INSERT_DONE,
// BTREE_INSERT_NO_ROOM when they do not (nothing changed, nothing
// reported: the caller undoes its other changes, then reports
// DBE_INDEX_FULL), or BTREE_INSERT_FAILED after an error was reported.
enum { BTREE_INSERT_FAILED = 0, BTREE_INSERT_DONE = 1, BTREE_INSERT_NO_ROOM = 2 };
int btree_insert(BtreeWork& w);

// Deletes the entry at the result slot of the leaf in buffer A after a
// matching search, when it carries the search entry's position.
// `set_between`: the current entry is the one deleted. Returns 1 when
// deleted, 0 when not there (nothing changed), -1 after an error.
int btree_delete(BtreeWork& w, int set_between);

// Compares the key bytes of two entries.
int btree_key_equal(const BtreeWork& w, const uint8_t* x, const uint8_t* y);

// Compares two entries in the trees' order (-1, 0, 1): key bytes, then for
// a duplicates key the record position.
int btree_entry_order(const BtreeWork& w, const uint8_t* x, const uint8_t* y);

// Checks the whole tree of key k of ix: every page reached from the root
// once, at its level, its entries in order and within the bounds its
// parent's separators set, and the leaves the descent reaches, in its
// order, the same as the chain of leaf links from the first leaf to the
// last. Returns 1 when sound, 0 after reporting the file as damaged.
int btree_check_key(IndexControl* ix, int k);

// Positions the current entry after a search (result of btree_search in
// `match`), with mode +1 (on the result) or -1 (only on an exact match,
// else between entries at the result). Returns the find result 0..3, or -1
// after an error. *set_position receives the record position whenever the
// current entry is set.
int btree_position(BtreeWork& w, int match, int mode, uint32_t* set_position);

// Re-reads the header of a shared file when another program changed it
// (update counter), dropping its cached pages; with `reposition`, finds the
// current entry again. Returns 1, or 0 after an error was reported.
int index_refresh(IndexControl* ix, int reposition);

// Takes a persistent header read from the file (`got`, L bytes) into ix when
// it is sound: the same L, keys and descriptors as ix's own (the tree fields
// of each descriptor aside), next page within 1..32768, free-page head,
// roots and leaves inside the file, heights 1..16. Returns 1 when taken.
// REQUIRES: ix->header holds sound descriptors.
int index_take_header(IndexControl* ix, const uint8_t* got);

// A positioning other than a step over the leaf links (a search, first,
// last, an insertion that makes the new entry current) starts the count of
// leaf steps afresh.
inline void index_start_walk(IndexControl* ix) {
    ix->walk_direction = 0;
    ix->walk_steps = 0;
}

// Clears the current entry of ix.
inline void index_clear_current(IndexControl* ix) {
    ix->current_page = 0;
    ix->current_slot = 0;
    ix->current_position = 0;
    ix->between = 0;
}
