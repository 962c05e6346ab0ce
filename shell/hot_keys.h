// The suite's global hot keys: one key filter that the toolkit calls with
// every raw key word read through key_wait and key_peek, before it looks at
// the key. Keys taken with raw_key_poll (the jobs' Esc checks) bypass it.
//
//   Key        Raw word  Action                                   Result
//   Alt+S      1F00h     switch to the search view                passed on
//   Alt+F      2100h     switch to the function view              passed on
//   Alt+R      1300h     switch to the search & replace view      passed on
//   Alt+T      1400h     the date and time at row 0, column 64    consumed
//   Alt+D      2000h     a DOS shell                              consumed
//   Alt+A      1E00h     screen 65 until a key                    consumed
//   Alt+H      2300h     screen 50 until a key                    consumed
//   Alt+F3     6A00h     view a file (the view prompt)            consumed
//   Alt+F4     6B00h     edit a file (the edit prompt)            consumed
//   Alt+C      2E00h     reset all data after screen 58, leave    consumed, or ends
//   Alt+X      2D00h     leave the module with exit code 9        ends
//   Alt+M      3200h     leave the module with exit code 10       ends
//   Ctrl+M     320Dh     function-key number 26                   passed on
//   Ctrl+Left  7300h     function-key number 28                   passed on
//   Ctrl+Right 7400h     function-key number 29                   passed on
//
// A view switch sets a function-key number (below) that ends the current
// menu or form; its caller reads fkey_index to learn which view was asked
// for.
#pragma once
#include <cstdint>

// Function-key numbers set by the filter, beside the toolkit's 1..12.
enum HotKeyNumber {
    FKEY_VIEW_SEARCH = 21,     // Alt+S: search hits exist
    FKEY_VIEW_FUNCTIONS = 22,  // Alt+F: function-analysis records exist
    FKEY_VIEW_REPLACE = 24,    // Alt+R: search-and-replace hits exist
    FKEY_CTRL_M = 26,
    FKEY_CTRL_LEFT = 28,
    FKEY_CTRL_RIGHT = 29,
};

// Exit codes of the leaving keys.
enum { EXIT_LEAVE_SUITE = 9, EXIT_TO_MENU = 10 };

// Screens the hot keys show.
enum {
    SCREEN_KEY_OVERVIEW = 50,  // Alt+H
    SCREEN_RESET_QUESTION = 58,
    SCREEN_ABOUT = 65,         // Alt+A
};

// The filter: returns the key word unchanged when the toolkit is to go on
// with it, 0 when the filter consumed it. The leaving keys do not return.
int hot_key_filter(uint16_t raw_key);

// Installs the filter and the help viewer into the toolkit (start-up).
void hot_keys_install();

// Writes "dd-Mon-yy hh:mm" from the DOS clock at row 0, column 64, 15
// columns wide, in the message line's colour (Alt+T).
void show_clock();

// Makes the drive display's start place current again, remembers the
// places in the result sets, closes the suite's files, restores the screen
// the module started on and ends the program with `code` (Alt+X, Alt+M,
// and Alt+C after the reset).
[[noreturn]] void leave_module(int code);
