// The console front: which back end runs, the calls the toolkit makes, and
// the end of the program (final snapshot or draw, terminal restored).
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/console_state.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/terminal.h"

namespace {

ConsoleBackend g_backend = ConsoleBackend::none;
pid_t g_owner = 0;                      // the process whose exit we finish
bool g_exit_hook = false;

// Runs for exit() and for a return from main, with the exit status.
void at_exit(int status, void*) {
    if (getpid() != g_owner) return;    // a forked child that did not exec
    if (g_backend == ConsoleBackend::terminal) {
        terminal_present();
        terminal_stop();
    } else if (g_backend == ConsoleBackend::headless) {
        headless_exit_snapshot(status & 0xFF);
    }
}

void ensure_open() {
    if (g_backend == ConsoleBackend::none) console_open();
}

}  // namespace

ConsoleBackend console_backend() { return g_backend; }

void console_set_backend(ConsoleBackend backend) {
    if (g_backend == ConsoleBackend::terminal && backend != ConsoleBackend::terminal)
        terminal_stop();
    g_backend = backend;
    g_owner = getpid();
    if (!g_exit_hook) {
        g_exit_hook = true;
        on_exit(at_exit, nullptr);
    }
}

[[noreturn]] void console_fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(1);
}

bool console_is_headless() {
    ensure_open();
    return g_backend == ConsoleBackend::headless;
}

uint16_t bios_key_peek() {
    ensure_open();
    return g_backend == ConsoleBackend::terminal ? terminal_key_peek() : headless_key_peek();
}

uint16_t bios_key_read() {
    ensure_open();
    return g_backend == ConsoleBackend::terminal ? terminal_key_read() : headless_key_read();
}

bool bios_key_wait(int timeout_ms) {
    ensure_open();
    if (g_backend == ConsoleBackend::terminal) return terminal_key_wait(timeout_ms);
    headless_key_wait();
    return true;
}

void dos_idle() { console_present(); }

void console_present() {
    if (g_backend == ConsoleBackend::terminal) terminal_present();
}

void speaker_beep(int frequency_hz, int duration_ms) {
    ensure_open();
    if (g_backend == ConsoleBackend::terminal)
        terminal_beep(frequency_hz, duration_ms);
    else
        headless_beep(frequency_hz, duration_ms);
}

[[noreturn]] void platform_exit(int code) {
    std::fflush(stdout);
    std::exit(code);
}

void console_suspend() {
    if (g_backend == ConsoleBackend::terminal) terminal_suspend();
}

void console_resume() {
    if (g_backend == ConsoleBackend::terminal) terminal_resume();
}

bool console_stdout_is_terminal() { return isatty(STDOUT_FILENO) != 0; }

void console_use_script(const char* script) {
    std::vector<KeyScriptItem> items;
    std::string err;
    if (!key_script_parse(script ? script : "", &items, &err)) console_fail("key script: " + err);
    console_set_backend(ConsoleBackend::headless);
    headless_start(items);
}

void console_set_screen_log(const char* path, bool attrs) {
    headless_set_log(path ? path : "", attrs);
}
