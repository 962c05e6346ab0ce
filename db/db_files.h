// DOS file access for the database's files, by sharing mode.
#pragma once
#include <cstdint>

#include "platform/dos_error.h"
#include "platform/dos_files.h"

// Opens read/write: access code 2 (compatibility) when the sharing mode is
// 0 or less, 42h (deny none) when it is above 0. Handle or -1. A device in
// the place of a file (a link to the host's /dev/zero) is no database file:
// it is refused as access denied, never read without end.
inline int db_file_open(const char* path, int8_t sharing_mode) {
    int handle = dos_open(path, sharing_mode > 0 ? 0x42 : DOS_READ_WRITE);
    if (handle >= 0 && dos_device_info(handle) != 0) {
        dos_close(handle);
        dos_set_error(DOS_ACCESS_DENIED);
        return -1;
    }
    return handle;
}

// Creates (truncating) with attribute 0, or 80h (shareable) when the
// sharing mode is above 0. Handle or -1.
inline int db_file_create(const char* path, int8_t sharing_mode) {
    return dos_create(path, sharing_mode > 0 ? DOS_ATTR_SHAREABLE : 0);
}

// The file's length (seek to the end), or -1.
inline int32_t db_file_length(int handle) { return dos_seek(handle, 0, DOS_SEEK_END); }
