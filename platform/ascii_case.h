// ASCII letter case, as DOS folds names and the searches fold text: only
// 'a'..'z' and 'A'..'Z' change; every other byte, the code page's own
// letters included, stays as it is, whatever the host's locale says.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The same for a byte or a key code held in an int: anything but a letter
// comes back as it is.
constexpr int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// A copy of `text` in capitals, or in small letters.
inline std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}
inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// Capitals in place: the first `length` bytes of `text`, or up to its
// terminating zero.
inline void ascii_upper_in_place(char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) text[i] = ascii_upper(text[i]);
}
inline void ascii_upper_in_place(char* text) {
    for (; *text; ++text) *text = ascii_upper(*text);
}
