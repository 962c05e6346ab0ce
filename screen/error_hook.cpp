/*
 * Passes reported errors to one global hook, with a null detail turned into an empty string, or
 * ends the program while no hook is set. Screen errors are worded first and take the same path.
 */
#include "screen/error_hook.h"

#include <cstdio>

#include "platform/console.h"

namespace {
ErrorHook g_hook = nullptr;
}

void set_error_hook(ErrorHook hook) { g_hook = hook; }

ErrorHook get_error_hook() { return g_hook; }

void report_error(int code, const char* detail) {
    if (g_hook) {
        g_hook(code, detail ? detail : "");
        return;
    }
    char message[320];
    std::snprintf(message, sizeof message, "ERROR %d: %s", code, detail ? detail : "");
    platform_fatal(code, message);
}

void report_screen_error(int code, int number) {
    char detail[24];
    std::snprintf(detail, sizeof detail, "SCREEN #%d", number);
    report_error(code, detail);
}
