// The message log of ZAV_MESSAGE_LOG.
#include "platform/message_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int g_lines = 0;

}  // namespace

int message_log_count() { return g_lines; }

bool message_log_active() {
    const char* path = std::getenv("ZAV_MESSAGE_LOG");
    return path && path[0];
}

void message_log_write(const char* line) {
    const char* path = std::getenv("ZAV_MESSAGE_LOG");
    if (!path || !path[0] || !line) return;
    std::string text = line;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    std::fputs(text.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
    ++g_lines;
}
