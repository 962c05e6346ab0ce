// The progress line of the documentation job and of the line number
// correction after it: the module being worked on (value area 0, centred
// within 67 columns), the function or record name (area 1) and the lines
// read (area 2), shown by screen 41 or 42. Esc typed meanwhile stops the
// job.
#pragma once
#include <cstdint>

enum {
    SCREEN_DOC_PROGRESS = 41,
    SCREEN_SYNC_PROGRESS = 42,
    SCREEN_DOC_SUMMARY = 66,
    AREA_PROGRESS_TEXT = 0,
    AREA_PROGRESS_NAME = 1,
    AREA_PROGRESS_LINES = 2,
    AREA_BACKUP_EXT = 4,
    PROGRESS_WIDTH = 67,
};

// Takes a waiting key without translation or key filter; Esc (011Bh)
// closes the database and ends the program with exit code 1 (while Esc is
// held, it is only noted and the line is shown). Otherwise
// formats `format` with the module (12 characters at most) and `number`,
// centred within 67 columns, into the text of area 0, points area 1 at
// `name` (`name_width` characters at most), and redraws the output fields
// of `screen` when `draw` is set. Area 2 is left as it is.
void doc_progress(int screen, bool draw, const char* format, const char* module, int number,
                  const char* name, int name_width);

// While held, an Esc found by doc_progress is only noted: a step that must
// not stop half way (the correction of one module's line numbers) finishes
// first. Holding clears what was noted before.
void doc_progress_hold_esc(bool hold);
// Whether an Esc was found while held.
bool doc_progress_esc_held();
