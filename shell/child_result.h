// The message of a child run's result code (run_child), shown on the
// message line with a press-any-key wait.
#pragma once

// The text of a result code: "" for 0, the runner's failures by their
// texts, "Unknown error" for any other code.
const char* child_result_text(int code);

// Code 0 shows nothing. Any other code: the alert beep and its text on the
// message line until a key is pressed; the text stays the pending error.
void report_child_result(int code);
