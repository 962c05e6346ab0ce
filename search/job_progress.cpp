#include "search/job_progress.h"

#include <cstring>

#include "screen/form.h"
#include "screen/text_util.h"
#include "screen/value.h"

namespace {

uint16_t area_id(int area) { return static_cast<uint16_t>(VALUE_AREA_SET * 256 + area); }

// The progress format of the job's kind with its "%s" (the name) and "%d"
// (the file ordinal) filled in, cut to `size` - 1 characters: what
// snprintf makes of it, at a fraction of the cost, once per file.
void format_progress(char* out, size_t size, const char* format, const char* name, uint32_t ordinal) {
    size_t n = 0;
    auto put = [&](const char* text, size_t length) {
        for (size_t i = 0; i < length && n + 1 < size; ++i) out[n++] = text[i];
    };
    for (const char* f = format; *f; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            put(name, strlen(name));
            ++f;
        } else if (f[0] == '%' && f[1] == 'd') {
            char digits[12];
            size_t d = sizeof digits;
            do digits[--d] = static_cast<char>('0' + ordinal % 10);
            while ((ordinal /= 10) != 0);
            put(digits + d, sizeof digits - d);
            ++f;
        } else {
            put(f, 1);
        }
    }
    out[n] = 0;
}

}  // namespace

void show_progress(SearchJob* job, const char* name) { show_progress_at(job, name, job->reader.total_lines); }

void show_progress_at(SearchJob* job, const char* name, uint32_t lines) {
    job->progress_lines = lines;
    if (name[0]) {
        job->files++;
        size_t n = strnlen(name, sizeof job->progress_name - 1);
        memcpy(job->progress_name, name, n);
        job->progress_name[n] = 0;
        job->progress_name_due = true;
    } else if (job->shown_occurrences == job->total_occurrences && job->shown_lines == lines) {
        return;  // the screen shows it all
    }
    if (!job->progress_drawn || ++job->progress_due >= PROGRESS_DRAW_EVERY) progress_flush(job);
}

void progress_flush(SearchJob* job) {
    if (!job->kind || job->progress_flushing) return;
    job->progress_flushing = true;
    job->progress_due = 0;
    const int screen = job->kind->progress_screen;
    value_area_set(AREA_PROGRESS_TEXT, job->progress_text, sizeof job->progress_text);
    value_area_set(AREA_PROGRESS_HITS, &job->total_occurrences, sizeof job->total_occurrences);
    value_area_set(AREA_PROGRESS_LINES, &job->progress_lines, sizeof job->progress_lines);
    if (job->progress_name_due) {
        format_progress(job->progress_text, sizeof job->progress_text, job->kind->progress_format,
                        job->progress_name, job->files);
        text_centre(job->progress_text, PROGRESS_TEXT_WIDTH);
        field_show(screen, area_id(AREA_PROGRESS_TEXT), 0);
        job->progress_name_due = false;
    }
    // A counter is drawn again only when its value moved on (both the
    // first time); nothing else draws over them while the job runs.
    if (!job->progress_drawn || job->shown_occurrences != job->total_occurrences) {
        field_show(screen, area_id(AREA_PROGRESS_HITS), 0);
        job->shown_occurrences = job->total_occurrences;
    }
    if (!job->progress_drawn || job->shown_lines != job->progress_lines) {
        field_show(screen, area_id(AREA_PROGRESS_LINES), 0);
        job->shown_lines = job->progress_lines;
    }
    job->progress_drawn = true;
    job->progress_flushing = false;
}
