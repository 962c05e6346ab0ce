// SIGINT, SIGTERM and SIGHUP in the programs that run a console.
//
// A signal is noted, not acted on at once. The next poll for a key (a job
// polling for Esc) finds the Esc key: the job stops as after Esc, writes
// its interrupted summary and closes the database. A wait for a key, or a
// key read, with a signal noted ends the program instead: the cleanup
// routine (which closes the database) runs, then the program ends with 128
// plus the signal number, the disk buffers written back and the terminal
// restored. A second signal before the first was acted on ends the
// program at once, with the terminal restored, unless the two are one
// event that arrived twice: once from our parent passing it on and once
// from elsewhere (a signal to the whole process group); a hangup, which a
// closing terminal sends along several ways, never ends it at once.
#pragma once

// Installs the handlers (again after someone replaced them: safe to call
// more than once).
void console_signals_install();

// Notes `sig` as if it had arrived (the terminal went away: a hangup),
// unless a signal is noted and not yet acted on. Never ends the program.
void console_signal_note(int sig);

// The signal noted and not yet acted on; 0 none.
int console_signal_pending();
// Marks the noted signal as handed to the program as a key.
void console_signal_taken();

// The routine that closes what must be closed before a signal ends the
// program (the database); nullptr for none. The layer above fills it.
using ConsoleCleanup = void (*)();
void console_set_signal_cleanup(ConsoleCleanup cleanup);

// Ends the program for the noted signal: cleanup, then exit(128 + signal).
[[noreturn]] void console_signal_end();
