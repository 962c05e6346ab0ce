// The directory search as the code above the platform calls it: one result
// code for found, nothing (more) found and any other error, with the DOS
// error of the last failure kept.
#pragma once
#include <cstddef>

#include "platform/dos_search.h"

// DOS directory search into the caller's transfer area: 1 found, 0 no more
// files (also: nothing matched), -1 any other DOS error, whose code
// find_error() then gives.
int find_first(const char* pattern, int attr, DosFindData* dta);
// As find_first, for a caller that opens each file found for reading at
// once (dos_find_first_to_read).
int find_first_to_read(const char* pattern, int attr, DosFindData* dta);
int find_next(DosFindData* dta);
int find_error();

// The name found last into `dta` as a full path in the host's own case
// (dos_find_exact_path), into out[size]: 1, or 0 when there is none or it
// does not fit.
int find_exact_path(const DosFindData* dta, char* out, size_t size);
