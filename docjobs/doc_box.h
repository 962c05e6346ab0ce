// The comment boxes that the documentation job puts in front of each
// function, in its two styles, and the marker words by which a later run
// finds and removes them.
//
// Style 3 is made of "//" lines of 63 characters, style 2 of one "/*"
// comment with "|" borders, 62 characters a line. A box is six head lines
// (marker, blank, title naming the function, blank, column heads, rules),
// one line per caller (module and calling function) or the line saying
// that nothing calls the function, and two closing lines (blank, marker).
#pragma once
#include <string>

enum {
    DOC_STYLE_BLOCK = 2,       // "/*" box
    DOC_STYLE_LINES = 3,       // "//" box
    DOC_STYLE_QUIET = 4,       // remove old boxes, no progress screen
    BOX_HEAD_LINES = 6,
    BOX_CLOSE_LINES = 2,
    BOX_FILL = 61,             // formatted lines are filled with blanks to this
};

extern const char kDocBegin[];  // "Begin VizeRuv Doc"
extern const char kDocEnd[];    // "End VizeRuv Doc"

// Line `index` (0..5) of the head of a box of `style` (2 or 3) for the
// function `name` (30 characters at most), newline included.
std::string box_head_line(int style, int index, const char* name);
// The caller line for a call from `function` (30 characters at most) in
// `module` (12 at most).
std::string box_caller_line(int style, const char* module, const char* function);
// The line of a function that nothing calls directly.
std::string box_no_caller_line(int style);
// Closing line `index` (0..1).
std::string box_close_line(int style, int index);
