#include "db/page_cache.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "db/db_error.h"
#include "db/index_file.h"
#include "platform/dos_files.h"

namespace {

// Every page buffer of the cache: one for each slot, one for each entry of
// the store. A slot and a store entry trade buffers rather than copy pages.
uint8_t g_pages[PAGE_CACHE_SLOTS + PAGE_STORE_PAGES][INDEX_PAGE_SIZE];

struct CacheSlot {
    IndexControl* ix = nullptr;  // nullptr = free
    uint16_t page = 0;
    uint8_t dirty = 0;
    uint8_t distrusted = 0;  // failed its checks: not stored when let go
    uint8_t* data = nullptr;
};

// The slots and the list: order[0] is the most recently used slot,
// order[PAGE_CACHE_SLOTS - 1] the one taken over on a miss.
CacheSlot g_slots[PAGE_CACHE_SLOTS];
uint8_t g_order[PAGE_CACHE_SLOTS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
PageCacheStats g_stats;

uint8_t* slot_data(CacheSlot* s) {
    if (!s->data) s->data = g_pages[s - g_slots];
    return s->data;
}

void move_to_front(int pos) {
    uint8_t slot = g_order[pos];
    std::memmove(g_order + 1, g_order, pos);
    g_order[0] = slot;
}

void move_to_back(int pos) {
    uint8_t slot = g_order[pos];
    std::memmove(g_order + pos, g_order + pos + 1, PAGE_CACHE_SLOTS - 1 - pos);
    g_order[PAGE_CACHE_SLOTS - 1] = slot;
}

// ---- The store of clean pages ------------------------------------------------

// Entries in a list from the one used longest ago (g_oldest) to the newest,
// found by (file, page) through an open-addressing table with linear
// probing that holds entry number + 1 (0 = empty) and is at most half full.
constexpr int kStoreIndexBits = 13;
constexpr int kStoreIndexSize = 1 << kStoreIndexBits;
static_assert(kStoreIndexSize >= 2 * PAGE_STORE_PAGES);

struct StoreEntry {
    IndexControl* ix = nullptr;  // nullptr = unused
    uint16_t page = 0;
    int32_t older = -1;
    int32_t newer = -1;
    uint8_t* data = nullptr;
};

StoreEntry g_entries[PAGE_STORE_PAGES];
uint16_t g_store_index[kStoreIndexSize];
int32_t g_oldest = -1;
int32_t g_newest = -1;
int g_stored = 0;       // entries in use
int g_never_used = 0;   // entries from here on have never been used
int32_t g_unused = -1;  // unused entries given back, linked through `newer`

int home_of(const IndexControl* ix, uint16_t page) {
    uint64_t key = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ix)) << 16) ^ page;
    return static_cast<int>((key * 0x9E3779B97F4A7C15ull) >> (64 - kStoreIndexBits));
}

// The table position of (ix, page), or of the empty position where it goes.
int store_position(const IndexControl* ix, uint16_t page) {
    int at = home_of(ix, page);
    while (g_store_index[at]) {
        const StoreEntry& e = g_entries[g_store_index[at] - 1];
        if (e.ix == ix && e.page == page) break;
        at = (at + 1) & (kStoreIndexSize - 1);
    }
    return at;
}

void unlink_entry(int32_t n) {
    StoreEntry& e = g_entries[n];
    if (e.older >= 0) g_entries[e.older].newer = e.newer;
    else g_oldest = e.newer;
    if (e.newer >= 0) g_entries[e.newer].older = e.older;
    else g_newest = e.older;
    e.older = e.newer = -1;
}

void link_newest(int32_t n) {
    StoreEntry& e = g_entries[n];
    e.older = g_newest;
    e.newer = -1;
    if (g_newest >= 0) g_entries[g_newest].newer = n;
    else g_oldest = n;
    g_newest = n;
}

// Takes entry n out of the table (shifting back the positions after it, so
// that no probe sequence is cut) and out of the list; its buffer stays.
void unhash_entry(int32_t n) {
    StoreEntry& e = g_entries[n];
    int hole = store_position(e.ix, e.page);
    g_store_index[hole] = 0;
    for (int at = (hole + 1) & (kStoreIndexSize - 1); g_store_index[at]; at = (at + 1) & (kStoreIndexSize - 1)) {
        const StoreEntry& moved = g_entries[g_store_index[at] - 1];
        int home = home_of(moved.ix, moved.page);
        // The position may move into the hole unless its home lies in (hole, at].
        bool stays = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
        if (stays) continue;
        g_store_index[hole] = g_store_index[at];
        g_store_index[at] = 0;
        hole = at;
    }
    unlink_entry(n);
    e.ix = nullptr;
    --g_stored;
}

// Entry n (out of the table) becomes unused.
void free_entry(int32_t n) {
    g_entries[n].newer = g_unused;
    g_unused = n;
}

// An unused entry: one given back, one never used, else the oldest, let go.
int32_t unused_entry() {
    if (g_unused < 0 && g_never_used < PAGE_STORE_PAGES) {
        int32_t n = g_never_used++;
        g_entries[n].data = g_pages[PAGE_CACHE_SLOTS + n];
        return n;
    }
    if (g_unused < 0) {
        int32_t oldest = g_oldest;
        unhash_entry(oldest);
        return oldest;
    }
    int32_t n = g_unused;
    g_unused = g_entries[n].newer;
    g_entries[n].newer = -1;
    return n;
}

// Unused entry n takes the clean page of slot s, as the newest: the slot
// gets the entry's buffer in exchange. REQUIRES: the store does not hold
// (s->ix, s->page).
void store_slot(CacheSlot* s, int32_t n) {
    StoreEntry& e = g_entries[n];
    e.ix = s->ix;
    e.page = s->page;
    std::swap(e.data, s->data);
    g_store_index[store_position(e.ix, e.page)] = static_cast<uint16_t>(n + 1);
    link_newest(n);
    ++g_stored;
}

// The entry holding (ix, page), or -1.
int32_t stored_entry(const IndexControl* ix, uint16_t page) {
    if (g_stored == 0) return -1;
    int at = store_position(ix, page);
    return g_store_index[at] ? g_store_index[at] - 1 : -1;
}

// Whether the page of slot s goes into the store when the slot lets it go
// (it is clean then): unless it failed its checks.
bool storable(const CacheSlot* s) { return s->ix && !s->distrusted; }

int32_t page_offset(uint16_t page) {
    // The page number is taken as signed: pages above 32767 have no offset.
    return int32_t(int16_t(page)) * INDEX_PAGE_SIZE;
}

// Writes one slot to its own file. 1, or 0 after reporting 9.
int write_slot(CacheSlot* s) {
    IndexControl* ix = s->ix;
    int32_t offset = page_offset(s->page);
    ++g_stats.writes;
    if (offset <= 0 || !index_file_write(ix, offset, slot_data(s), INDEX_PAGE_SIZE)) {
        report_index_error(DBE_FILE_WRITE, ix);
        return 0;
    }
    s->dirty = 0;
    return 1;
}

// How lookup found the page.
enum { IN_NO_SLOT = 0, IN_SLOT = 1, FROM_STORE = 2 };

// Finds (ix, page) or takes over the last slot; moves it to the front.
// A slot taken over lets its page go (written back first when dirty, then
// into the store) and gets the stored page of (ix, page) when there is one
// (*how FROM_STORE: its buffer holds the page, but the slot is not yet
// assigned); else its buffer holds nothing (IN_NO_SLOT). Returns the slot,
// or nullptr when the evicted slot could not be written back.
CacheSlot* lookup(IndexControl* ix, uint16_t page, int* how) {
    int pos = 0;
    for (; pos < PAGE_CACHE_SLOTS - 1; ++pos) {
        CacheSlot* s = &g_slots[g_order[pos]];
        if (s->ix == ix && s->page == page) break;
    }
    CacheSlot* s = &g_slots[g_order[pos]];
    slot_data(s);
    move_to_front(pos);
    if (s->ix == ix && s->page == page) {
        *how = IN_SLOT;
        return s;
    }
    if (s->ix && s->dirty && !write_slot(s)) return nullptr;
    int32_t n = stored_entry(ix, page);
    if (n >= 0) {
        // The entry trades places with the slot's page: no other stored
        // page has to go.
        unhash_entry(n);
        if (storable(s)) {
            store_slot(s, n);
        } else {
            std::swap(s->data, g_entries[n].data);
            free_entry(n);
        }
        *how = FROM_STORE;
    } else {
        if (storable(s)) store_slot(s, unused_entry());
        *how = IN_NO_SLOT;
    }
    s->ix = nullptr;
    s->dirty = 0;
    s->distrusted = 0;
    return s;
}

// Puts the handle at `offset` unless it stands there.
int seek_to(IndexControl* ix, int32_t offset) {
    if (ix->file_offset == offset) return 1;
    ix->file_offset = -1;
    if (dos_seek(ix->handle, offset, DOS_SEEK_SET) != offset) return 0;
    ix->file_offset = offset;
    return 1;
}

}  // namespace

int index_file_read(IndexControl* ix, int32_t offset, void* buf, uint32_t count) {
    if (!seek_to(ix, offset)) return 0;
    int32_t got = dos_read(ix->handle, buf, count);
    ix->file_offset = got >= 0 ? offset + got : -1;
    return got == int32_t(count);
}

int index_file_write(IndexControl* ix, int32_t offset, const void* buf, uint32_t count) {
    if (!seek_to(ix, offset)) return 0;
    int32_t put = dos_write(ix->handle, buf, count);
    ix->file_offset = put >= 0 ? offset + put : -1;
    return put == int32_t(count);
}

const uint8_t* page_cache_view(IndexControl* ix, uint16_t page, int* from) {
    int how = 0;
    CacheSlot* s = lookup(ix, page, &how);
    if (!s) return nullptr;
    if (how == FROM_STORE) ++g_stats.stored;
    if (how == IN_NO_SLOT) {
        int32_t offset = page_offset(page);
        ++g_stats.reads;
        if (offset <= 0 || !index_file_read(ix, offset, s->data, INDEX_PAGE_SIZE)) {
            move_to_back(0);
            report_index_error(DBE_FILE_READ, ix);
            return nullptr;
        }
    }
    s->ix = ix;
    s->page = page;
    *from = how == IN_NO_SLOT ? PAGE_FROM_FILE : PAGE_FROM_CACHE;
    return s->data;
}

int page_cache_read(IndexControl* ix, uint16_t page, uint8_t* out) {
    int from = 0;
    const uint8_t* data = page_cache_view(ix, page, &from);
    if (!data) return 0;
    std::memcpy(out, data, INDEX_PAGE_SIZE);
    return from;
}

int page_cache_write(IndexControl* ix, uint16_t page, const uint8_t* in) {
    int how = 0;
    CacheSlot* s = lookup(ix, page, &how);
    if (!s) return 0;
    s->ix = ix;
    s->page = page;
    s->dirty = 1;
    s->distrusted = 0;
    std::memcpy(s->data, in, INDEX_PAGE_SIZE);
    return 1;
}

int page_cache_write_back(IndexControl* ix) {
    for (CacheSlot& s : g_slots)
        if (s.ix == ix && s.dirty && !write_slot(&s)) return 0;
    return 1;
}

void page_cache_drop(IndexControl* ix) {
    // Walk from the back: moving a slot to the end shifts only the slots
    // behind it, which have been looked at already.
    for (int pos = PAGE_CACHE_SLOTS - 1; pos >= 0; --pos) {
        CacheSlot* s = &g_slots[g_order[pos]];
        if (s->ix == ix) {
            s->ix = nullptr;
            s->dirty = 0;
            s->distrusted = 0;
            move_to_back(pos);
        }
    }
    for (int32_t n = g_oldest; n >= 0;) {
        int32_t newer = g_entries[n].newer;
        if (g_entries[n].ix == ix) {
            unhash_entry(n);
            free_entry(n);
        }
        n = newer;
    }
}

void page_cache_distrust(IndexControl* ix, uint16_t page) {
    for (CacheSlot& s : g_slots)
        if (s.ix == ix && s.page == page) s.distrusted = 1;
}

PageCacheStats page_cache_stats() { return g_stats; }
