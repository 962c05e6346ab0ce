// Start-up checks of the console: every setting the run depends on is read
// and checked here, before anything is drawn, so that a typo in the
// environment ends the run with a message instead of a half-drawn screen.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/console_signals.h"
#include "platform/console_state.h"
#include "platform/dos_clock.h"
#include "platform/dos_drives.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/screen_log.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

bool g_opened = false;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool read_file(const std::string& path, std::string* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The key script: ZAV_KEYS, else the file ZAV_KEYS_FILE, else none.
std::vector<KeyScriptItem> load_script() {
    std::string text, source;
    if (std::getenv("ZAV_KEYS")) {
        text = env("ZAV_KEYS");
        source = "ZAV_KEYS";
    } else if (!env("ZAV_KEYS_FILE").empty()) {
        source = env("ZAV_KEYS_FILE");
        if (!read_file(source, &text))
            console_fail("ZAV_KEYS_FILE: cannot read " + source + ": " + std::strerror(errno));
    }
    std::vector<KeyScriptItem> items;
    std::string err;
    if (!key_script_parse(text, &items, &err)) console_fail(source + ": " + err);
    return items;
}

ConsoleBackend choose_backend() {
    bool headless = false;
    std::string err;
    if (!console_rule_headless(&headless, &err)) console_fail(err);
    return headless ? ConsoleBackend::headless : ConsoleBackend::terminal;
}

}  // namespace

bool console_rule_headless(bool* headless, std::string* err) {
    std::string kind = env("ZAV_CONSOLE");
    if (kind == "terminal" || kind == "headless") {
        *headless = kind == "headless";
        return true;
    }
    if (!kind.empty()) {
        *err = "ZAV_CONSOLE must be terminal or headless, not \"" + kind + "\"";
        return false;
    }
    *headless = !(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO));
    return true;
}

bool console_terminal_fits() {
    winsize ws = {};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
    return ws.ws_col >= VIDEO_COLS && ws.ws_row >= VIDEO_ROWS;
}

void console_open() {
    if (g_opened) return;
    g_opened = true;
    std::string err;
    if (!drives_init(&err)) console_fail("ZAV_DRIVES: " + err);
    if (!clock_init(&err)) console_fail("ZAV_CLOCK: " + err);
    std::string video = env("ZAV_VIDEO");
    if (!video.empty() && video != "mono" && video != "colour" && video != "color")
        console_fail("ZAV_VIDEO must be mono or colour, not \"" + video + "\"");
    // A test may have chosen the headless console already.
    if (console_backend() != ConsoleBackend::none) return;
    console_signals_install();

    ConsoleBackend backend = choose_backend();
    if (backend == ConsoleBackend::headless) {
        std::vector<KeyScriptItem> script = load_script();
        std::string log = env("ZAV_SCREEN_LOG");
        // Appending nothing opens (and creates) the file: a log that cannot
        // be written is found now, not by a test that misses its snapshots.
        if (!log.empty() && !screen_log_append(log, ""))
            console_fail("ZAV_SCREEN_LOG: cannot write " + log + ": " + std::strerror(errno));
        headless_set_log(log, env("ZAV_SCREEN_ATTRS") == "1");
        console_set_backend(backend);
        headless_start(script);
        return;
    }
    if (!terminal_start(&err)) console_fail(err);
    console_set_backend(backend);
}
