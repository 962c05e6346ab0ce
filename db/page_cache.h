// The page cache of the index files: 12 slots shared by every open index
// file of the program.
//
// Each slot holds one 1024-byte page of one index file, a dirty flag and
// the (index file, page) pair it belongs to. The slots form a single list in
// most-recently-used order. A lookup walks the list from the front; when it
// finds the (file, page) pair the slot moves to the front. When no slot
// matches, the last slot of the list (the least recently used one) is taken
// over: if it is dirty its page is first written back to its own file, then
// the slot moves to the front and is assigned to the new pair. Writing a
// page only puts it into a slot and marks the slot dirty; nothing reaches
// the file until the slot is written back, either on eviction or when the
// file is flushed or closed. Dropping a file's slots forgets them without
// writing and moves them to the end of the list, where they are reused
// first.
#pragma once
#include <cstdint>

struct IndexControl;

constexpr int PAGE_CACHE_SLOTS = 12;

// ---- Get --------------------------------------------------------------------

// Copies page `page` of `ix` into out[0..1024), from its slot or from the
// file. Returns PAGE_FROM_CACHE, PAGE_FROM_FILE (the caller checks pages
// that come from the disk), or 0 after reporting 8 (seek or read short) or
// 9 (the evicted slot could not be written back).
enum { PAGE_FROM_CACHE = 1, PAGE_FROM_FILE = 2 };
int page_cache_read(IndexControl* ix, uint16_t page, uint8_t* out);

// As page_cache_read, without the copy: the page in its slot, valid until
// the next call of the cache (*from: PAGE_FROM_CACHE or PAGE_FROM_FILE), or
// nullptr after reporting.
const uint8_t* page_cache_view(IndexControl* ix, uint16_t page, int* from);

// ---- Mark dirty -------------------------------------------------------------

// Puts `in` into the slot of (ix, page) and marks it dirty. Returns 1, or 0
// after reporting 9 (the evicted slot could not be written back).
int page_cache_write(IndexControl* ix, uint16_t page, const uint8_t* in);

// ---- Write back -------------------------------------------------------------

// Writes every dirty slot of `ix` to its file and clears the dirty flags.
// Returns 1, or 0 after reporting 9 on the first failed write.
int page_cache_write_back(IndexControl* ix);

// ---- Drop -------------------------------------------------------------------

// Forgets every slot of `ix` (dirty pages are lost) and moves those slots to
// the least-recently-used end.
void page_cache_drop(IndexControl* ix);

// ---- File access ------------------------------------------------------------

// Reads or writes `count` bytes of the index file at `offset`, seeking only
// when the handle does not stand there already. Every transfer of the index
// layer goes through these, so the position they remember stays true.
// Returns 1 when the whole count was transferred, else 0 (nothing reported).
int index_file_read(IndexControl* ix, int32_t offset, void* buf, uint32_t count);
int index_file_write(IndexControl* ix, int32_t offset, const void* buf, uint32_t count);

// Host I/O of the cache since the program started, for tests and the
// benchmark: pages read from and written to the index files.
struct PageCacheStats {
    uint64_t reads = 0;
    uint64_t writes = 0;
};
PageCacheStats page_cache_stats();
