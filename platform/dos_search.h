// DOS directory search (find first / find next) and the wildcard matcher.
#pragma once
#include <cstdint>

// The caller's search record, laid out as the DOS disk transfer area:
// OFFSET SIZE MEANING
//   0     21  reserved: the search state (opaque to the caller)
//  21      1  attribute of the found name
//  22      2  time (packed)
//  24      2  date (packed)
//  26      4  size in bytes
//  30     13  name "NAME.EXT", upper case, zero-terminated
#pragma pack(push, 1)
struct DosFindData {
    uint8_t reserved[21];
    uint8_t attr;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];
};
#pragma pack(pop)
static_assert(sizeof(DosFindData) == 43);

// 0 when a name was found, else -1 with dos_error() 2, 3, 15 or 18.
int dos_find_first(const char* pattern, int attr, DosFindData* dta);
int dos_find_next(DosFindData* dta);

// DOS wildcard match of a name against a pattern, case-insensitive: name
// and extension (split at the last '.') matched separately, '*' any run in
// its part, '?' one character; a pattern without '.' matches only names
// without extension; "*.*" matches every name.
bool dos_wildcard_match(const char* pattern, const char* name);
