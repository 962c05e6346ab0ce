// The screen log of the headless console: snapshots of the video memory
// and beep lines, appended to the file named by ZAV_SCREEN_LOG.
//
// A snapshot is a header line "--- screen N wait" (the program waits for a
// key) or "--- screen N exit CODE" (the program ends), then 25 lines of
// exactly 80 characters in UTF-8 (code page 437 glyphs, 00h as a blank),
// then, when attributes are asked for, 25 lines of 160 upper-case hex
// digits: the attribute byte of each cell. A beep is one line
// "--- beep FREQUENCY MILLISECONDS". Every line ends with '\n'.
#pragma once
#include <cstdint>
#include <string>

// The snapshot text of `video` (VIDEO_BYTES bytes). `event` is "wait" or
// "exit CODE"; `number` counts the snapshots of the process from 1.
std::string screen_log_snapshot(const uint8_t* video, int number, const std::string& event,
                                bool attrs);
std::string screen_log_beep(int frequency_hz, int duration_ms);
// Appends `text` to the file at `path` with one write, so that snapshots of
// the processes of one run (a program and its children) never interleave.
// true on success.
bool screen_log_append(const std::string& path, const std::string& text);
