/*
 * Shows one text at a time on the message line and puts back the cells it covered. msg_show saves
 * the line only while g_shown is 0, and g_shown then tells later calls which columns to restore.
 * Pending texts wait behind two pointers until msg_flush_pending shows one.
 */
#include "screen/message_line.h"

#include <cstdint>
#include <cstring>

#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/sound.h"

const char* pending_error = "";
const char* pending_info = "";

namespace {

constexpr const char* kPressAnyKey = ".  Press any key when ready.";
constexpr const char* kRangeError = "ATTEMPTED NUMBER OUT OF RANGE.";

// The cells under the message line, saved when a text appears on a clear
// line, and the length of the text shown (0: the line is clear).
uint8_t g_saved[MSG_WIDTH * 2] = {};
int g_shown = 0;

// Puts back the saved cells of columns from..to-1.
void restore_columns(int from, int to) {
    if (from >= to) return;
    restore_rect(MSG_ROW, from, MSG_ROW, to - 1, g_saved + from * 2);
}

int bounded_length(const char* text) {
    int n = 0;
    while (n < MSG_WIDTH && text[n] != '\0') ++n;
    return n;
}

}  // namespace

void msg_show(const char* text) {
    if (!text) text = "";
    int n = bounded_length(text);
    // Saving while a text is up would store that text as the background.
    if (g_shown == 0) save_rect(MSG_ROW, 0, MSG_ROW, MSG_WIDTH - 1, g_saved);
    put_text(MSG_ROW, 0, n, colours_standard[SLOT_MESSAGE], text);
    // After 30 characters, a text of 10 restores columns 10 to 29; a longer text restores nothing.
    restore_columns(n, g_shown);
    g_shown = n;
}

void msg_clear() {
    restore_columns(0, g_shown);
    g_shown = 0;
}

void msg_wait(const char* text) {
    if (!text) text = "";
    const int suffix = int(std::strlen(kPressAnyKey));
    char line[MSG_WIDTH + 1] = {};
    int n = 0;
    while (n < MSG_WIDTH - suffix && text[n] != '\0') {
        line[n] = text[n];
        ++n;
    }
    // At most 52 + 28 characters plus the zero fill the 81 bytes exactly.
    std::memcpy(line + n, kPressAnyKey, size_t(suffix) + 1);
    msg_show(line);
    key_wait(FKEY_MASK_NONE, 0);
    msg_clear();
}

void msg_flush_pending() {
    // An error goes first; a pending info then stays for the next call.
    if (pending_error && pending_error[0] != '\0') {
        msg_show(pending_error);
        alert_beep();
        pending_error = "";
    } else if (pending_info && pending_info[0] != '\0') {
        msg_show(pending_info);
        pending_info = "";
    }
}

void set_range_error() { pending_error = kRangeError; }

int msg_shown_length() { return g_shown; }
