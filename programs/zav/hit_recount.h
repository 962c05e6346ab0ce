// The occurrences of each identifier or text on the hits a run wrote,
// counted again from the records: for the summary of a run that srcfind
// ended at a file without writing one. A hit record holds its line as
// srcfind prepared it and marks every occurrence srcfind counted on it, so
// srcfind's own matcher, run again over the line, finds its counts: the
// text matcher counts a text search's line anew; an identifier counts each
// marked occurrence of its forms.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/suite_records.h"

struct HitRecount;

// Builds the identifier or text table from the list as srcfind reads it
// (the list argument as handed to srcfind: identifiers or texts, or "@"
// and a list file in DOS form) with srcfind's option letters ("CTW").
// Null when srcfind would refuse the list. Free it with zav_recount_free.
HitRecount* zav_recount_new(bool texts, const std::string& list_arg, const std::string& options);
void zav_recount_free(HitRecount* h);

// The entries in table order, each as the user gave it.
std::vector<std::string> zav_recount_given(const HitRecount* h);

// Adds the occurrences on the hit record `record` (layout `L`) to
// `counts`, one per entry. Returns their sum.
uint32_t zav_recount_line(HitRecount* h, const uint8_t* record, const OutputLayout& L, std::vector<uint32_t>* counts);
