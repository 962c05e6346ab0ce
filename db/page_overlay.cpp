/*
 * Keeps working copies of index pages in memory so that repeated changes cost one read and one
 * write per page. overlay_begin must come first; overlay_get and overlay_fresh then hand out
 * pointers into the copies, and overlay_flush writes the changed ones and empties everything.
 * slot_of maps a page number to one index shared by pages, numbers and dirty, so these three must
 * grow and shrink together.
 */
#include "db/page_overlay.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "db/btree.h"

// Forgets every copy.
static void clear(PageOverlay* o) {
    o->pages.clear();
    o->numbers.clear();
    o->dirty.clear();
    // The table is sized once per clear: if the next page is 50, pages 1 to 49 are accepted, and
    // later ones only after another clear.
    o->slot_of.assign(index_next_page(o->ix), -1);
}

void overlay_begin(PageOverlay* o, IndexControl* ix) {
    o->ix = ix;
    clear(o);
}

// The overlay's copy of `page`, new and unread when `fresh`. nullptr when
// the page lies outside the file (reported) or memory is short (145).
static uint8_t* copy_of(PageOverlay* o, uint16_t page, bool* fresh) {
    *fresh = false;
    if (page == 0 || page >= o->slot_of.size()) {
        btree_corrupt(o->ix);
        return nullptr;
    }
    int32_t at = o->slot_of[page];
    if (at >= 0) return o->pages[static_cast<size_t>(at)].get();
    std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[INDEX_PAGE_SIZE]);
    if (!buf) {
        report_index_error(DBE_BUFFER_MEMORY, o->ix);
        return nullptr;
    }
    o->slot_of[page] = static_cast<int32_t>(o->pages.size());
    // Each page has its own allocation, so pointers already handed out survive growth of the
    // vector.
    o->pages.push_back(std::move(buf));
    o->numbers.push_back(page);
    o->dirty.push_back(0);
    *fresh = true;
    return o->pages.back().get();
}

uint8_t* overlay_get(PageOverlay* o, uint16_t page, int level) {
    bool fresh = false;
    uint8_t* p = copy_of(o, page, &fresh);
    if (!p) return nullptr;
    if (fresh) {
        if (!btree_read(o->ix->work, page, level, p)) {
            // Not kept: a later get reads (and reports) again.
            o->slot_of[page] = -1;
            // The failed page was the last one added, so popping the back of each vector removes
            // exactly its entries.
            o->pages.pop_back();
            o->numbers.pop_back();
            o->dirty.pop_back();
            return nullptr;
        }
    } else if (level >= 0 && get16(p + PG_LEVEL) != level) {
        btree_corrupt(o->ix);
        return nullptr;
    }
    return p;
}

uint8_t* overlay_fresh(PageOverlay* o, uint16_t page) {
    bool fresh = false;
    uint8_t* p = copy_of(o, page, &fresh);
    if (!p) return nullptr;
    // A page already held is zeroed in place without being read, and pointers to it see the zeros.
    std::memset(p, 0, INDEX_PAGE_SIZE);
    overlay_changed(o, page);
    return p;
}

void overlay_changed(PageOverlay* o, uint16_t page) {
    if (page < o->slot_of.size() && o->slot_of[page] >= 0) o->dirty[static_cast<size_t>(o->slot_of[page])] = 1;
}

int overlay_flush(PageOverlay* o) {
    std::vector<uint32_t> order;
    for (size_t i = 0; i < o->numbers.size(); ++i)
        if (o->dirty[i]) order.push_back(static_cast<uint32_t>(i));
    // Sorting indexes leaves the vectors aligned: with changed pages 9 and 4 in numbers, order
    // becomes 1, 0 and page 4 is written first.
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return o->numbers[x] < o->numbers[y]; });
    int ok = 1;
    for (uint32_t i : order)
        if (!(ok = btree_write(o->ix->work, o->numbers[i], o->pages[i].get()))) break;
    // This runs after a failed write too, so unwritten changes are dropped and every pointer
    // handed out becomes invalid.
    clear(o);
    return ok;
}

// Clean copies count as well: 4095 pages return 1 at once, 4096 cause a flush.
int overlay_keep_small(PageOverlay* o) { return o->pages.size() < OVERLAY_MAX_PAGES || overlay_flush(o); }
