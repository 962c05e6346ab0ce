#include "search/job_progress.h"

#include <cstdio>

#include "screen/form.h"
#include "screen/text_util.h"
#include "screen/value.h"

namespace {

uint16_t area_id(int area) { return static_cast<uint16_t>(VALUE_AREA_SET * 256 + area); }

}  // namespace

void show_progress(SearchJob* job, const char* name) { show_progress_at(job, name, job->reader.total_lines); }

void show_progress_at(SearchJob* job, const char* name, uint32_t lines) {
    const int screen = job->kind->progress_screen;
    job->progress_lines = lines;
    value_area_set(AREA_PROGRESS_TEXT, job->progress_text, sizeof job->progress_text);
    value_area_set(AREA_PROGRESS_HITS, &job->total_occurrences, sizeof job->total_occurrences);
    value_area_set(AREA_PROGRESS_LINES, &job->progress_lines, sizeof job->progress_lines);
    if (name[0]) {
        job->files++;
        snprintf(job->progress_text, sizeof job->progress_text, job->kind->progress_format, name,
                 static_cast<int>(job->files));
        text_centre(job->progress_text, PROGRESS_TEXT_WIDTH);
        field_show(screen, area_id(AREA_PROGRESS_TEXT), 0);
    }
    // Drawing is the costly part of a word's turn: a counter is drawn
    // again only when its value moved on (and with every new file).
    bool new_file = name[0] != 0;
    if (new_file || job->shown_occurrences != job->total_occurrences) {
        field_show(screen, area_id(AREA_PROGRESS_HITS), 0);
        job->shown_occurrences = job->total_occurrences;
    }
    if (new_file || job->shown_lines != job->progress_lines) {
        field_show(screen, area_id(AREA_PROGRESS_LINES), 0);
        job->shown_lines = job->progress_lines;
    }
}
