// The summary that closes the result of a search job.
#pragma once

#include "search/search_job.h"
#include "search/summary_texts.h"

// Writes the summary: interrupted (blank, notice, blank, totals, entry
// totals) or final (blank, buffer cleared, totals, entry totals; search
// and replace clears the buffer after the totals line instead).
void write_summary(SearchJob* job, bool interrupted);
