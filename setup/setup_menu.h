// The set-up menu of srcdoc (screen 23) and its three forms over the
// configuration record: the viewer and editor (screen 22), the logical
// drive scenarios (screen 24) and the miscellaneous options (screen 25).
#pragma once

enum {
    SCREEN_SETUP_MENU = 23,
    SCREEN_SETUP_VIEWERS = 22,
    SCREEN_SETUP_SCENARIOS = 24,
    SCREEN_SETUP_OPTIONS = 25,
    SETUP_ITEM_VIEWERS = 0,
    SETUP_ITEM_SCENARIOS = 1,
    SETUP_ITEM_OPTIONS = 3,
};

// The set-up run (after the start-up guard): the menu until Esc, each
// chosen form edited over the configuration record, which is rewritten
// when the form was accepted and put back as it was when the form was
// left with Esc. Returns 0.
int setup_menu(int argc, char** argv);

// The menu item hook: pending_info becomes the description of items 0, 1
// and 3 of screen 23; other items leave it as it is.
void describe_setup_item(int screen, int item);

// The check of the viewer and editor templates (fields 5 and 6 of screen
// 22): find_program of the template; when it is not found, pending_error
// is "Viewer program not found.  Please check your path." (for both) and
// the field keeps the cursor. Returns find_program's result.
int check_program_field(void* text, void* context, int width);

// The check of field 11 of screen 25 (the shell prompt): a text beginning
// with "#D" (either case) is replaced by the command-line prompt of the
// configuration record `context`, with "Defaulted to command line PROMPT"
// as pending information and the error beep. Returns 1.
int check_prompt_field(void* text, void* context, int width);
