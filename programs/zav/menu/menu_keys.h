// The suite's hot keys while the menu runs. The menu installs its own key
// filter: the keys that leave or switch screens become requests that every
// screen of the menu passes up to the main menu (a module would end its
// process instead), Alt+F3 and Alt+F4 view or edit the hit under the bar of
// a view, and the other hot keys (clock, DOS shell, about, key overview)
// do what they do in the modules.
//
//   Key     In the menu
//   Alt+X   leave the suite                        request MENU_LEAVE
//   Alt+M   back to the main menu                  request MENU_TO_MAIN
//   Alt+S   the view of the newest search          request MENU_TO_SEARCH (set 3 not empty)
//   Alt+F   the function browser                   request MENU_TO_FUNCTIONS (set 4 not empty)
//   Alt+R   the review of set 8                    request MENU_TO_REVIEW (set 8 not empty)
//   Alt+C   reset all data after screen 58         request MENU_TO_MAIN
//   Alt+F3  view the hit under the bar, else the view prompt of the modules
//   Alt+F4  edit the hit under the bar, else the edit prompt
//   Alt+T, Alt+D, Alt+A, Alt+H   as in the modules
// A request sets the function-key number FKEY_MENU_REQUEST, so that a
// menu or form that waits ends at once; the screen then returns to its
// caller, which looks at menu_request().
#pragma once
#include <cstdint>
#include <string>

enum MenuRequest {
    MENU_NO_REQUEST = 0,
    MENU_LEAVE,
    MENU_TO_MAIN,
    MENU_TO_SEARCH,
    MENU_TO_FUNCTIONS,
    MENU_TO_REVIEW,
};

// The function-key number a request leaves (beside the toolkit's 1..12 and
// the modules' 21..29).
enum { FKEY_MENU_REQUEST = 30 };

// The request pending, MENU_NO_REQUEST when none.
MenuRequest menu_request();
void menu_request_set(MenuRequest request);
// Takes the request: returns it and leaves none pending.
MenuRequest menu_request_take();

// Where Alt+F3 and Alt+F4 go in a view: the file (a DOS path as the
// module opened it) and the line under the bar. Returns false when the bar
// stands on no line of a file (a header, a summary line).
using LaunchTarget = bool (*)(void* context, std::string* dos_path, int32_t* line);
// Sets the view's target (nullptr: none, the prompt again) and returns the
// one set before, for the view to put back when it ends.
struct LaunchSlot {
    LaunchTarget target = nullptr;
    void* context = nullptr;
};
LaunchSlot menu_launch_slot_set(LaunchSlot slot);

// Called after a reset of all data (Alt+C), when the database holds the
// defaults again: the menu gives the viewer and editor zav init's defaults.
using ResetHook = void (*)();
void menu_set_reset_hook(ResetHook hook);

// The key filter of the menu (set_key_filter).
int menu_key_filter(uint16_t raw_key);

// Runs the viewer (LAUNCH_VIEWER) or the editor (LAUNCH_EDITOR) of the
// configuration record for the file at the line, through the modules'
// launch code. REQUIRES: the database open.
void menu_launch(int kind, const std::string& dos_path, int32_t line);
