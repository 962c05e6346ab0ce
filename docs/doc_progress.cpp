// The progress line of the documentation job.
#include "docs/doc_progress.h"

#include <cstdio>
#include <cstring>

#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/text_util.h"
#include "screen/value.h"
#include "shell/error_box.h"

namespace {

char progress_text[PROGRESS_WIDTH + 1];

}  // namespace

void doc_progress(int screen, bool draw, const char* format, const char* module, int number,
                  const char* name, int name_width) {
    if (raw_key_poll() == RAW_KEY_ESC) job_exit_error();
    // A module field filled by 12 characters has no NUL; the precision stops the read there and
    // snprintf adds the terminator.
    char shown[13];
    snprintf(shown, sizeof shown, "%.12s", module);
    // The format must take a string, then an int; longer text is cut to PROGRESS_WIDTH characters.
    snprintf(progress_text, sizeof progress_text, format, shown, number);
    text_centre(progress_text, PROGRESS_WIDTH);
    value_area_set(AREA_PROGRESS_TEXT, progress_text, sizeof progress_text);
    value_area_set(AREA_PROGRESS_NAME, const_cast<char*>(name), name_width);
    // With draw false both areas are still set, only the form is not shown.
    if (draw) form_show(screen);
}
