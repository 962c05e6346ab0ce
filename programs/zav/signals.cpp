// Noting signals in zav.
#include "programs/zav/signals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile sig_atomic_t g_noted = 0;

void on_signal(int sig) { g_noted = sig; }

}  // namespace

void zav_signals_install() {
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int zav_signal_noted() { return g_noted; }

void zav_signals_forget() { g_noted = 0; }
