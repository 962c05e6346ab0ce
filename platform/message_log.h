// Messages for the program that started this one. With
// ZAV_MESSAGE_LOG=FILE every message that stops a job (the lines of the
// error box, a database or screen error that ends the program) is
// appended to FILE in full, one line each, so that the starting program can
// show it uncut. Without the variable nothing is written.
#pragma once

// Appends `line` and a newline to the message log; a line break inside is
// written as a blank. Failures are ignored (the message is also on the
// screen or on standard error).
void message_log_write(const char* line);
// Whether ZAV_MESSAGE_LOG names a message log.
bool message_log_active();
// The lines written to the message log so far by this program.
int message_log_count();
