// The screen-wide message line (row 24, full width, slot 9 of the standard
// set) and the two pending texts that the next prompt shows there.
#pragma once

enum { MSG_ROW = 24, MSG_WIDTH = 80 };

// Point at a text to have the next prompt show it; "" when nothing is
// pending (never null). The texts are not copied: they must outlive the
// prompt (string literals or static buffers).
extern const char* pending_error;
extern const char* pending_info;

// Shows at most 80 characters of `text` on the message line. The cells
// under the line are kept the first time and put back where a shorter text
// no longer covers them.
void msg_show(const char* text);
// Puts back the cells under the shown text.
void msg_clear();
// Shows `text` (cut to 52 characters) with ".  Press any key when ready.",
// waits for one key and clears the line.
void msg_wait(const char* text);
// Shows pending_error with the alert beep if one is pending, else
// pending_info, and resets the one shown to "".
void msg_flush_pending();
// Sets pending_error to "ATTEMPTED NUMBER OUT OF RANGE." (a parsed number
// outside its type's range).
void set_range_error();
// Length of the text shown now, 0 when the line is clear.
int msg_shown_length();
