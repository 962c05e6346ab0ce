// Terminal key decoding and key script parsing on arbitrary bytes.
//
// The decoder is driven as the terminal back end drives it: at each point
// of the byte stream it is asked with more_may_come set, and on an
// incomplete sequence once more with it cleared, as after the timeout. Each
// answer must take at least one byte and no more than it was given, and a
// key decided from the first bytes of a sequence must not change when more
// bytes arrive behind them (the back end may have read only part of what
// the terminal sent). Short prefixes are copied to the very end of their
// own allocation, so that a read past `len` is an address error.
//
// The same bytes are parsed as a key script. A failure names a byte offset
// inside the script, and the items handed back are those of the script cut
// at that offset. A parsed script written out again in the raw forms
// (<0xHHHH>, <idle N>) parses to the same items, and two parsed halves
// joined by a line break parse to their items joined.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/key_decode.h"
#include "platform/key_script.h"

namespace {

enum { PREFIX_MAX = 24, UNTOUCHED = 0xBEEF };

void require(bool ok) {
    if (!ok) std::abort();
}

struct Decoded {
    int used = 0;
    uint16_t word = 0;
};

Decoded decode(const uint8_t* in, size_t len, bool more) {
    Decoded d;
    d.word = UNTOUCHED;
    d.used = key_decode(in, len, more, &d.word);
    require(d.used >= 0 && static_cast<size_t>(d.used) <= len);
    if (d.used == 0) require(more && d.word == UNTOUCHED);
    if (!more) require(d.used >= 1);
    return d;
}

// Decodes `len` bytes copied flush against the end of a heap block.
Decoded decode_exact(const uint8_t* in, size_t len, bool more) {
    uint8_t* block = static_cast<uint8_t*>(std::malloc(len));
    std::memcpy(block, in, len);
    Decoded d = decode(block, len, more);
    std::free(block);
    return d;
}

void fuzz_decoder(const uint8_t* data, size_t size) {
    size_t pos = 0;
    while (pos < size) {
        const uint8_t* in = data + pos;
        size_t left = size - pos;
        Decoded full = decode(in, left, true);
        // Every shorter read that already decides a key decides this one.
        size_t limit = left < size_t{PREFIX_MAX} ? left : size_t{PREFIX_MAX};
        for (size_t len = 1; len <= limit && len < left; ++len) {
            Decoded part = decode_exact(in, len, true);
            if (part.used > 0) require(part.used == full.used && part.word == full.word);
        }
        if (full.used == 0) {
            // Nothing more arrives: the timeout decides.
            full = decode(in, left, false);
        }
        pos += static_cast<size_t>(full.used);
    }
}

bool same_items(const std::vector<KeyScriptItem>& a, const std::vector<KeyScriptItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].idle != b[i].idle) return false;
        if (a[i].idle ? a[i].idle_polls != b[i].idle_polls : a[i].word != b[i].word) return false;
    }
    return true;
}

std::string raw_form(const std::vector<KeyScriptItem>& items) {
    std::string out;
    char buf[32];
    for (const KeyScriptItem& it : items) {
        if (it.idle) std::snprintf(buf, sizeof buf, "<idle %ld>", it.idle_polls);
        else std::snprintf(buf, sizeof buf, "<0x%X>", it.word);
        out += buf;
    }
    return out;
}

// The offset named at the end of a parse message ("... at offset N").
size_t failure_offset(const std::string& err) {
    size_t at = err.rfind("at offset ");
    require(at != std::string::npos);
    return std::strtoul(err.c_str() + at + 10, nullptr, 10);
}

bool parse(const std::string& text, std::vector<KeyScriptItem>* items) {
    std::string err;
    if (key_script_parse(text, items, &err)) return true;
    size_t offset = failure_offset(err);
    require(offset < text.size());
    std::vector<KeyScriptItem> before;
    std::string err2;
    require(key_script_parse(text.substr(0, offset), &before, &err2));
    require(same_items(before, *items));
    return false;
}

void fuzz_script(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<KeyScriptItem> items;
    if (parse(text, &items)) {
        std::vector<KeyScriptItem> again;
        require(parse(raw_form(items), &again));
        require(same_items(items, again));
    }
    if (size == 0) return;
    size_t cut = data[0] % (size + 1);
    std::vector<KeyScriptItem> head, tail, joined;
    if (!parse(text.substr(0, cut), &head) || !parse(text.substr(cut), &tail)) return;
    require(parse(text.substr(0, cut) + "\r\n" + text.substr(cut), &joined));
    head.insert(head.end(), tail.begin(), tail.end());
    require(same_items(head, joined));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_decoder(data, size);
    fuzz_script(data, size);
    return 0;
}
