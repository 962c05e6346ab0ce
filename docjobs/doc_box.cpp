// The lines of the comment boxes.
#include "docjobs/doc_box.h"

#include <cstdio>

// Builds the text of a comment box one line at a time, in either of two styles. A caller asks for
// the head lines by index, then for one line per calling function or the single no-caller line,
// then for the closing lines. Fixed lines come ready from a style table, while lines holding names
// are formatted, padded and closed here. Nothing is kept between calls, so the order of the lines
// is up to the caller.
const char kDocBegin[] = "Begin VizeRuv Doc";
// Both marker texts are also spelled out inside the first head line and last closing line of each
// style, so a change here must be made there too.
const char kDocEnd[] = "End VizeRuv Doc";

namespace {

// The fixed lines carry their own border and newline; head[2] and caller have neither, because
// filled() adds them from end.
struct BoxStyle {
    const char* head[BOX_HEAD_LINES];   // head[2] is the title's format
    const char* caller;                 // format of a caller line
    const char* no_caller;
    const char* close[BOX_CLOSE_LINES];
    const char* end;                    // what closes a filled line
};

const BoxStyle kLines = {
    {" ////////////////////  Begin VizeRuv Doc  /////////////////////\n",
     " //                                                           /\n",
     " //      %.30s() is called by:",
     " //                                                           /\n",
     " //   MODULE            FUNCTION                              /\n",
     " //   ------------      --------                              /\n"},
    " //   %-12.12s      %-30.30s",
    " //   This function is not directly called                    /\n",
    {" //                                                           /\n",
     " /////////////////////  End VizeRuv Doc  //////////////////////\n"},
    " /\n",
};

const BoxStyle kBlock = {
    {" /*------------------- Begin VizeRuv Doc --------------------+\n",
     " |                                                           |\n",
     " |     %.30s() is called by: ",
     " |                                                           |\n",
     " |  MODULE            FUNCTION                               |\n",
     " |  ------------      --------                               |\n"},
    " |  %-12.12s      %-30.30s ",
    " |  This function is not directly called                     |\n",
    {" |                                                           |\n",
     " +--------------------- End VizeRuv Doc --------------------*/\n"},
    "|\n",
};

// Any value other than DOC_STYLE_BLOCK gives the slash style.
const BoxStyle& style_of(int style) { return style == DOC_STYLE_BLOCK ? kBlock : kLines; }

// A formatted text filled with blanks to 61 characters (a longer one is
// kept whole) and closed with the style's line end.
std::string filled(const BoxStyle& s, const std::string& text) {
    std::string line = text;
    // A caller line in the slash style formats to 54 characters, so it gets 7 blanks before the
    // border.
    if (line.size() < BOX_FILL) line.append(BOX_FILL - line.size(), ' ');
    return line + s.end;
}

}  // namespace

std::string box_head_line(int style, int index, const char* name) {
    const BoxStyle& s = style_of(style);
    // The index is not checked and must stay below BOX_HEAD_LINES.
    if (index != 2) return s.head[index];
    char text[128];
    // The format cuts the name at 30 characters, which keeps the result well inside the buffer.
    snprintf(text, sizeof text, s.head[2], name);
    return filled(s, text);
}

std::string box_caller_line(int style, const char* module, const char* function) {
    const BoxStyle& s = style_of(style);
    char text[128];
    // Module names are cut or padded to 12 characters and function names to 30, which keeps the
    // columns under their headings.
    snprintf(text, sizeof text, s.caller, module, function);
    return filled(s, text);
}

std::string box_no_caller_line(int style) { return style_of(style).no_caller; }

std::string box_close_line(int style, int index) { return style_of(style).close[index]; }
