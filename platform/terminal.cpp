// Terminal back end. Output goes to standard output in one write per frame;
// input is read from standard input without blocking and decoded as it
// arrives. An ESC that is not followed by more bytes within kEscTimeoutMs
// is the Esc key.
#include "platform/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console_signals.h"
#include "platform/key_decode.h"
#include "platform/terminal_draw.h"
#include "platform/video.h"
#include "platform/vt_keymap.h"

namespace {

const int kEscTimeoutMs = 50;
// Polls closer together than this look at the terminal only once: long jobs
// poll for Esc once per word.
const int kPollIntervalMs = 10;
// A beep this long is an alert (error messages); shorter ones, the rejected
// key, stay silent rather than ringing on every key.
const int kBellMinMs = 100;

const int kIn = STDIN_FILENO;
const int kOut = STDOUT_FILENO;

// Leaving program mode: colours, cursor shape and visibility, autowrap,
// the Meta and Alt key modes as they were, the main screen.
const char kLeave[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1036;1039r\x1b[?1049l";
// Entering it: the alternate screen, no autowrap (the last column of the
// last row must not scroll), Meta and Alt sending ESC before the key (an
// xterm otherwise sends Alt+S as a character with the high bit set; the
// modes are saved first and other terminals ignore them), cleared.
const char kEnter[] =
    "\x1b[?1049h\x1b[?7l\x1b[?1036;1039s\x1b[?1036;1039h\x1b[0m\x1b[H\x1b[2J";

struct Terminal {
    volatile sig_atomic_t active = 0;   // in program mode, restore on the way out
    termios saved = {};
    TermFrame frame;
    std::string pending;                // input bytes not yet decoded
    long long pending_since_ms = 0;     // when an incomplete sequence began
    std::deque<uint16_t> keys;          // decoded, not yet read
    long long last_poll_ms = -1000;
    bool gone = false;                  // the terminal went away: no more input
};

Terminal g;
volatile sig_atomic_t g_resized = 0;

long long now_ms() {
    timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void write_all(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(kOut, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;             // the terminal is gone: nothing to draw on
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Only async-signal-safe calls: used by the signal handlers too.
void restore_now() {
    if (!g.active) return;
    g.active = 0;
    vt_keymap_restore(kIn);
    write_all(kLeave, sizeof kLeave - 1);
    tcsetattr(kIn, TCSANOW, &g.saved);
}

void on_fatal_signal(int sig) {
    restore_now();
    // SA_RESETHAND put the default action back; it ends the process once
    // the handler returns.
    raise(sig);
}

void on_resize(int) { g_resized = 1; }

// SIGINT, SIGTERM and SIGHUP are the console's (console_signals.h); the
// signals that end the program at once restore the terminal first.
void install_handlers() {
    struct sigaction sa = {};
    sa.sa_handler = on_fatal_signal;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGQUIT, SIGABRT}) sigaction(sig, &sa, nullptr);
    struct sigaction wa = {};
    wa.sa_handler = on_resize;
    wa.sa_flags = SA_RESTART;
    sigemptyset(&wa.sa_mask);
    sigaction(SIGWINCH, &wa, nullptr);
}

bool enter_program_mode() {
    termios raw = g.saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(kIn, TCSANOW, &raw) != 0) return false;
    g.active = 1;
    vt_keymap_install(kIn);
    write_all(kEnter, sizeof kEnter - 1);
    bool mono = g.frame.mono;
    g.frame = TermFrame{};
    g.frame.mono = mono;
    return true;
}

// Decodes what has arrived; `flush` ends an incomplete sequence (timeout).
void decode_pending(bool flush) {
    while (!g.pending.empty()) {
        uint16_t word = 0;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(g.pending.data());
        int n = key_decode(bytes, g.pending.size(), !flush, &word);
        if (n == 0) {
            if (g.pending_since_ms == 0) g.pending_since_ms = now_ms();
            return;
        }
        g.pending.erase(0, static_cast<size_t>(n));
        g.pending_since_ms = 0;
        if (word != 0) g.keys.push_back(word);
    }
}

// Waits up to timeout_ms for input and takes what is there. A terminal
// that went away counts as a hangup: the program ends as after SIGHUP
// (the job polling for Esc stops, the database is closed), never in the
// middle of a change.
void read_input(int timeout_ms) {
    if (g.gone) {
        console_signal_note(SIGHUP);
        return;
    }
    pollfd p = {kIn, POLLIN, 0};
    int rc = ::poll(&p, 1, timeout_ms);
    if (rc <= 0) return;
    char buf[256];
    ssize_t n = ::read(kIn, buf, sizeof buf);
    if (n > 0) {
        g.pending.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        g.gone = true;                  // the terminal went away
        console_signal_note(SIGHUP);
    }
}

// Reads and decodes once, ending a stale incomplete sequence.
void take_input(int timeout_ms) {
    read_input(timeout_ms);
    decode_pending(false);
    if (!g.pending.empty() && now_ms() - g.pending_since_ms >= kEscTimeoutMs)
        decode_pending(true);
}

}  // namespace

bool terminal_start(std::string* err) {
    if (tcgetattr(kIn, &g.saved) != 0) {
        *err = "standard input is not a terminal";
        return false;
    }
    winsize ws = {};
    if (ioctl(kOut, TIOCGWINSZ, &ws) != 0) {
        *err = "standard output is not a terminal";
        return false;
    }
    if (ws.ws_col < VIDEO_COLS || ws.ws_row < VIDEO_ROWS) {
        *err = "the terminal has " + std::to_string(ws.ws_col) + " columns and " +
               std::to_string(ws.ws_row) + " rows; at least 80 columns and 25 rows are needed";
        return false;
    }
    const char* video = std::getenv("ZAV_VIDEO");
    g.frame.mono = video && std::string(video) == "mono";
    install_handlers();
    if (!enter_program_mode()) {
        *err = "cannot switch the terminal to raw mode";
        return false;
    }
    return true;
}

void terminal_stop() { restore_now(); }

TerminalModes terminal_modes_save() {
    TerminalModes m;
    m.valid = tcgetattr(kIn, &m.modes) == 0;
    return m;
}

void terminal_take_back(const TerminalModes& saved) {
    if (!saved.valid) return;
    tcsetattr(kIn, TCSANOW, &saved.modes);
    write_all(kLeave, sizeof kLeave - 1);
}

void terminal_restore_now() { restore_now(); }

void terminal_suspend() {
    terminal_present();
    restore_now();
}

void terminal_resume() {
    if (!g.active) enter_program_mode();
}

void terminal_present() {
    if (!g.active) return;
    if (g_resized) {
        // A resized terminal may have reflowed or cleared: draw everything.
        g_resized = 0;
        g.frame.valid = false;
        write_all("\x1b[0m\x1b[2J", 8);
    }
    TermCursor cursor;
    bios_cursor_shape_get(&cursor.start, &cursor.end);
    bios_cursor_pos_get(&cursor.row, &cursor.col);
    std::string out;
    term_render(&g.frame, video_memory(), cursor, &out);
    if (!out.empty()) write_all(out.data(), out.size());
}

uint16_t terminal_key_peek() {
    if (g.keys.empty()) {
        long long now = now_ms();
        if (now - g.last_poll_ms < kPollIntervalMs) return 0;
        g.last_poll_ms = now;
        terminal_present();
        take_input(0);
    }
    return g.keys.empty() ? 0 : g.keys.front();
}

bool terminal_key_wait(int timeout_ms) {
    terminal_present();
    long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    // Reads at least once, also with a timeout of 0; an escape sequence
    // begun before the deadline is finished (its timeout is short).
    bool looked = false;
    for (;;) {
        if (!g.keys.empty()) return true;
        // A signal that came during the wait ends the program.
        if (console_signal_pending()) console_signal_end();
        long long now = now_ms();
        if (looked && deadline >= 0 && now >= deadline && g.pending.empty()) return false;
        long long wait_ms = deadline < 0 ? -1 : (deadline > now ? deadline - now : 0);
        if (!g.pending.empty()) {
            long long left = g.pending_since_ms + kEscTimeoutMs - now;
            if (left < 0) left = 0;
            if (wait_ms < 0 || left < wait_ms) wait_ms = left;
        }
        take_input(static_cast<int>(wait_ms));
        looked = true;
    }
}

uint16_t terminal_key_read() {
    while (!terminal_key_wait(-1)) {
    }
    uint16_t word = g.keys.front();
    g.keys.pop_front();
    return word;
}

void terminal_beep(int frequency_hz, int duration_ms) {
    (void)frequency_hz;
    if (duration_ms < kBellMinMs) return;
    terminal_present();
    write_all("\a", 1);
}
