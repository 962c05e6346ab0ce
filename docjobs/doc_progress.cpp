// The progress line of the documentation job.
#include "docjobs/doc_progress.h"

#include <cstdio>
#include <cstring>

#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/text_util.h"
#include "screen/value.h"
#include "shell/error_box.h"

namespace {

char progress_text[PROGRESS_WIDTH + 1];
bool holding = false;
bool esc_held = false;

}  // namespace

void doc_progress_hold_esc(bool hold) {
    holding = hold;
    if (hold) esc_held = false;
}

bool doc_progress_esc_held() { return esc_held; }

void doc_progress(int screen, bool draw, const char* format, const char* module, int number,
                  const char* name, int name_width) {
    if (raw_key_poll() == RAW_KEY_ESC) {
        if (!holding) job_exit_error();
        esc_held = true;
    }
    char shown[13];
    snprintf(shown, sizeof shown, "%.12s", module);
    snprintf(progress_text, sizeof progress_text, format, shown, number);
    text_centre(progress_text, PROGRESS_WIDTH);
    value_area_set(AREA_PROGRESS_TEXT, progress_text, sizeof progress_text);
    value_area_set(AREA_PROGRESS_NAME, const_cast<char*>(name), name_width);
    if (draw) form_show(screen);
}
