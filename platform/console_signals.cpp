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
// Where the signals noted and not yet acted on came from: our parent
// passing one on, or anyone else (the kernel, a kill of the process group).
volatile sig_atomic_t g_from_parent = 0;
volatile sig_atomic_t g_from_other = 0;
ConsoleCleanup g_cleanup = nullptr;

// One event often arrives twice: a signal sent to the whole process group
// reaches us directly and again through the parent that passes its own
// signals on to us. Such a pair is one signal: only a repeat from the same
// side ends the program at once. A hangup never does: when a terminal goes
// away, the kernel, the shell and every parent on the way send it again.
void on_signal(int sig, siginfo_t* info, void*) {
    bool parent = info && info->si_code == SI_USER && info->si_pid == getppid();
    if (g_pending && !g_taken) {
        bool pair = sig == SIGHUP || (parent ? (!g_from_parent && g_from_other) : (g_from_parent && !g_from_other));
        if (!pair) {
            // A second signal before the first was acted on: end now.
            terminal_restore_now();
            _exit(128 + sig);
        }
        if (parent) g_from_parent = 1;
        else g_from_other = 1;
        return;
    }
    g_pending = sig;
    g_taken = 0;
    g_from_parent = parent ? 1 : 0;
    g_from_other = parent ? 0 : 1;
}

}  // namespace

void console_signals_install() {
    struct sigaction sa = {};
    sa.sa_sigaction = on_signal;
    // No SA_RESTART: a wait for input returns so that the signal is seen.
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void console_signal_note(int sig) {
    if (g_pending && !g_taken) return;
    g_pending = sig;
    g_taken = 0;
    g_from_parent = 0;
    g_from_other = 1;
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
