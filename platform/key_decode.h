// Decoding of terminal input bytes into BIOS key words. A pure function of
// the bytes: the terminal back end feeds it what it has read, and it covers
// the sequences of the xterm family, the VT220 and the Linux console.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes the first key in `in[0..len)`.
// Returns the number of bytes it takes (>= 1) with the key word in *word;
// *word is 0 for bytes that name no key (an unknown escape sequence, a
// character outside code page 437), which the caller drops.
// Returns 0 (and leaves *word alone) when the bytes are the incomplete start
// of a longer sequence and `more_may_come`: the caller reads on, and calls
// again with `more_may_come` false once the short timeout has passed, so
// that a lone ESC becomes Esc 011Bh and "ESC O" becomes Alt-O.
// REQUIRES: len >= 1.
int key_decode(const uint8_t* in, size_t len, bool more_may_come, uint16_t* word);
