// The console behind the video memory and the keyboard: a terminal back end
// (alternate screen, raw mode, cp437 drawn as UTF-8) or a headless one (key
// script, screen log). ZAV_CONSOLE=terminal|headless chooses; unset, the
// terminal when standard input and output are terminals.
#pragma once
#include <cstdint>
#include <string>

// Opens the console once per process: checks the environment (key script,
// clock, drives, video), chooses the back end. On bad input prints a clear
// message on standard error and ends the program with a non-zero status
// before anything is drawn. Safe to call again (does nothing).
void console_open();
bool console_is_headless();

// Keyboard as INT 16h gives it: BIOS key words, scan code high.
// Non-waiting: the waiting key word without removing it, or 0. In the
// headless console an <idle N> marker makes N such polls find nothing.
uint16_t bios_key_peek();
// Waiting read: removes and returns the next key word. A headless console
// whose script is used up writes its last snapshot, prints "key script
// exhausted" on standard error and ends with status 250.
uint16_t bios_key_read();
// Blocks until a key is waiting or timeout_ms passed; true when a key
// waits. Draws the screen first (terminal) or logs a snapshot (headless,
// once per wait); the headless console skips idle markers here.
bool bios_key_wait(int timeout_ms);

// DOS idle call (INT 28h): lets the terminal redraw.
void dos_idle();
// Draws the video memory into the terminal now (no-op when headless).
void console_present();
// Speaker: a tone of the frequency for the duration (headless: a log line).
void speaker_beep(int frequency_hz, int duration_ms);
// Ends the program: final snapshot or draw, terminal restored, exit status.
[[noreturn]] void platform_exit(int code);
