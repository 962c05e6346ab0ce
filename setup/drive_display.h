// The drive display of srcdoc: the drive space table of a logical drive
// scenario in one of three layouts, each a screen for up to 8 drives and
// one for more:
//
//   LAYOUT              UP TO 8  MORE  SHOWN
//   A space in bytes    5        6     first when the drive display option is 0
//   B file counts       7        8     after F3
//   C bar chart         9        10    first when the option is not 0
//
// F2 switches between A and C (from B back to the layout before it), F3
// counts the files of the drives (screen 61 meanwhile, Esc stops it) and
// shows B, F5 moves to the next scenario that names a drive, Esc ends.
// Any other key beeps. A key typed while the drives are measured ends the
// display.
#pragma once

enum {
    SCREEN_DRIVES_BYTES = 5,
    SCREEN_DRIVES_FILES = 7,
    SCREEN_DRIVES_BARS = 9,
    SCREEN_COUNTING_FILES = 61,
    DRIVES_HELP_CONTEXT = 75,
};

// The heading row of the space-in-bytes layout (screens 5 and 6), by which
// the menu program finds that layout in a screen log: no other screen
// shows it.
inline constexpr char DRIVES_BYTES_HEADING[] =
    "Drv Label          Total bytes     Used bytes  Used %      Free bytes  Free %";

// The job (after the start-up guard). The current drive and directory of
// the start are made current again at the end, and "cls" runs through the
// command interpreter. Returns 0.
int drive_display(int argc, char** argv);
