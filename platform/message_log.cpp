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
    // An empty value counts as unset.
    return path && path[0];
}

namespace {

// Appends one line; false when there is no log.
bool append(std::string text) {
    const char* path = std::getenv("ZAV_MESSAGE_LOG");
    if (!path || !path[0]) return false;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    FILE* f = std::fopen(path, "a");
    if (!f) return false;
    std::fputs(text.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
    return true;
}

}  // namespace

void message_log_write(const char* line) {
    if (!line) return;
    std::string text = line;
    if (!text.empty() && text[0] == static_cast<char>(MESSAGE_LOG_FACT_MARK)) text.insert(0, 1, text[0]);
    if (append(text)) ++g_lines;
}

void message_log_fact(int code, long number, const char* text) {
    char head[48];
    std::snprintf(head, sizeof head, "%c%d %ld ", MESSAGE_LOG_FACT_MARK, code, number);
    append(std::string(head) + (text ? text : ""));
}
