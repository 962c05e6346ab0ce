// The headless console: no terminal input or output at all. Keys come from
// a key script; the screen goes to the screen log, one snapshot per wait for
// a key and one at exit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_script.h"

// Starts over with a parsed script: position at its start, no idle marker
// in progress, snapshot counter back to 0. Keeps the screen log setting.
void headless_start(const std::vector<KeyScriptItem>& script);
// Screen log file ("" for none) and whether snapshots carry attributes.
void headless_set_log(const std::string& path, bool attrs);

// The next key word without removing it, or 0 when the script is used up or
// an <idle N> marker still has polls to swallow (each call uses one).
uint16_t headless_key_peek();
// A wait for a key: logs the wait snapshot (once per wait: again only after
// a key has been read) and skips idle markers. When the script is used up
// the program ends: "key script exhausted" on standard error, status 250.
void headless_key_wait();
// Removes and returns the next key word. Unless a poll has just shown this
// key, this is a wait and behaves as headless_key_wait first.
uint16_t headless_key_read();

// Log lines for a beep and for the end of the program.
void headless_beep(int frequency_hz, int duration_ms);
void headless_exit_snapshot(int code);
