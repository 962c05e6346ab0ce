// SIGINT, SIGTERM and SIGHUP in zav: noted, never acted on in the middle
// of a database change. zav checks for them where it can stop cleanly (the
// database closed) and ends with status 130. While a module runs, the
// runner passes them on to it instead.
#pragma once

// Installs the handlers that note the signals.
void zav_signals_install();
// The signal noted since the start (or since zav_signals_forget); 0 none.
int zav_signal_noted();
// Forgets the signal noted: the menu runs several commands in one process,
// and a signal one of them took must not stop the next.
void zav_signals_forget();

// A write to a closed pipe (the reader of zav's output is gone, as after
// `| head -1`) fails with EPIPE instead of ending zav at once, so that zav
// can stop its module first.
void zav_pipe_signal_ignore();
// Ends zav as a closed pipe ends a program that writes to it (SIGPIPE's
// own action), as grep ends.
[[noreturn]] void zav_pipe_end();
