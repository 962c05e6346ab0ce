// The console behind the video memory and the keyboard: a terminal back end
// (alternate screen, raw mode, cp437 drawn as UTF-8) or a headless one (key
// script, screen log). ZAV_CONSOLE=terminal|headless chooses; unset, the
// terminal when standard input and output are terminals.
#pragma once
#include <cstdint>
#include <string>

// Opens the console once per process: checks the environment (drives,
// clock, ZAV_VIDEO, ZAV_CONSOLE, the key script of ZAV_KEYS or
// ZAV_KEYS_FILE), chooses the back end. On bad input prints a clear message
// on standard error and ends the program with status 1 before anything is
// drawn. Safe to call again (does nothing). The keyboard and display calls
// below open the console themselves when nobody has.
void console_open();
bool console_is_headless();

// Keyboard as INT 16h gives it: BIOS key words, scan code high.
// Non-waiting: the waiting key word without removing it, or 0. In the
// headless console an <idle N> marker makes N such polls find nothing.
// A noted SIGINT, SIGTERM or SIGHUP, and Ctrl-C typed in the terminal, are
// found by a poll as Esc (011Bh), which the next read returns; a waiting
// read or a wait with a signal noted ends the program (console_signals.h).
uint16_t bios_key_peek();
// Waiting read: removes and returns the next key word. A headless console
// whose script is used up writes its last snapshot, prints "key script
// exhausted" on standard error and ends with status 250.
uint16_t bios_key_read();
// Blocks until a key is waiting or timeout_ms passed; true when a key
// waits. Draws the screen first (terminal) or logs a snapshot (headless,
// once per wait); the headless console skips idle markers here, and a
// used-up script ends the program as in bios_key_read.
bool bios_key_wait(int timeout_ms);

// DOS idle call (INT 28h): lets the terminal redraw.
void dos_idle();
// Draws the video memory into the terminal now (no-op when headless).
void console_present();
// Speaker: a tone of the frequency for the duration (headless: a log line;
// terminal: the bell for alert-length beeps of 100 ms or more). Returns at
// once: the caller times the tone.
void speaker_beep(int frequency_hz, int duration_ms);
// Ends the program: final snapshot or draw, terminal restored, exit status.
// The same happens when the program returns from main or calls std::exit.
[[noreturn]] void platform_exit(int code);
// Ends the program with a message that must stay visible (a database or
// screen error, a refused setting): the message goes to the message log
// when there is one (message_log.h; the program that started this one
// shows it), else on standard error with a line end once the terminal is
// restored; then the end as platform_exit.
[[noreturn]] void platform_fatal(int code, const char* message);

// Keeps `text` to be written on standard error at the end of the program,
// once the terminal is restored, as platform_fatal's message is: for a
// program that gathers messages which an early end would otherwise lose.
void console_keep_last_words(const std::string& text);

// The platform's choice of console for a program: ZAV_CONSOLE when set,
// else the terminal when standard input and output are terminals. true
// with *headless set; false with a message when ZAV_CONSOLE is neither
// terminal nor headless.
bool console_rule_headless(bool* headless, std::string* err);
// Whether standard output is a terminal with room for the 80x25 screen.
bool console_terminal_fits();

// Around a child program that uses the terminal itself: suspend puts the
// terminal back as the user had it, resume takes it again and redraws.
// No-ops when headless.
void console_suspend();
void console_resume();

// True when the host's standard output is a terminal (whether or not this
// program draws on it): for a command that clears the screen.
bool console_stdout_is_terminal();

// For tests, in-process: switches to the headless console with this key
// script (as ZAV_KEYS would give it), from its start, with no idle marker
// in progress and the snapshot counter at 0. A bad script ends the process
// as console_open does.
void console_use_script(const char* script);
// For tests: the screen log file (nullptr or "" for none) and whether
// snapshots carry the attribute lines, as ZAV_SCREEN_LOG and
// ZAV_SCREEN_ATTRS=1 give them.
void console_set_screen_log(const char* path, bool attrs);
