#include "screen/keyboard.h"

#include "platform/console.h"

uint8_t fkey_index = 0;
uint8_t escape_flag = 0;
uint8_t accept_fkey = 9;
uint8_t lookup_fkey = 3;
uint16_t help_key = RAW_KEY_F1;

namespace {

// How long one BIOS wait lasts before the idle hook runs again.
constexpr int kIdlePollMs = 50;

// Function-key numbers of the mask: F1..F10 are 1..10, PgUp 11, PgDn 12.
constexpr int kFkeyPgUp = 11;
constexpr int kFkeyPgDn = 12;

IdleHook g_idle_hook = nullptr;
KeyFilter g_key_filter = nullptr;
HelpHook g_help_hook = nullptr;
bool g_help_running = false;

// Control characters that have a key code of their own, by full key word.
int control_key(uint16_t raw) {
    switch (raw) {
    case RAW_KEY_BKSP: return KEY_BKSP;
    case RAW_KEY_ENTER: return KEY_ENTER;
    case RAW_KEY_TAB: return KEY_TAB;
    case RAW_KEY_ESC: escape_flag = 1; return KEY_ESC;
    default: return KEY_NONE;
    }
}

// Function-key number of a key code for the mask, 0 for other keys.
int fkey_number(int code) {
    if (code >= KEY_F1 && code <= KEY_F10) return code - KEY_F1 + 1;
    if (code == KEY_PGUP) return kFkeyPgUp;
    if (code == KEY_PGDN) return kFkeyPgDn;
    return 0;
}

// Passes one raw key through the filter and the help hook. Returns false
// when the key was swallowed (the read starts again), else true with the
// translated code in *code.
bool process_key(uint16_t raw, uint16_t mask, int help_context, int* code) {
    if (g_key_filter && g_key_filter(raw) == 0) {
        // A consumed key may have read keys of its own (a hot key's
        // screen left with Esc): this read has not ended yet.
        fkey_index = 0;
        escape_flag = 0;
        return false;
    }
    if (raw == help_key && help_context > 0 && !g_help_running && g_help_hook) {
        g_help_running = true;
        g_help_hook(help_context);
        g_help_running = false;
        // The help viewer's own reads leave their state behind; this read
        // has not ended yet.
        fkey_index = 0;
        escape_flag = 0;
        return false;
    }
    *code = key_translate(raw, mask);
    return true;
}

void idle_once() {
    if (g_idle_hook) g_idle_hook();
    dos_idle();
}

}  // namespace

// Key codes of the extended keys (character byte 0) by scan code. Rows of
// sixteen, the first scan code of each row at its end:
//   0Fh Shift-Tab; 10h..32h the Alt-letters of the three letter rows;
//   3Bh..44h F1..F10; 47h..53h the cursor block (grey minus, centre and
//   grey plus give no key); 54h..71h Shift-, Ctrl- and Alt-F1..F10;
//   72h Ctrl-PrtSc; 73h..77h Ctrl-Left, -Right, -End, -PgDn, -Home;
//   78h..83h Alt-1..Alt-9, Alt-0, Alt-minus, Alt-equals; 84h Ctrl-PgUp.
const uint8_t key_scan_table[KEY_SCAN_TABLE_SIZE] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8F,  // 00h
    0xF5, 0xFB, 0xE9, 0xF6, 0xF8, 0xFD, 0xF9, 0xED, 0xF3, 0xF4, 0x00, 0x00, 0x00, 0x00, 0xE5, 0xF7,  // 10h
    0xE8, 0xEA, 0xEB, 0xEC, 0xEE, 0xEF, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFC, 0xE7, 0xFA,  // 20h
    0xE6, 0xF2, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4,  // 30h
    0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0x00, 0x00, 0x80, 0x84, 0x86, 0x00, 0x82, 0x00, 0x83, 0x00, 0x81,  // 40h
    0x85, 0x87, 0x8C, 0x8B, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5,  // 50h
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5,  // 60h
    0xD6, 0xD7, 0x95, 0x92, 0x93, 0x91, 0x89, 0x90, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1,  // 70h
    0xE2, 0xD9, 0xE3, 0xE4, 0x88,  // 80h
};

void set_idle_hook(IdleHook hook) { g_idle_hook = hook; }
IdleHook get_idle_hook() { return g_idle_hook; }
void set_key_filter(KeyFilter filter) { g_key_filter = filter; }
KeyFilter get_key_filter() { return g_key_filter; }
void set_help_hook(HelpHook hook) { g_help_hook = hook; }
HelpHook get_help_hook() { return g_help_hook; }

int key_translate(uint16_t raw, uint16_t mask) {
    uint8_t ch = uint8_t(raw & 0xFF);
    uint8_t scan = uint8_t(raw >> 8);
    if (ch != 0) {
        if (ch >= 0x20 && ch <= 0x7F) return ch;
        if (ch < 0x20) return control_key(raw);
        return KEY_NONE;                   // 80h..FFh: typed through the keypad
    }
    if (scan >= KEY_SCAN_TABLE_SIZE) return KEY_NONE;
    int code = key_scan_table[scan];
    int n = fkey_number(code);
    if (n != 0 && (mask & fkey_bit(n))) fkey_index = uint8_t(n);
    return code;
}

int key_wait(uint16_t fkey_mask, int help_context) {
    fkey_index = 0;
    escape_flag = 0;
    for (;;) {
        idle_once();
        if (!bios_key_wait(kIdlePollMs)) continue;
        int code = 0;
        if (process_key(bios_key_read(), fkey_mask, help_context, &code)) return code;
    }
}

int key_peek(uint16_t fkey_mask, int help_context) {
    fkey_index = 0;
    escape_flag = 0;
    for (;;) {
        idle_once();
        if (bios_key_peek() == 0) return KEY_NONE;
        int code = 0;
        if (process_key(bios_key_read(), fkey_mask, help_context, &code)) return code;
    }
}

uint16_t raw_key_poll() {
    if (bios_key_peek() == 0) return 0;
    return bios_key_read();
}

uint16_t raw_key_wait() {
    for (;;) {
        dos_idle();
        if (bios_key_wait(kIdlePollMs)) return bios_key_read();
    }
}

void key_flush() {
    while (bios_key_peek() != 0) bios_key_read();
}
