/*
 * Matches a whole host path against a glob by walking both strings with an index each. Ordinary
 * characters, "?" and sets use up one character of text apiece; a star tries each length it may
 * cover by calling the matcher again on the rest, so patterns with several stars can backtrack a
 * lot. No state is kept between calls.
 */
#include "programs/zav/path_glob.h"

namespace {

// Matches the set at glob[g] (just after '[') against c. Sets *after to
// the index after its ']'; -1 when the set is not closed (the '[' is then
// an ordinary character).
bool set_matches(const std::string& glob, size_t g, char c, size_t* after, bool* closed) {
    size_t i = g;
    bool negate = i < glob.size() && (glob[i] == '!' || glob[i] == '^');
    if (negate) ++i;
    bool hit = false;
    bool first = true;
    // A "]" right after the "[" or the negation is a member, not the end: "[]a]" holds "]" and
    // "a".
    while (i < glob.size() && (glob[i] != ']' || first)) {
        first = false;
        char lo = glob[i];
        if (lo == '\\' && i + 1 < glob.size()) lo = glob[++i];
        char hi = lo;
        // A "-" just before the closing "]" is no range: "[a-]" holds "a" and "-".
        if (i + 2 < glob.size() && glob[i + 1] == '-' && glob[i + 2] != ']') {
            hi = glob[i + 2];
            if (hi == '\\' && i + 3 < glob.size()) {
                hi = glob[i + 3];
                ++i;
            }
            i += 2;
        }
        if (c >= lo && c <= hi) hit = true;
        ++i;
    }
    *closed = i < glob.size();
    *after = i + 1;
    // Even a negated set refuses "/", so "[!a]" cannot cross into another directory.
    return (hit != negate) && c != '/';
}

bool match_from(const std::string& glob, size_t g, const std::string& text, size_t t) {
    while (g < glob.size()) {
        char p = glob[g];
        if (p == '*') {
            bool any = g + 1 < glob.size() && glob[g + 1] == '*';
            while (g < glob.size() && glob[g] == '*') ++g;
            if (any) {
                // "**/" also stands for no directory at all.
                if (g < glob.size() && glob[g] == '/' && match_from(glob, g + 1, text, t)) return true;
                // The end of the text is tried too, so a trailing "**" matches an empty rest.
                for (size_t k = t; k <= text.size(); ++k)
                    if (match_from(glob, g, text, k)) return true;
                return false;
            }
            for (size_t k = t;; ++k) {
                if (match_from(glob, g, text, k)) return true;
                if (k >= text.size() || text[k] == '/') return false;
            }
        }
        if (t >= text.size()) return false;
        char c = text[t];
        if (p == '?') {
            if (c == '/') return false;
            ++g;
        } else if (p == '[') {
            size_t after = 0;
            bool closed = false;
            bool hit = set_matches(glob, g + 1, c, &after, &closed);
            if (closed) {
                if (!hit) return false;
                g = after;
            } else {
                // An unclosed "[" stands for itself: "a[b" matches the text "a[b".
                if (c != '[') return false;
                ++g;
            }
        } else {
            if (p == '\\' && g + 1 < glob.size()) p = glob[++g];
            if (p != c) return false;
            ++g;
        }
        ++t;
    }
    return t == text.size();
}

}  // namespace

bool zav_glob_match(const std::string& glob, const std::string& text) { return match_from(glob, 0, text, 0); }

// An escaped character or an unclosed "[" counts too; a backslash alone does not.
bool zav_has_glob(const std::string& text) { return text.find_first_of("*?[") != std::string::npos; }
