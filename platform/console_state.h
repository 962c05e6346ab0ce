// Shared between the console's front (console.cpp) and its start-up
// checks (console_open.cpp).
#pragma once
#include <string>

enum class ConsoleBackend { none, terminal, headless };

ConsoleBackend console_backend();
// Makes `backend` the running one (stopping the terminal when leaving it)
// and arranges the final snapshot or draw at exit.
void console_set_backend(ConsoleBackend backend);
// Prints the message on standard error and ends the program with status 1.
[[noreturn]] void console_fail(const std::string& message);
