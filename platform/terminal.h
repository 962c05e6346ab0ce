// The terminal back end of the console: the alternate screen and raw mode
// for the life of the process, the video memory drawn into the terminal,
// input bytes decoded into BIOS key words.
#pragma once
#include <termios.h>

#include <cstdint>
#include <string>

// Checks that standard input and output are a terminal of at least 80x25,
// then switches to raw mode and the alternate screen and installs the
// handlers that restore the terminal on SIGQUIT and SIGABRT (and re-raise
// the signal; SIGINT, SIGTERM and SIGHUP are console_signals.h's). false
// with a message in *err, with the terminal untouched.
bool terminal_start(std::string* err);
// Puts the terminal back as it was (safe to call more than once, and from a
// signal handler's point of view: only write and tcsetattr).
void terminal_stop();
// The same with only async-signal-safe calls, for a signal handler; does
// nothing when the terminal was never started.
void terminal_restore_now();
// Leaves and re-enters the terminal's program mode around a child program;
// resume redraws everything.
void terminal_suspend();
void terminal_resume();

// Draws the rows of video memory that changed, and the cursor.
void terminal_present();
uint16_t terminal_key_peek();
// Draws, then waits until a key is decoded or timeout_ms passed (< 0: no
// limit). true when a key waits.
bool terminal_key_wait(int timeout_ms);
uint16_t terminal_key_read();
void terminal_beep(int frequency_hz, int duration_ms);

// The modes of the terminal on standard input, as a program that hands the
// terminal to a child keeps them (valid: it is a terminal).
struct TerminalModes {
    bool valid = false;
    termios modes = {};
};
TerminalModes terminal_modes_save();
// For a child that had the terminal and could not put it back (a signal
// ended it): the saved modes, and the screen state of a program mode
// undone (main screen, cursor shown, colours and autowrap back). Nothing
// when the modes were not saved.
void terminal_take_back(const TerminalModes& saved);
