/*
 * Prefixes messages for standard error; the failing form also supplies the exit status.
 */
#include "programs/zav/zav_say.h"

#include <cstdio>

#include "programs/zav/command_line.h"

void zav_say(const std::string& text) { std::fprintf(stderr, "zav: %s\n", text.c_str()); }

int zav_fail(const std::string& text) {
    zav_say(text);
    return ZAV_EXIT_ERROR;
}
