// Key script parsing: the whole script is checked up front, so that a typo
// stops the run before anything is drawn.
#include "platform/key_script.h"

#include "platform/cp437.h"
#include "platform/key_names.h"

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
    // REQUIRES: is_hex(c). Digits sort before letters in ASCII, and setting bit 20h folds
    // capitals, so 'B' and 'b' both give 11.
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// "<0xHHHH>" between the brackets: "0x" and 1 to 4 hex digits.
bool parse_raw(const std::string& name, uint16_t* word) {
    // The length test comes first, so that name[0] and name[1] exist. With at most four digits the
    // value cannot exceed FFFFh, and the cast below loses nothing.
    if (name.size() < 3 || name.size() > 6 || name[0] != '0' || (name[1] | 0x20) != 'x')
        return false;
    unsigned value = 0;
    for (size_t i = 2; i < name.size(); ++i) {
        if (!is_hex(name[i])) return false;
        value = value * 16 + static_cast<unsigned>(hex_value(name[i]));
    }
    *word = static_cast<uint16_t>(value);
    return true;
}

// "<idle N>" between the brackets: N decimal, 0 to 999999999.
bool parse_idle(const std::string& name, long* polls) {
    const std::string head = "idle ";
    // A name shorter than "idle " compares unequal, so the substr below never starts past the end.
    // The word is case-sensitive, unlike key names.
    if (name.compare(0, head.size(), head) != 0) return false;
    std::string digits = name.substr(head.size());
    // Nine digits at most keep the value within a 32-bit long.
    if (digits.empty() || digits.size() > 9) return false;
    long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *polls = value;
    return true;
}

// Returns false every time, so that a caller can report and leave in one statement.
bool fail(std::string* err, const std::string& what, size_t offset) {
    *err = what + " at offset " + std::to_string(offset);
    return false;
}

}  // namespace

bool key_script_parse(const std::string& text, std::vector<KeyScriptItem>* out,
                      std::string* err) {
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        // Messages give the start of the item, even after `i` would have moved on.
        size_t at = i;
        uint8_t b = static_cast<uint8_t>(text[i]);
        KeyScriptItem item;
        if (b == '\n' || b == '\r') {
            ++i;
            continue;
        }
        // Must be tested before the bracket case, which would take the second '<' as an error.
        if (b == '<' && i + 1 < text.size() && text[i + 1] == '<') {
            item.word = key_word_for_char('<');
            i += 2;
        } else if (b == '<') {
            size_t close = text.find('>', i + 1);
            // A '<' or line break before the closing '>' means the bracket was left open. "<Up
            // <Down>" is thus reported at its first '<' rather than looked up as one long name.
            size_t nl = text.find_first_of("<\r\n", i + 1);
            if (close == std::string::npos || (nl != std::string::npos && nl < close))
                return fail(err, "unterminated key name \"" + text.substr(i, 12) + "\"", at);
            std::string name = text.substr(i + 1, close - i - 1);
            // The three forms are tried in turn, and each leaves the item alone when it does not
            // match. An empty "<>" fits none and is reported as an unknown key.
            if (parse_idle(name, &item.idle_polls)) {
                item.idle = true;
            } else if (!parse_raw(name, &item.word) &&
                       !key_word_for_name(name.data(), name.size(), &item.word)) {
                return fail(err, "unknown key <" + name + ">", at);
            }
            i = close + 1;
        } else if (b < 0x80) {
            item.word = key_word_for_char(b);
            ++i;
        } else {
            char32_t cp = 0;
            int n = utf8_decode(reinterpret_cast<const uint8_t*>(text.data()) + i,
                                text.size() - i, &cp);
            // A failed decode takes the same error path as a character without a code page 437
            // byte.
            int ch = n > 0 ? cp437_from_unicode(cp) : -1;
            if (ch < 0) return fail(err, "character outside code page 437", at);
            item.word = key_word_for_char(static_cast<uint8_t>(ch));
            i += static_cast<size_t>(n);
        }
        out->push_back(item);
    }
    return true;
}
