// Code page 437: the character set of the video memory and of every text of
// the programs. Each of the 256 bytes has its own Unicode code point; the
// control range 01h..1Fh and 7Fh are the PC's graphic glyphs, as the video
// adapter shows them.
#pragma once
#include <cstdint>
#include <string>

// The code point of a byte; 00h gives U+0000 (drawn as a blank).
char32_t cp437_to_unicode(uint8_t ch);
// The byte whose code point is `cp`, or -1 when code page 437 has none.
// U+0000 has none: it is not a character anyone types or writes.
int cp437_from_unicode(char32_t cp);
// Appends the glyph of a byte as the screen shows it, in UTF-8 (00h as a
// blank, so that a cleared cell reads back as a space).
void cp437_append_utf8(std::string* out, uint8_t ch);
// Appends one code point in UTF-8 (REQUIRES: cp <= 10FFFFh).
void utf8_append(std::string* out, char32_t cp);
// Decodes one UTF-8 sequence at the start of `in`. Returns its length (1 to
// 4) with the code point in *cp, 0 when `len` bytes are a valid but
// incomplete start, or -1 when the first byte cannot start a valid sequence
// (overlong forms, surrogates and values above 10FFFFh are invalid).
int utf8_decode(const uint8_t* in, size_t len, char32_t* cp);
