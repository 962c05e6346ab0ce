// zavsh's messages, written through the DOS standard handles.
#include "programs/zavsh/shell_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dos_files.h"

namespace {
// Errors are formatted in a fixed buffer and passed to shell_print, so an overlong message is cut.
enum { STDERR_HANDLE = 2, MESSAGE_SIZE = 1024 };
}

void shell_print(int handle, const char* text) {
    dos_write(handle, text, static_cast<uint32_t>(std::strlen(text)));
}

void shell_error(const char* format, ...) {
    char message[MESSAGE_SIZE];
    int n = std::snprintf(message, sizeof message, "zavsh: ");
    va_list args;
    va_start(args, format);
    // The prefix makes n 7, leaving 1017 bytes for the text and its null.
    std::vsnprintf(message + n, sizeof message - static_cast<size_t>(n), format, args);
    va_end(args);
    // strncat adds a null beyond its count, hence the final 1.
    std::strncat(message, "\n", sizeof message - std::strlen(message) - 1);
    shell_print(STDERR_HANDLE, message);
}
