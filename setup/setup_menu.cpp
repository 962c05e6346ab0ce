// The set-up menu and its forms.
#include "setup/setup_menu.h"

#include <cstring>

#include "db/db.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/window.h"
#include "shell/program_launch.h"
#include "shell/suite_records.h"

namespace {

enum {
    FIELD_TEXT_ROOM = 255,          // a check routine's text: the field's scratch value
};

struct SetupForm {
    int item;
    int screen;
    int start_field;
};

// An item without a row here has no form: edit_item_form then returns 1, and setup_menu rewrites
// the record unchanged.
const SetupForm kForms[] = {
    {SETUP_ITEM_VIEWERS, SCREEN_SETUP_VIEWERS, CFG_VIEWER_NAME_ID},
    {SETUP_ITEM_SCENARIOS, SCREEN_SETUP_SCENARIOS, CFG_DRIVE_SCENARIOS_ID},
    {SETUP_ITEM_OPTIONS, SCREEN_SETUP_OPTIONS, CFG_SWAP_PATHS_ID},
};

// The checks a form's fields get before it is edited.
void attach_checks(int screen) {
    if (screen == SCREEN_SETUP_OPTIONS)
        field_set_check_routine(screen, check_prompt_field, CFG_SHELL_PROMPT_ID, 0);
    if (screen == SCREEN_SETUP_VIEWERS) {
        field_set_check_routine(screen, check_program_field, CFG_VIEWER_TEMPLATE_ID, 0);
        field_set_check_routine(screen, check_program_field, CFG_EDITOR_TEMPLATE_ID, 0);
    }
}

// Edits the form of a menu item over the record. 1 accepted (or no form
// for the item), -1 left with Esc.
int edit_item_form(int item, uint8_t* record) {
    // The checks are attached at each edit and before form_edit, so that they are in place while
    // the user types; form_edit is also asked to unload the screen when done. Any negative result
    // becomes -1, and 0 or more counts as accepted.
    for (const SetupForm& f : kForms) {
        if (f.item != item) continue;
        screen_get(f.screen);
        attach_checks(f.screen);
        return form_edit(f.screen, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, record, f.start_field, 0) < 0 ? -1 : 1;
    }
    return 1;
}

}  // namespace

void describe_setup_item(int, int item) {
    switch (item) {
    case SETUP_ITEM_VIEWERS: pending_info = "Set up editor/viewer for search/analysis modules"; break;
    case SETUP_ITEM_SCENARIOS: pending_info = "Set up logical drive scenarios"; break;
    case SETUP_ITEM_OPTIONS: pending_info = "Set up miscellaneous user options"; break;
    default: break;
    }
}

int check_program_field(void* text, void*, int width) {
    // The zeroed buffer has one byte more than is ever copied, so the text ends in a zero even
    // when the field fills its whole width; a width of 300 would be cut to 255 characters.
    char command[FIELD_TEXT_ROOM + 1] = {};
    memcpy(command, text, static_cast<size_t>(width < FIELD_TEXT_ROOM ? width : FIELD_TEXT_ROOM));
    int found = find_program(command);
    if (found == 0) pending_error = "Viewer program not found.  Please check your path.";
    return found;
}

int check_prompt_field(void* text, void* context, int width) {
    char* t = static_cast<char*>(text);
    // Only the first two characters decide, so "#DX" is replaced as well. Without a record to take
    // the prompt from, the text stays as typed.
    if (t[0] != '#' || (t[1] != 'D' && t[1] != 'd') || !context) return 1;
    const uint8_t* record = static_cast<const uint8_t*>(context);
    // The smaller of the two sizes keeps the copy inside both the record's field and the form's
    // field. Clearing first leaves no tail of the typed text behind a shorter prompt.
    int n = width < CFG_COMMAND_PROMPT_SIZE ? width : CFG_COMMAND_PROMPT_SIZE;
    memset(t, 0, width);
    memcpy(t, record + CFG_COMMAND_PROMPT, strnlen(reinterpret_cast<const char*>(record + CFG_COMMAND_PROMPT), n));
    pending_info = "Defaulted to command line PROMPT";
    error_beep();
    return 1;
}

int setup_menu(int, char**) {
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return 0;
    rec_first(SET_CONFIG);
    const int length = set_record_length(SET_CONFIG);
    static uint8_t saved[CFG_RECORD_SIZE];
    // The snapshot and its restore use the same length, bounded by both the record and the buffer.
    const int kept = length < CFG_RECORD_SIZE ? length : CFG_RECORD_SIZE;
    for (;;) {
        // The hook is set only while this menu runs, so menus run elsewhere do not get these
        // descriptions.
        menu_item_hook = describe_setup_item;
        int item = menu_run(SCREEN_SETUP_MENU, SETUP_ITEM_OPTIONS, MENU_OPEN | MENU_CLOSE | MENU_UNLOAD);
        menu_item_hook = nullptr;
        if (escape_flag) break;
        // The forms edit the record in place, so the copy is taken anew before each one. Esc in a
        // form therefore undoes that form alone; what earlier forms changed has already gone
        // through rec_update.
        memcpy(saved, config, kept);
        if (edit_item_form(item, config) < 0) memcpy(config, saved, kept);
        else rec_update(SET_CONFIG);
    }
    screen_unload_all();
    db_close();
    return 0;
}
