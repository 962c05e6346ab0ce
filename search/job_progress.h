// The progress screen of a search job: the file in progress with its
// ordinal, the occurrences and the lines counted so far.
#pragma once
#include <cstdint>

#include "search/search_job.h"

enum {
    AREA_PROGRESS_TEXT = 0,
    AREA_PROGRESS_HITS = 1,
    AREA_PROGRESS_LINES = 2,
};

// Counts the file and shows "<format> name (#n)" and the two counters when
// `name` is not empty; else redraws each counter whose value changed since
// it was last shown (the screen is the same as with a redraw of both).
void show_progress(SearchJob* job, const char* name);
// As show_progress, with `lines` shown as the lines counted: the count
// at a word that the reader passed over, shown as it would have been had
// the word been returned.
void show_progress_at(SearchJob* job, const char* name, uint32_t lines);
