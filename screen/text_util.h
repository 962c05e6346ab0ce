// Small text helpers on zero-terminated 8-bit texts.
#pragma once
#include <cstddef>
#include <cstdint>

// Removes blanks (code 32 only, not tabs) from both ends in place; returns
// `text`.
char* text_trim(char* text);
// Shifts the text right by (width - length) / 2, blanks on the left; no
// change when it does not fit. REQUIRES: the buffer holds width + 1 bytes.
// Returns `text`.
char* text_centre(char* text, int width);
// Inserts `ch` at `pos` (clamped to the end), moving the rest right.
// `size` is the buffer size; returns 1, or 0 (nothing changed) when the
// text already fills it.
int text_insert_char(char* text, size_t size, int pos, char ch);
// Deletes the character at `pos`, moving the rest left; nothing when `pos`
// is not inside the text.
void text_delete_char(char* text, int pos);

bool char_printable(int c);            // 20h..7Eh
bool char_letter(int c);               // A..Z, a..z
bool char_digit(int c);                // 0..9

enum { NUMBER_TEXT_SIZE = 12 };        // "-2147483648" and the zero
// The number as decimal text with '-'; returns `out`. REQUIRES: out holds
// NUMBER_TEXT_SIZE bytes.
char* number_text(int32_t value, char* out);
// The number right-aligned in `width` characters, filled with `fill`
// (' ' or '0'; with zeros a '-' stays in front of them). A number wider
// than `width` is written whole. REQUIRES: out holds
// max(width, 11) + 1 bytes. Returns `out`.
char* number_field(int32_t value, int width, char fill, char* out);
