// The two-line error box of the modules, and the save copy of the value
// areas that keeps a nested screen from disturbing the caller's.
#pragma once

enum {
    ERROR_LINE1_SIZE = 336,
    ERROR_LINE2_SIZE = 256,
    ERROR_BOX_WIDTH = 67,        // columns each line is cut to and centred in
    SCREEN_ERROR_BOX = 4,        // shows value areas 14 and 15
    AREA_ERROR_LINE1 = 14,
    AREA_ERROR_LINE2 = 15,
    EXIT_JOB_ERROR = 1,
};

// The two error lines: the message and its detail. Callers fill them, then
// call error_box; both are empty again afterwards.
extern char error_line1[ERROR_LINE1_SIZE];
extern char error_line2[ERROR_LINE2_SIZE];

// Sets error line 1 from a format (cut to its size) and line 2 from
// `detail` (null: empty).
void error_set(const char* detail, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Shows both lines, each cut to 67 characters and centred, in screen 4
// (value areas 14 and 15) with the alert beep, waits for any key, closes
// and unloads the screen, and empties both lines. The value areas are put
// back as they were. The lines go in full to the message log first
// (message_log.h).
void error_box();

// Writes the message that open screen `number` shows (a box of the screen
// file, such as screen 111) to the message log (message_log.h), as the
// error box does with its lines: the interior rows read back from the
// display, each paragraph (rows between blank rows) one line with its rows
// joined by a blank, the closing "Press any key." left out. Nothing when
// the screen is not open or no message log is kept.
void message_box_log(int number);

// error_box, then job_exit_error.
[[noreturn]] void error_box_exit();

// The one way out of a job that failed (its message has been shown):
// closes the database, so that what the job wrote stays complete, and ends
// the program with exit code 1.
[[noreturn]] void job_exit_error();

// Saves the 16 value areas (base pointers and element sizes) around a
// nested screen, and puts back the copy saved last. Saves nest, each
// restore taking back its own save: an error box shown from the view/edit
// prompt leaves the prompt's copy as it was, and the screen below gets its
// areas back whole (a size left behind would index its rows wrongly). Eight
// levels are kept; a deeper save and its restore change nothing.
void save_value_areas();
void restore_value_areas();
