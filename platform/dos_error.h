// DOS error codes returned by the file services, and the byte that keeps
// the last one for inspection.
#pragma once

enum DosErrorCode {
    DOS_OK = 0,
    DOS_INVALID_FUNCTION = 1,
    DOS_FILE_NOT_FOUND = 2,
    DOS_PATH_NOT_FOUND = 3,
    DOS_TOO_MANY_FILES = 4,
    DOS_ACCESS_DENIED = 5,
    DOS_INVALID_HANDLE = 6,
    DOS_INSUFFICIENT_MEMORY = 8,
    DOS_INVALID_ACCESS = 12,
    DOS_INVALID_DRIVE = 15,
    DOS_CURRENT_DIRECTORY = 16,    // rmdir of a drive's current directory
    DOS_NOT_SAME_DEVICE = 17,      // rename across drives
    DOS_NO_MORE_FILES = 18,
    DOS_SHARING_VIOLATION = 32,    // another program holds the file
    DOS_FILE_EXISTS = 80,
};

// The DOS error code of the last failed service (0 after a success that
// clears it; services leave it alone on success unless they say so).
int dos_error();
void dos_set_error(int code);
