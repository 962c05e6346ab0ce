// Layout of an index tree page and of its entries (little-endian):
//
//   OFFSET     SIZE  MEANING
//   0          2     level: 0 = leaf; the root has level height - 1
//   2          2     number of entries n
//   4          2     previous page on the same level; 0 = none
//   6          2     next page on the same level; 0 = none (on the free-page
//                    list: the next free page)
//   8          n*E   entries, E = key length + 6
//   8 + n*E    2     inner pages: the rightmost child page
//   ...        ...   zero
//
// Entry (E bytes):
//
//   OFFSET  SIZE  MEANING
//   0       2     child page (0 in a leaf)
//   2       4     record position
//   6       K     key value (key length K)
//
// In an inner page the child of entry i holds the keys up to and including
// entry i's key; the trailing child holds the keys above the last entry.
// At most floor(1014 / E) entries fit in a page.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

constexpr int PG_LEVEL = 0;
constexpr int PG_COUNT = 2;
constexpr int PG_PREV = 4;
constexpr int PG_NEXT = 6;
constexpr int PG_ENTRIES = 8;
constexpr int EN_CHILD = 0;
constexpr int EN_POSITION = 2;
constexpr int EN_KEY = 6;
constexpr int ENTRY_OVERHEAD = 6;
constexpr int PAGE_ENTRY_SPACE = 1014;

inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void put16(uint8_t* p, unsigned v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Compares two key values of n bytes as unsigned bytes, first byte first
// (memcmp's order): -1, 0 or 1. A short key (the numbers most keys lead
// with) eight bytes at a time without a call, as the keys of a search are
// compared in every page of a descent; a longer one by memcmp, which goes
// wider.
inline int key_compare(const uint8_t* a, const uint8_t* b, int n) {
    if (n > 16) {
        int c = std::memcmp(a, b, static_cast<size_t>(n));
        return (c > 0) - (c < 0);
    }
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x == y) continue;
        if constexpr (std::endian::native == std::endian::little) {
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
        }
        return x < y ? -1 : 1;
    }
    for (; n > 0; ++a, ++b, --n)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}

inline uint8_t* page_entry(uint8_t* page, int i, int entry_size) {
    return page + PG_ENTRIES + i * entry_size;
}
inline const uint8_t* page_entry(const uint8_t* page, int i, int entry_size) {
    return page + PG_ENTRIES + i * entry_size;
}
// Child page taken for result slot `slot` of an inner page: the entry's
// child, or the trailing child when the slot is n.
inline uint16_t page_child(const uint8_t* page, int slot, int entry_size) {
    return get16(page_entry(page, slot, entry_size) + EN_CHILD);
}
