// The report settings forms.
#include "programs/zav/menu/report_settings.h"

#include "db/db.h"
#include "programs/zav/menu/menu_screens.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/message_line.h"
#include "screen/value.h"
#include "shell/error_box.h"
#include "shell/suite_records.h"

namespace {

// Edits one report's settings in a form over the configuration record. form_of picks the screen,
// the first field and the option byte; report_settings_edit opens the set, lends that byte to the
// form through a value area and writes the record back if the form was accepted. The set stays
// open during the form, because config points to its record.
enum { AREA_BITS = 0 };

struct SettingsForm {
    int screen;
    int start_field;
    int bits_offset;   // the option byte the form edits through area 0; -1 none
};

SettingsForm form_of(ReportKind kind) {
    switch (kind) {
    case REPORT_SEARCH: return {SCREEN_MENU_SEARCH_REPORT, CFG_SEARCH_TITLE_ID, CFG_SEARCH_OPTIONS};
    case REPORT_FUNCTIONS: return {SCREEN_MENU_FUNCTION_REPORT, CFG_FUNCTION_TITLE_ID, CFG_FUNCTION_OPTIONS};
    case REPORT_REPLACE: return {SCREEN_MENU_REPLACE_REPORT, CFG_REPLACE_TITLE_ID, -1};
    }
    return {SCREEN_MENU_SEARCH_REPORT, CFG_SEARCH_TITLE_ID, CFG_SEARCH_OPTIONS};
}

}  // namespace

void report_settings_edit(ReportKind kind) {
    SettingsForm f = form_of(kind);
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return;
    if (rec_first(SET_CONFIG)) {
        // The bits as a 16-bit word, as the yes-no fields take them.
        static uint16_t bits;
        bits = f.bits_offset >= 0 ? config[f.bits_offset] : 0;
        // The value areas are saved and put back around the form, so that a caller's own areas
        // survive it.
        save_value_areas();
        value_area_set(AREA_BITS, &bits, sizeof bits);
        // The field is named by the set number in the high byte and the field's number in the low
        // one.
        int rc = form_edit(f.screen, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, nullptr, (SET_CONFIG << 8) | f.start_field, 0);
        restore_value_areas();
        cursor_hide();
        if (rc >= 0) {
            // Only the low byte goes back, since the record keeps the options in one byte.
            if (f.bits_offset >= 0) config[f.bits_offset] = static_cast<uint8_t>(bits);
            rec_update(SET_CONFIG);
            pending_info = "The report settings are saved";
        } else {
            // Reading the record again replaces what the form may have changed in the buffer.
            rec_first(SET_CONFIG);
        }
    }
    set_close(SET_CONFIG);
}
