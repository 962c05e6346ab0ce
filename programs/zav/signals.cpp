// Noting signals in zav.
#include "programs/zav/signals.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <initializer_list>

namespace {

volatile sig_atomic_t g_noted = 0;

void on_signal(int sig) { g_noted = sig; }

}  // namespace

void zav_signals_install() {
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    // With SA_RESTART, a restartable system call that a noted signal interrupts is resumed instead
    // of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int zav_signal_noted() { return g_noted; }

void zav_signals_forget() { g_noted = 0; }

void zav_pipe_signal_ignore() { std::signal(SIGPIPE, SIG_IGN); }

void zav_pipe_end() {
    // Flushed while SIGPIPE still has its earlier setting: the default action ends the process
    // without writing out stdio buffers.
    std::fflush(nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    // While blocked, a raised SIGPIPE would only stay pending.
    sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
    std::raise(SIGPIPE);
    // Reached only if the raise returns; gives 141, the status a shell shows for SIGPIPE.
    std::_Exit(128 + SIGPIPE);
}
