// The progress screen of a search job: the file in progress with its
// ordinal, the occurrences and the lines counted so far.
#pragma once
#include <cstdint>

#include "search/search_job.h"

enum {
    PROGRESS_DRAW_EVERY = 32,
    AREA_PROGRESS_TEXT = 0,
    AREA_PROGRESS_HITS = 1,
    AREA_PROGRESS_LINES = 2,
};

// Counts the file and shows "<format> name (#n)" and the two counters when
// `name` is not empty; else shows each counter whose value changed since it
// was last shown. Drawing is the costly part of a word's turn, so changes
// are drawn together, every PROGRESS_DRAW_EVERY of them (the first at once,
// a human sees the screen move on all the same) and whenever the screen is
// about to be looked at or drawn over (progress_flush): wherever anyone can
// see it, the screen is the one drawing every change gives.
void show_progress(SearchJob* job, const char* name);
// As show_progress, with `lines` shown as the lines counted: the count
// at a word that the reader passed over, shown as it would have been had
// the word been returned.
void show_progress_at(SearchJob* job, const char* name, uint32_t lines);
// Draws the changes not drawn yet. Called before the screen is looked at
// (the end of the scan, a wait, the end of the program) or drawn over (an
// error box).
void progress_flush(SearchJob* job);
