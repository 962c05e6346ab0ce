// The line a program appends to ZAV_EXIT_NOTE as it ends.
#include "platform/exit_note.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/message_log.h"

namespace {

bool g_taken = false;
std::string g_path;
char g_stop[24] = "-";

}  // namespace

void exit_note_take() {
    if (g_taken) return;
    g_taken = true;
    const char* path = std::getenv("ZAV_EXIT_NOTE");
    if (path && path[0]) g_path = path;
    unsetenv("ZAV_EXIT_NOTE");
}

void exit_note_stop(const char* cause) { std::snprintf(g_stop, sizeof g_stop, "%s", cause ? cause : "-"); }

void exit_note_write(int status) {
    if (g_path.empty()) return;
    char line[96];
    int n = std::snprintf(line, sizeof line, "exit %d %d %s\n", status, message_log_count(), g_stop);
    int fd = open(g_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    if (write(fd, line, static_cast<size_t>(n)) != n) {
        // The starting program then finds no end: it takes the run as cut off.
    }
    close(fd);
    g_path.clear();
}
