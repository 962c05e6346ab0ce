// The console front: which back end runs, the calls the toolkit makes, and
// the end of the program (final snapshot or draw, terminal restored).
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/console_signals.h"
#include "platform/console_state.h"
#include "platform/exit_note.h"
#include "platform/headless.h"
#include "platform/key_script.h"
#include "platform/message_log.h"
#include "platform/terminal.h"

namespace {

ConsoleBackend g_backend = ConsoleBackend::none;
pid_t g_owner = 0;                      // the process whose exit we finish
bool g_exit_hook = false;
std::string g_last_words;               // written on standard error at the end
bool g_signal_shown = false;            // a poll has shown a signal as Esc
bool g_break_shown = false;             // a poll has shown Ctrl-C as Esc

const uint16_t kEscWord = 0x011B;
const uint16_t kCtrlCWord = 0x2E03;

void write_last_words() {
    if (g_last_words.empty()) return;
    std::fflush(stdout);
    std::fputs(g_last_words.c_str(), stderr);
    std::fflush(stderr);
    g_last_words.clear();
}

// Notes a signal noted and not yet acted on as how the job stopped.
void note_signal_stop() {
    if (int sig = console_signal_pending()) {
        char cause[24];
        std::snprintf(cause, sizeof cause, "signal-%d", sig);
        exit_note_stop(cause);
    }
}

// Notes how the Esc word the program is handed came (exit_note.h).
uint16_t noted_esc(uint16_t word, bool ctrl_c) {
    if (ctrl_c) exit_note_stop("ctrl-c");
    else if (word == kEscWord) exit_note_stop("esc");
    return word;
}

// Runs for exit() and for a return from main, with the exit status.
void at_exit(int status, void*) {
    if (getpid() != g_owner) return;    // a forked child that did not exec
    if (g_backend == ConsoleBackend::terminal) {
        terminal_present();
        terminal_stop();
    } else if (g_backend == ConsoleBackend::headless) {
        headless_exit_snapshot(status & 0xFF);
    }
    // After the terminal is back as the user had it, so that they stay.
    write_last_words();
    note_signal_stop();
    exit_note_write(status & 0xFF);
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
        exit_note_take();
        on_exit(at_exit, nullptr);
    }
}

[[noreturn]] void console_fail(const std::string& message) { platform_fatal(1, message.c_str()); }

bool console_is_headless() {
    ensure_open();
    return g_backend == ConsoleBackend::headless;
}

// A poll (a job looking for Esc) finds a noted signal, and Ctrl-C typed in
// the terminal, as the Esc key; the read that follows takes it.
uint16_t bios_key_peek() {
    ensure_open();
    if (console_signal_pending()) {
        g_signal_shown = true;
        note_signal_stop();
        return kEscWord;
    }
    uint16_t word = g_backend == ConsoleBackend::terminal ? terminal_key_peek() : headless_key_peek();
    g_break_shown = g_backend == ConsoleBackend::terminal && word == kCtrlCWord;
    return noted_esc(g_break_shown ? kEscWord : word, g_break_shown);
}

uint16_t bios_key_read() {
    ensure_open();
    if (console_signal_pending()) {
        if (!g_signal_shown) console_signal_end();
        g_signal_shown = false;
        note_signal_stop();
        console_signal_taken();
        return kEscWord;
    }
    uint16_t word = g_backend == ConsoleBackend::terminal ? terminal_key_read() : headless_key_read();
    bool ctrl_c = g_break_shown && word == kCtrlCWord;
    if (ctrl_c) word = kEscWord;
    g_break_shown = false;
    return noted_esc(word, ctrl_c);
}

bool bios_key_wait(int timeout_ms) {
    ensure_open();
    if (console_signal_pending()) {
        if (!g_signal_shown) console_signal_end();
        return true;
    }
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

[[noreturn]] void platform_fatal(int code, const char* message) {
    // A program that gave us a message log shows the message itself.
    if (message_log_active()) {
        message_log_fact(FACT_FATAL, code, "");
        message_log_write(message);
        platform_exit(code);
    }
    g_last_words += message;
    g_last_words += '\n';
    // Without a console to restore (or when the exit hook is not ours) the
    // message goes out now.
    if (g_backend == ConsoleBackend::none || getpid() != g_owner) write_last_words();
    platform_exit(code);
}

void console_keep_last_words(const std::string& text) {
    if (text.empty()) return;
    g_last_words += text;
    if (text.back() != '\n') g_last_words += '\n';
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
