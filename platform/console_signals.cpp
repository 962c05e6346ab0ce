// Noting SIGINT, SIGTERM and SIGHUP for the console programs.
#include "platform/console_signals.h"

#include <csignal>
#include <initializer_list>
#include <cstdlib>
#include <unistd.h>

#include "platform/terminal.h"

namespace {

volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_taken = 0;
ConsoleCleanup g_cleanup = nullptr;

void on_signal(int sig) {
    if (g_pending && !g_taken) {
        // A second signal before the first was acted on: end now.
        terminal_restore_now();
        _exit(128 + sig);
    }
    g_pending = sig;
    g_taken = 0;
}

}  // namespace

void console_signals_install() {
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    // No SA_RESTART: a wait for input returns so that the signal is seen.
    sa.sa_flags = 0;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int console_signal_pending() { return g_taken ? 0 : g_pending; }

void console_signal_taken() { g_taken = 1; }

void console_set_signal_cleanup(ConsoleCleanup cleanup) { g_cleanup = cleanup; }

void console_signal_end() {
    int sig = g_pending ? g_pending : SIGTERM;
    g_taken = 1;
    if (g_cleanup) {
        ConsoleCleanup cleanup = g_cleanup;
        g_cleanup = nullptr;
        cleanup();
    }
    std::exit(128 + sig);
}
