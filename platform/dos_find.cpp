/*
 * Funnels the outcome of each directory search call through one shared mapping, which also saves
 * the DOS error for later.
 */
#include "platform/dos_find.h"

#include "platform/dos_error.h"

#include <cstring>
#include <string>

namespace {

// Success leaves this untouched, so it is meaningful only right after a failed search; a result of
// 0 sets it too.
int g_find_error = 0;

int map_find_result(int rc) {
    if (rc == 0) return 1;
    g_find_error = dos_error();
    if (g_find_error == DOS_NO_MORE_FILES || g_find_error == DOS_FILE_NOT_FOUND) return 0;
    return -1;
}

}  // namespace

int find_first(const char* pattern, int attr, DosFindData* dta) {
    return map_find_result(dos_find_first(pattern, attr, dta));
}

int find_first_to_read(const char* pattern, int attr, DosFindData* dta) {
    return map_find_result(dos_find_first_to_read(pattern, attr, dta));
}

int find_next(DosFindData* dta) { return map_find_result(dos_find_next(dta)); }

int find_error() { return g_find_error; }

int find_exact_path(const DosFindData* dta, char* out, size_t size) {
    std::string path;
    // The terminating zero needs room as well: 12 characters require size 13. On failure `out`
    // stays unwritten.
    if (size == 0 || !dos_find_exact_path(dta, &path) || path.size() >= size) return 0;
    memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}
