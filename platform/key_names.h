// BIOS key words (scan code high, character low) of the US keyboard, and
// the names the key script and the demo use for them.
#pragma once
#include <cstddef>
#include <cstdint>

// The key word of typing a byte: printable characters with the scan code of
// their key, control bytes as Ctrl with the letter key (08h Backspace 0E08h,
// 09h Tab 0F09h, 0Dh Enter 1C0Dh, 1Bh Esc 011Bh, 7Fh Backspace too), bytes
// 80h..FFh with scan code 0 (typed on the numeric keypad with Alt).
uint16_t key_word_for_char(uint8_t ch);

// The key word of Alt with a printable character: Alt-letter (10h..32h),
// Alt-digit (78h..81h), Alt-minus 82h, Alt-equals 83h, character byte 0.
// 0 when the BIOS has no Alt form of the character.
uint16_t key_word_alt(uint8_t ch);

// Looks up a key name as the key script writes it between '<' and '>':
// Enter Esc Tab S-Tab BS Del Ins Home End Up Down Left Right PgUp PgDn,
// C-Left C-Right C-Home C-End C-PgUp C-PgDn C-PrtSc, F1..F12 with the
// prefixes S- C- A-, A-a..A-z, A-0..A-9, C-a..C-z. Case does not matter.
// true with the word in *word, false for an unknown name.
bool key_word_for_name(const char* name, size_t len, uint16_t* word);

// A readable name of a key word for display: the key name above, or the
// character in quotes ("'a'"), or "?" for a word without a name. The text
// is static or in `buf` (REQUIRES: at least 8 bytes).
const char* key_name(uint16_t word, char* buf);
