// The keyboard of the toolkit: BIOS key words translated into the
// toolkit's key codes, the function-key state of the last read, and the
// idle, filter and help hooks.
#pragma once
#include <cstdint>

// Key codes returned by key_wait and key_peek. 20h..7Fh is the typed
// character itself; 0 is a dropped key.
enum KeyCode : int {
    KEY_NONE = 0,
    KEY_HOME = 0x80,
    KEY_END = 0x81,
    KEY_LEFT = 0x82,
    KEY_RIGHT = 0x83,
    KEY_UP = 0x84,
    KEY_DOWN = 0x85,
    KEY_PGUP = 0x86,
    KEY_PGDN = 0x87,
    KEY_CTRL_PGUP = 0x88,
    KEY_CTRL_PGDN = 0x89,
    KEY_BKSP = 0x8A,
    KEY_DEL = 0x8B,
    KEY_INS = 0x8C,
    KEY_ENTER = 0x8D,
    KEY_TAB = 0x8E,
    KEY_SHIFT_TAB = 0x8F,
    KEY_CTRL_HOME = 0x90,
    KEY_CTRL_END = 0x91,
    KEY_CTRL_LEFT = 0x92,
    KEY_CTRL_RIGHT = 0x93,
    KEY_ESC = 0x94,
    KEY_CTRL_PRTSC = 0x95,
    KEY_F1 = 0xB0,           // Fn is KEY_F1 + n - 1
    KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
    KEY_SHIFT_F1 = 0xBA,     // Shift-Fn is KEY_SHIFT_F1 + n - 1
    KEY_CTRL_F1 = 0xC4,      // Ctrl-Fn is KEY_CTRL_F1 + n - 1
    KEY_ALT_F1 = 0xCE,       // Alt-Fn is KEY_ALT_F1 + n - 1
    KEY_ALT_0 = 0xD9,
    KEY_ALT_1 = 0xDA,        // Alt-n is KEY_ALT_1 + n - 1 for 1..9
    KEY_ALT_MINUS = 0xE3,
    KEY_ALT_EQUALS = 0xE4,
    KEY_ALT_A = 0xE5,        // Alt-letter is KEY_ALT_A + (letter - 'A')
    KEY_ALT_Z = 0xFE,
};

// Raw BIOS key words (scan code high, character low) that callers compare
// against the results of raw_key_poll and raw_key_wait.
enum RawKey : uint16_t {
    RAW_KEY_ESC = 0x011B,
    RAW_KEY_BKSP = 0x0E08,
    RAW_KEY_TAB = 0x0F09,
    RAW_KEY_ENTER = 0x1C0D,
    RAW_KEY_F1 = 0x3B00,
};

// Function-key mask bits: F1..F10 are bits 1..10, PgUp bit 11, PgDn bit 12.
constexpr uint16_t fkey_bit(int n) { return uint16_t(1u << n); }
enum : uint16_t {
    FKEY_MASK_NONE = 0,
    FKEY_MASK_PGUP = 1u << 11,
    FKEY_MASK_PGDN = 1u << 12,
};

// Translation of extended keys (character byte 0) by scan code 00h..84h;
// 0 means no key.
enum { KEY_SCAN_TABLE_SIZE = 133 };
extern const uint8_t key_scan_table[KEY_SCAN_TABLE_SIZE];

// State of the last read, both cleared at the start of every read:
// fkey_index is 1..10 for F1..F10, 11 PgUp, 12 PgDn when that key ended the
// read and was in the caller's mask, else 0; escape_flag is 1 after Esc.
extern uint8_t fkey_index;
extern uint8_t escape_flag;
extern uint8_t accept_fkey;            // the accepting function key: 9 unless set
extern uint8_t lookup_fkey;            // the lookup-list add key: 3
extern uint16_t help_key;              // raw key word that calls the help hook: F1

using IdleHook = void (*)();
using KeyFilter = int (*)(uint16_t raw_key);   // 0 swallows the key
using HelpHook = void (*)(int context);

void set_idle_hook(IdleHook hook);
IdleHook get_idle_hook();
void set_key_filter(KeyFilter filter);
KeyFilter get_key_filter();
void set_help_hook(HelpHook hook);
HelpHook get_help_hook();

// Waits for a key and returns its code (0 for a dropped key). Every raw
// key goes to the key filter first; the help key with help_context > 0
// goes to the help hook (not while it is already running). `fkey_mask`
// says which function keys set fkey_index.
int key_wait(uint16_t fkey_mask, int help_context);
// The same without waiting: 0 when no key is waiting.
int key_peek(uint16_t fkey_mask, int help_context);
// Translates one raw key word as a read does (sets fkey_index and
// escape_flag, which the caller cleared). No hooks.
int key_translate(uint16_t raw_key, uint16_t fkey_mask);

// The raw key word of a waiting key (taken from the buffer) or 0, with no
// translation, filter or help.
uint16_t raw_key_poll();
// Waits for a key (DOS idle calls meanwhile) and returns its raw key word.
uint16_t raw_key_wait();
// Drops every waiting key.
void key_flush();
