// Messages for the program that started this one. With
// ZAV_MESSAGE_LOG=FILE every message that stops a job (the lines of the
// error box, a database or screen error that ends the program) is
// appended to FILE in full, one line each, so that the starting program can
// show it uncut. Without the variable nothing is written.
#pragma once

// Besides the messages, a program hands the one that started it the facts
// that one must know and could otherwise only read from the wording of a
// screen or a message: each a line of its own, MESSAGE_LOG_FACT_MARK, the
// code, a blank, a number, a blank and a text (no line break). A message
// that begins with the mark is written with it doubled, so that no message
// reads as a fact. Facts are not messages (message_log_count).
enum { MESSAGE_LOG_FACT_MARK = 0x1F };

enum ModuleFactCode {
    FACT_FATAL = 1,         // the program ends on a fatal error: number = its exit code
    FACT_DB_ERROR = 2,      // a database error ends it: number = the error code, text = the file
    FACT_LEFT = 3,          // the user left with a hot key: number = the exit code (Alt+X, Alt+M)
    FACT_DATA_RESET = 4,    // the user reset all data (Alt+C); the program then leaves
    FACT_SEARCH_STOP = 5,   // a search stopped: number = its result code (search_result.h), text = its detail
    FACT_SEARCH_FILE = 6,   // the file the search was in at the stop: number = its ordinal, text = its name
    FACT_FILES_TIMED = 7,   // the file-time job: number = the files given the new date and time
};

// Appends `line` and a newline to the message log; a line break inside is
// written as a blank. Failures are ignored (the message is also on the
// screen or on standard error).
void message_log_write(const char* line);
// Appends a fact (ModuleFactCode) to the message log, when there is one;
// line breaks in `text` are written as blanks. Failures are ignored.
void message_log_fact(int code, long number, const char* text);
// Whether ZAV_MESSAGE_LOG names a message log.
bool message_log_active();
// The lines written to the message log so far by this program.
int message_log_count();
