#include "db/page_cache.h"

#include <cstring>

#include "db/db_error.h"
#include "db/index_file.h"
#include "platform/dos_files.h"

namespace {

struct CacheSlot {
    IndexControl* ix = nullptr;  // nullptr = free
    uint16_t page = 0;
    uint8_t dirty = 0;
    uint8_t data[INDEX_PAGE_SIZE] = {};
};

// The slots and the list: order[0] is the most recently used slot,
// order[PAGE_CACHE_SLOTS - 1] the one taken over on a miss.
CacheSlot g_slots[PAGE_CACHE_SLOTS];
uint8_t g_order[PAGE_CACHE_SLOTS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
PageCacheStats g_stats;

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

int32_t page_offset(uint16_t page) {
    // The page number is taken as signed: pages above 32767 have no offset.
    return int32_t(int16_t(page)) * INDEX_PAGE_SIZE;
}

// Writes one slot to its own file. 1, or 0 after reporting 9.
int write_slot(CacheSlot* s) {
    IndexControl* ix = s->ix;
    int32_t offset = page_offset(s->page);
    ++g_stats.writes;
    if (offset <= 0 || !index_file_write(ix, offset, s->data, INDEX_PAGE_SIZE)) {
        report_index_error(DBE_FILE_WRITE, ix);
        return 0;
    }
    s->dirty = 0;
    return 1;
}

// Finds (ix, page) or takes over the last slot; moves it to the front.
// *hit tells which. Returns the slot, or nullptr when the evicted slot could
// not be written back.
CacheSlot* lookup(IndexControl* ix, uint16_t page, int* hit) {
    int pos = 0;
    for (; pos < PAGE_CACHE_SLOTS - 1; ++pos) {
        CacheSlot* s = &g_slots[g_order[pos]];
        if (s->ix == ix && s->page == page) break;
    }
    CacheSlot* s = &g_slots[g_order[pos]];
    *hit = s->ix == ix && s->page == page;
    move_to_front(pos);
    if (!*hit && s->ix && s->dirty && !write_slot(s)) return nullptr;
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
    int hit = 0;
    CacheSlot* s = lookup(ix, page, &hit);
    if (!s) return nullptr;
    if (!hit) {
        s->ix = nullptr;
        s->dirty = 0;
        int32_t offset = page_offset(page);
        ++g_stats.reads;
        if (offset <= 0 || !index_file_read(ix, offset, s->data, INDEX_PAGE_SIZE)) {
            move_to_back(0);
            report_index_error(DBE_FILE_READ, ix);
            return nullptr;
        }
        s->ix = ix;
        s->page = page;
    }
    *from = hit ? PAGE_FROM_CACHE : PAGE_FROM_FILE;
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
    int hit = 0;
    CacheSlot* s = lookup(ix, page, &hit);
    if (!s) return 0;
    s->ix = ix;
    s->page = page;
    s->dirty = 1;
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
            move_to_back(pos);
        }
    }
}

PageCacheStats page_cache_stats() { return g_stats; }
