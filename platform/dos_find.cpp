#include "platform/dos_find.h"

#include "platform/dos_error.h"

namespace {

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

int find_next(DosFindData* dta) { return map_find_result(dos_find_next(dta)); }

int find_error() { return g_find_error; }
