// The key script of the headless console: the keys a test or a scripted
// run types, read from ZAV_KEYS or from the file named by ZAV_KEYS_FILE.
//
// Syntax: a character stands for itself, typed with its scan code (UTF-8
// characters of code page 437 above 7Fh with scan code 0); "<Name>" names a
// key (see key_word_for_name); "<0xHHHH>" is a raw BIOS key word (1 to 4
// hex digits); "<<" is a literal '<'; "<idle N>" makes the next N
// non-waiting key polls find no key, while a waiting read skips it. Line
// breaks (CR, LF) are ignored, so that a script file may be split into
// lines and end with a newline; <Enter> types Enter.
#pragma once
#include <string>
#include <vector>
#include <cstdint>

struct KeyScriptItem {
    bool idle = false;          // an <idle N> marker rather than a key
    uint16_t word = 0;          // the key word (idle == false)
    long idle_polls = 0;        // N of the marker (idle == true)
};

// Parses the whole script. true with the items in *out; false with a message
// naming the offending text and its byte offset in *err (*out then holds
// the items before it).
bool key_script_parse(const std::string& text, std::vector<KeyScriptItem>* out,
                      std::string* err);
