// The messages of the child runner's result codes.
#include "shell/child_result.h"

#include "screen/message_line.h"
#include "screen/sound.h"

namespace {

struct ResultText {
    int code;
    const char* text;
};

// The codes have gaps: one absent here, such as 4, gets the unknown text. Code 6 is also what
// dos_shell returns when it finds no interpreter.
const ResultText kTexts[] = {
    {2, "User deleted temp file"},
    {3, "Can't free any memory"},
    {5, "Can't access temp file"},
    {6, "Can't locate command interpreter"},
    {10, "Not enough space for temp file on path"},
    {11, "None of the drives specified for temp file are valid"},
    {12, "Error attempting to write temp file to disk"},
    {13, "Unsafe interrupt"},
    {14, "More than 255 file handles"},
    {15, "None of the paths specified for temp file are valid"},
    {16, "Temp file exists, and overwrite is off"},
    {17, "Warning: interrupt changed"},
    {18, "Too many memory control blocks"},
    {19, "Not enough memory to load command interpreter"},
    {98, "File is too big"},
    {99, "Can't execute 4DOS internal command"},
};

}  // namespace

// Never returns null, and the result points to a string literal, so it stays valid for the whole
// run and is not to be freed.
const char* child_result_text(int code) {
    if (code == 0) return "";
    for (const ResultText& t : kTexts)
        if (t.code == code) return t.text;
    return "Unknown error";
}

void report_child_result(int code) {
    // Leaves before pending_error is touched, so a successful run keeps a message set earlier.
    if (code == 0) return;
    const char* text = child_result_text(code);
    pending_error = text;
    alert_beep();
    msg_wait(text);
}
