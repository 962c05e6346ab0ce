// The directory search as the code above the platform calls it: one result
// code for found, nothing (more) found and any other error, with the DOS
// error of the last failure kept.
#pragma once

#include "platform/dos_search.h"

// DOS directory search into the caller's transfer area: 1 found, 0 no more
// files (also: nothing matched), -1 any other DOS error, whose code
// find_error() then gives.
int find_first(const char* pattern, int attr, DosFindData* dta);
int find_next(DosFindData* dta);
int find_error();
