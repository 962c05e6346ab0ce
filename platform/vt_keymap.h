// Keys that the Linux console cannot tell apart, made distinct while the
// program has the terminal.
//
// The console's default keymap sends the same bytes for Ctrl+Left and Left
// and for Ctrl+Right and Right, and gives Alt+F3 and Alt+F4 to console
// switching, so four of the suite's hot keys never reach a program there.
// While the program is in program mode on a Linux virtual console, these
// four keymap entries send the sequences an xterm sends for them instead:
//
//   entry              default            while the program runs
//   Ctrl  + Left  105  Left (ESC [ D)     ESC [ 1 ; 5 D
//   Ctrl  + Right 106  Right (ESC [ C)    ESC [ 1 ; 5 C
//   Alt   + F3     61  Console_3          ESC [ 1 ; 3 R
//   Alt   + F4     62  Console_4          ESC [ 1 ; 3 S
//
// Each entry is pointed at a function key of the keymap whose string is
// empty (taken from the top of the table) with that string. The old
// entries and strings are saved first and put back when the program leaves
// program mode: at its end, before a child runs, and on the signals that
// end it. The keymap is shared by all consoles, so for as long as the
// program runs Alt+F3 and Alt+F4 do not switch consoles (Alt+F1, Alt+F2,
// Alt+F5 and up, Alt+Left and Alt+Right still do). After a kill that left
// no chance to put it back, "loadkeys -d" restores the default keymap.
//
// Nothing happens on any other terminal, or when the console refuses the
// change (a process may change the keymap of its own controlling console
// only).
#pragma once

#include <linux/kd.h>

// The console's keymap services (ioctl on the terminal), replaceable by a
// double in tests. Each returns 0 or -1 like ioctl.
struct VtKeymapOps {
    int (*keyboard_type)(int fd);                   // KDGKBTYPE
    int (*get_entry)(int fd, kbentry* entry);       // KDGKBENT
    int (*set_entry)(int fd, const kbentry* entry); // KDSKBENT
    int (*get_string)(int fd, kbsentry* string);    // KDGKBSENT
    int (*set_string)(int fd, const kbsentry* string); // KDSKBSENT
};

// The real ioctl calls.
extern const VtKeymapOps vt_keymap_ioctl;

// Uses `ops` from now on (null: the real calls).
void vt_keymap_use(const VtKeymapOps* ops);

// Saves and replaces the four entries on `fd` when it is a Linux console.
// Returns 1 when they were replaced, 0 otherwise (nothing left changed).
int vt_keymap_install(int fd);

// Puts back what vt_keymap_install replaced; nothing when it replaced
// nothing. Only ioctl calls: safe in a signal handler.
void vt_keymap_restore(int fd);
