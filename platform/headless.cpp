// Headless console state: the script, the position in it, and the log.
#include "platform/headless.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/screen_log.h"
#include "platform/video.h"

namespace {

struct Headless {
    std::vector<KeyScriptItem> script;  // idle_polls counts down in place
    size_t next = 0;                    // first item not yet used
    int snapshots = 0;                  // snapshots written (or due) so far
    bool waited = false;                // this wait's snapshot is logged
    bool peeked = false;                // a poll has shown the next key
    std::string log_path;
    bool log_attrs = false;
};

Headless g;

void log_snapshot(const std::string& event) {
    ++g.snapshots;
    if (g.log_path.empty()) return;
    screen_log_append(g.log_path, screen_log_snapshot(video_memory(), g.snapshots, event,
                                                      g.log_attrs));
}

void skip_idle() {
    while (g.next < g.script.size() && g.script[g.next].idle) ++g.next;
}

[[noreturn]] void exhausted() {
    std::fputs("key script exhausted\n", stderr);
    platform_exit(250);
}

}  // namespace

void headless_start(const std::vector<KeyScriptItem>& script) {
    g.script = script;
    g.next = 0;
    g.snapshots = 0;
    g.waited = false;
    g.peeked = false;
}

void headless_set_log(const std::string& path, bool attrs) {
    g.log_path = path;
    g.log_attrs = attrs;
}

uint16_t headless_key_peek() {
    while (g.next < g.script.size()) {
        KeyScriptItem& item = g.script[g.next];
        if (!item.idle) {
            g.peeked = true;
            return item.word;
        }
        if (item.idle_polls > 0) {
            // This poll finds nothing; the marker goes once its polls are used.
            if (--item.idle_polls == 0) ++g.next;
            return 0;
        }
        ++g.next;
    }
    return 0;
}

void headless_key_wait() {
    if (!g.waited) {
        g.waited = true;
        log_snapshot("wait");
    }
    skip_idle();
    if (g.next >= g.script.size()) exhausted();
}

uint16_t headless_key_read() {
    if (!g.peeked) headless_key_wait();
    skip_idle();
    if (g.next >= g.script.size()) exhausted();
    uint16_t word = g.script[g.next++].word;
    g.waited = false;
    g.peeked = false;
    return word;
}

void headless_beep(int frequency_hz, int duration_ms) {
    if (!g.log_path.empty()) screen_log_append(g.log_path, screen_log_beep(frequency_hz, duration_ms));
}

void headless_exit_snapshot(int code) { log_snapshot("exit " + std::to_string(code)); }
