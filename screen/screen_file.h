// The screen file: the suite's windows, menus and forms stored as screen
// images, loaded by number on demand.
//
// File layout (little-endian):
//   OFFSET  SIZE       MEANING
//   0       6          magic "NSS101"
//   6       2          not interpreted
//   8       2          highest screen number m (unsigned)
//   10      6          not interpreted
//   16      4*(m+2)    index: entry n = file offset of screen n's image,
//                      entry n+1 its end; size = low word of n+1 minus low
//                      word of n, 0 = no such screen
//   ...                screen images (layout in screen/screen_record.h)
#pragma once

#include <cstdint>

#include "screen/screen_record.h"

// Error codes reported through the error hook.
enum : int {
    SCN_NOT_FOUND = 1,        // detail: file name
    SCN_OPEN_FAILED = 2,
    SCN_HEADER_SHORT = 3,
    SCN_BAD_MAGIC = 4,
    SCN_NO_FILE_OPEN = 120,   // detail: "SCREEN #n"
    SCN_NO_SUCH_SCREEN = 121,
    SCN_READ_FAILED = 122,
    SCN_NO_MEMORY = 123,
    SCN_NO_LOOKUP_LISTS = 130
};

// ---- the screen loader hook ----------------------------------------------

// Returns the record of screen `number`, loaded and registered, or null.
using ScreenLoader = ScreenRecord* (*)(int number);

// Runs the current loader: screen_load while a file is open, otherwise
// the reporter of error 120 (which returns null once the hook returns).
ScreenRecord* screen_loader(int number);
void set_screen_loader(ScreenLoader loader);
ScreenLoader get_screen_loader();

// ---- lookup-list hooks ----------------------------------------------------

// Installed by the lookup-list layer when a database is present;
// fields_prepare opens a screen's list descriptor with the first and
// fields_release closes it with the second.
using ListOpenHook = void (*)(ScreenRecord* screen);
using ListCloseHook = void (*)(ScreenRecord* screen);
void set_list_hooks(ListOpenHook open_hook, ListCloseHook close_hook);

// ---- the file ---------------------------------------------------------------

// Opens the screen file `name` (".SCN" appended when the last part of the
// name has no '.'), looking in the current directory and then along DBPATH.
// Returns 0, or the error code 1..4 after the error hook has been called
// with it and the completed name. A file already open is closed first.
int screen_file_open(const char* name);

// Closes the file; the loader reports error 120 again.
void screen_file_close();

// Highest screen number of the open file, -1 when none is open.
int screen_file_highest();

// Reads screen n from the open file into a new record, registers it
// (screen_register) and returns it. Errors 121, 122, 123 go to the error
// hook with "SCREEN #n"; the result is then null and nothing is registered.
// A damaged image (chains or offsets outside it, loops, unterminated texts)
// is error 122.
ScreenRecord* screen_load(int n);

// Builds a record from a screen image in memory (the same checks as
// screen_load). Returns 0 and *out = the new record (SCREEN_FROM_FILE set,
// not registered), or the error code (121 empty, 122 damaged, 123 memory).
int screen_image_parse(const uint8_t* image, uint32_t size, int number, ScreenRecord** out);

// Frees a record made by screen_load/screen_image_parse (its image, fields
// and the record). Does nothing for a record without SCREEN_FROM_FILE.
void screen_record_free(ScreenRecord* screen);

// ---- fields of a registered screen -----------------------------------------

// Called by screen_register: takes a reference on the sub-screen of every
// menu-choice and lookup-list field (loading it when needed) and opens the
// lookup-list descriptor (error 130 when lookup lists are not available).
void fields_prepare(ScreenRecord* screen);

// Called by screen_unload: closes the lookup-list descriptor and drops the
// references taken by fields_prepare, unloading a sub-screen from the file
// when its last reference goes.
void fields_release(ScreenRecord* screen);
