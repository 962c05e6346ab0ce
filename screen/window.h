// The window layer: the list of loaded screens and the windows drawn from
// them. A window is always a screen record, loaded from the screen file or
// built into the program, named by its screen number. Loaded screens form
// one singly linked list, newest first, so a record registered later hides
// an older one with the same number until it is unloaded. Loading and
// opening are independent: closing does not unload, unloading does not
// close.
//
// Errors go to report_error (screen/error_hook.h) with the detail
// "SCREEN #<number>":
//   123  no memory for a save-under buffer
//   124  unloading a screen that is not loaded
//   125  closing a screen that is not loaded
//   120..122 come from the screen loader when a screen is not in memory.
#pragma once
#include <cstdint>

#include "screen/screen_record.h"

// The first loaded record with the number, or nullptr.
ScreenRecord* screen_find(int number);
// screen_find, else whatever screen_loader gives (nullptr when nothing).
ScreenRecord* screen_get(int number);
// Links `rec` at the head of the loaded list under `number`, gives it its
// colour set (unless it keeps its own) and prepares its fields. The caller
// keeps ownership of a record without SCREEN_FROM_FILE.
void screen_register(ScreenRecord* rec, int number);
// Head of the loaded list (for walking it; nullptr when empty).
ScreenRecord* screen_list_head();

// Finds or loads the screen, saves what lies under it (SCREEN_SAVE_UNDER)
// and draws it. Returns the record, nullptr when it could not be had.
ScreenRecord* screen_open(int number);
// Allocates the save-under buffer and fills it (only with SCREEN_SAVE_UNDER
// and no buffer yet). 0 on success or nothing to do, else 123.
int screen_save_under(ScreenRecord* rec);
// Explode (when flagged and enabled), frame, shadow, background text.
void screen_draw(ScreenRecord* rec);
// Restores (or clears) the window and drops its buffers. 0 or 125.
int screen_close(int number);
// Unlinks the screen, releases its fields and buffers, frees a file record.
// 0 or 124.
int screen_unload(int number);
void screen_unload_all();
// Loads the screen if needed; a width > 0 sets the right column; a row and
// column >= 0 move the window there, kept on the screen with its shadow.
void screen_move(int number, int row, int col, int width);

// Geometry helpers shared with menus and forms.
int screen_border(const ScreenRecord* rec);   // 0 or 1
// Absolute position of an interior-relative cell.
int screen_abs_row(const ScreenRecord* rec, int row);
int screen_abs_col(const ScreenRecord* rec, int col);
uint8_t screen_attr(const ScreenRecord* rec, int slot);  // colour set slot

// The screen's message area (interior-relative position and width in the
// record; nothing happens when the width is 0).
void screen_message(int number, const char* text);
// Shows pending_error (with alert_beep) or else pending_info in the area
// and resets the one shown.
void screen_message_pending(int number);
// Restores the cells under the area and frees its buffer.
void screen_message_clear(int number);

// The same three on a record (nullptr does nothing).
void window_message(ScreenRecord* rec, const char* text);
void window_message_pending(ScreenRecord* rec);
void window_message_clear(ScreenRecord* rec);
