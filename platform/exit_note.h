// A program's end, told to the program that started it even when that one
// no longer waits for it (it was killed): with ZAV_EXIT_NOTE=FILE in the
// environment when the console starts, the program appends one line to
// FILE as it ends by itself (a return from main, exit, a fatal message, a
// signal it acted on), and none when it is killed outright:
//
//     exit STATUS MESSAGES STOP
//
// STATUS is its exit status; MESSAGES the number of lines it wrote to the
// message log (message_log.h); STOP how the last Esc came that a key poll
// or read handed the program: "esc" (the key), "ctrl-c" (typed in the
// terminal), "signal-N" (signal N noted), "-" when none came. The variable
// is taken out of the environment, so the programs this one starts never
// write into FILE.
#pragma once

// Reads ZAV_EXIT_NOTE and takes it out of the environment (once; later
// calls do nothing).
void exit_note_take();

// Notes how the Esc just handed to the program came: "esc", "ctrl-c", or
// "signal-N" (copied).
void exit_note_stop(const char* cause);

// Appends the line for the exit status `status` when a note file was
// given. Failures are ignored (the starting program then knows nothing).
void exit_note_write(int status);
