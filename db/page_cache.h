// The page cache of the index files: 12 slots shared by every open index
// file of the program, and below them a store of clean pages.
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
//
// The store keeps what the slots let go: a page that leaves its slot clean
// (or once written back) goes into the store, and a lookup that no slot
// answers takes the page from the store before it asks the file. So the
// slots decide alone when a page reaches the file, and a page is never in a
// slot and in the store at once; the store only saves reading again what
// the file holds already. It holds PAGE_STORE_PAGES pages at most and lets
// the one used longest ago go first. Dropping a file's slots drops its
// stored pages too: whenever the file may have changed behind the handle
// (another program's change seen by the update counter, an open, a create,
// a close), nothing of it is kept. A page from the store counts as one from
// the cache (it was checked when it came from the file, or was written by
// this program).
#pragma once
#include <cstdint>

struct IndexControl;

constexpr int PAGE_CACHE_SLOTS = 12;
constexpr int PAGE_STORE_PAGES = 4096;

// ---- Get --------------------------------------------------------------------

// Copies page `page` of `ix` into out[0..1024), from its slot, the store or
// the file. Returns PAGE_FROM_CACHE (slot or store), PAGE_FROM_FILE (the
// caller checks pages that come from the disk), or 0 after reporting 8
// (seek or read short) or 9 (the evicted slot could not be written back).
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
// the least-recently-used end; forgets its stored pages.
void page_cache_drop(IndexControl* ix);

// Marks the slot of (ix, page), when one holds it, as a page that failed its
// checks: it stays in its slot, but when the slot lets it go it is not
// stored, so that the next use reads it from the file and checks it again.
void page_cache_distrust(IndexControl* ix, uint16_t page);

// ---- File access ------------------------------------------------------------

// Reads or writes `count` bytes of the index file at `offset`, seeking only
// when the handle does not stand there already. Every transfer of the index
// layer goes through these, so the position they remember stays true.
// Returns 1 when the whole count was transferred, else 0 (nothing reported).
int index_file_read(IndexControl* ix, int32_t offset, void* buf, uint32_t count);
int index_file_write(IndexControl* ix, int32_t offset, const void* buf, uint32_t count);

// Host I/O of the cache since the program started, for tests and the
// benchmark: pages read from and written to the index files, and pages
// the store gave back in place of a read.
struct PageCacheStats {
    uint64_t reads = 0;
    uint64_t writes = 0;
    uint64_t stored = 0;
};
PageCacheStats page_cache_stats();
