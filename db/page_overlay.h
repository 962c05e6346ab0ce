// Pages that one operation of the index layer reads and changes many
// times (the reclaim of a tree's front), kept in memory while it runs and
// then written once each through the page cache: the same pages come out
// as when every change is written at once, with each page read and
// written once.
//
// Internal to the index layer. The work area (btree_use) names the key:
// a page comes in through btree_read, checked for the level asked, and a
// page met again is checked for its level too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/index_file.h"

struct PageOverlay {
    IndexControl* ix = nullptr;
    std::vector<int32_t> slot_of;  // by page number: index into pages, -1 = none
    std::vector<std::unique_ptr<uint8_t[]>> pages;
    std::vector<uint16_t> numbers;
    std::vector<uint8_t> dirty;
};

// An empty overlay of index file `ix`; its pages are read and written
// with the key in use of ix (btree_use).
void overlay_begin(PageOverlay* o, IndexControl* ix);

// Page `page` at `level` (-1: any): the overlay's copy, read through the
// cache the first time. nullptr after a report (damage, a failed read).
uint8_t* overlay_get(PageOverlay* o, uint16_t page, int level);

// Page `page` wholly rewritten: a zeroed copy, to be written.
uint8_t* overlay_fresh(PageOverlay* o, uint16_t page);

// Page `page`, got or fresh, is to be written.
void overlay_changed(PageOverlay* o, uint16_t page);

// Writes every changed page through the cache (btree_write), in page
// order, and empties the overlay. 1, or 0 after a report (the pages after
// the failed one are not written).
int overlay_flush(PageOverlay* o);

// Flushes an overlay that holds OVERLAY_MAX_PAGES pages or more (its copies
// are gone then: a caller holds none across the call). 1, or 0 after a
// report.
constexpr size_t OVERLAY_MAX_PAGES = 4096;
int overlay_keep_small(PageOverlay* o);
