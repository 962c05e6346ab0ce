/*
 * Keeps the table of search texts and counts their occurrences on the line a source reader holds.
 * Texts from an argument or a list file both go through text_add, which decides once whether an
 * entry needs wildcard matching. For each line, text_match_line sends every entry to the plain or
 * the wildcard counter, and both mark the reader's highlight map. The table's case option must be
 * set before texts are added, because they are capitalised then, and it must agree with the
 * reader's, which picks the line compared. text_begin_file has to run before each file, or file
 * counts stop rising.
 */
#include "search/text_match.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "screen/text_util.h"
#include "search/line_reader.h"

namespace {

enum { MATCH_LIST_MAX = 10 };  // matches collected for one text on one line

// Both ends are included, and columns beyond the highlight map are dropped.
void mark(SourceReader* r, int from, int to) {
    for (int i = from; i <= to && i < static_cast<int>(sizeof r->highlight); ++i)
        r->highlight[i] = ATTR_MATCHED;
}

bool is_wild(char c) { return c == '*' || c == '?'; }

}  // namespace

int text_add(TextTable* t, const char* given, int length, SearchStatus* status) {
    if (length <= 0) return SEARCH_OK;
    // A longer text would be cut and then found where only its beginning is.
    if (length > TEXT_MAX) {
        std::string shown(given, static_cast<size_t>(length));
        return search_fail(status, SEARCH_TEXT_TOO_LONG, TEXT_MAX, shown.c_str());
    }
    if (t->count >= SEARCH_MAX_ENTRIES)
        return search_fail(status, SEARCH_TOO_MANY_TEXTS, SEARCH_MAX_ENTRIES, "");
    TextEntry& e = t->entries[t->count++];
    // Clearing the entry also supplies the terminating zeros, since the copies below bring none.
    e = TextEntry{};
    memcpy(e.given_text, given, static_cast<size_t>(length));
    memcpy(e.search_text, given, static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        char& c = e.search_text[i];
        if (t->case_option) c = ascii_upper(c);
        if (is_wild(c)) e.wildcard = true;
    }
    return SEARCH_OK;
}

int text_list_from_arg(TextTable* t, const char* arg, SearchStatus* status) {
    const char* p = arg;
    while (*p == ' ') ++p;
    const char* end = p + strlen(p);
    while (end > p && end[-1] == ' ') --end;
    while (p < end) {
        char text[TEXT_SIZE + 1];   // one more than a text holds: a longer one is refused
        int n = 0;
        bool quoted = false;
        // A quote that is never closed runs to the end of the argument, and a pair with nothing
        // between gives an empty text, which text_add skips.
        for (; p < end && (quoted || *p != ' '); ++p) {
            if (*p == TEXT_QUOTE) {
                quoted = !quoted;
                continue;
            }
            // Keeping 81 characters is enough for text_add to see that the text is too long; the
            // rest is dropped, so the message shows only those 81.
            if (n <= TEXT_MAX) text[n++] = *p;
        }
        text[n] = 0;
        int rc = text_add(t, text, n, status);
        if (rc) return rc;
        while (p < end && *p == ' ') ++p;
    }
    return SEARCH_OK;
}

int text_list_from_file(TextTable* t, const char* name, SearchStatus* status) {
    return list_file_read(
        name, TEXT_LIST_LINE_SIZE,
        [](void* table, char* text, SearchStatus* s) {
            return text_add(static_cast<TextTable*>(table), text, static_cast<int>(strlen(text)), s);
        },
        t, status);
}

int count_plain(SourceReader* r, const char* text) {
    std::string_view line(reader_search_line(r), static_cast<size_t>(r->length));
    std::string_view what(text);
    // An empty text would be found at the same place forever, as the search moves on by the text's
    // length.
    if (what.empty()) return 0;
    int count = 0;
    for (size_t at = line.find(what); at != std::string_view::npos;
         at = line.find(what, at + what.size())) {
        ++count;
        mark(r, static_cast<int>(at), static_cast<int>(at + what.size()) - 1);
    }
    return count;
}

// The match is tied to `end` on the right but not to column 0 on the left: it succeeds as soon as
// the pattern is used up, wherever the subject then stands.
bool glob_match(const char* pattern, int length, const char* subject, int end, int* first,
                int* last) {
    int last_ordinary = -1;  // pattern index of the last ordinary character
    for (int i = length - 1; i >= 0; --i)
        if (!is_wild(pattern[i])) {
            last_ordinary = i;
            break;
        }
    int pi = length - 1, si = end;
    int back_pi = -1, back_si = -1;  // the latest "*": where to scan again
    int last_col = end;
    for (;;) {
        if (pi < 0) break;
        char c = pattern[pi];
        if (c == '*') {
            // The "*" with the "*" and "?" directly left of it; each "?"
            // takes one subject character.
            int singles = 0;
            for (; pi >= 0 && is_wild(pattern[pi]); --pi)
                if (pattern[pi] == '?') ++singles;
            si -= singles;
            // An index of -1 is still allowed: the subject is then exactly used up.
            if (si < -1) return false;
            if (pi < 0) break;
            back_pi = pi;
            back_si = si;
        } else if (si >= 0 && (c == '?' || subject[si] == c)) {
            // Set again on each retry, so that it belongs to the attempt that succeeds.
            if (pi == last_ordinary) last_col = si;
            --pi;
            --si;
            continue;
        } else {
            // A mismatch: only the latest "*" needs to give more. Letting an
            // earlier one give more would leave the latest less subject.
            if (back_pi < 0) return false;
            pi = back_pi;
            si = back_si;
        }
        // Nearest occurrence, leftwards, of the ordinary character that
        // stands left of the "*".
        while (si >= 0 && subject[si] != pattern[pi]) --si;
        if (si < 0) return false;
        // A retry starts left of the character just tried. For "*a?c*" on "xabcxc", the 'c' at 5
        // fails because column 3 is no 'a'; the retry takes the 'c' at 3, then 'b' and the 'a' at
        // 1, giving first 1 and last 3.
        back_si = si - 1;
        if (pi == last_ordinary) last_col = si;
        --pi;
        --si;
    }
    *first = si + 1;
    *last = last_col;
    return true;
}

int count_wildcard(SourceReader* r, const char* text) {
    const char* subject = reader_search_line(r);
    int chars = r->end_pos;  // the line end is not part of the subject
    int singles = 0;
    bool ordinary = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '?') ++singles;
        else if (*p != '*') ordinary = true;
    }
    if (!ordinary) {
        // The test for an empty line is needed for a text of "*" alone, which has no "?" to demand
        // a character.
        if (chars == 0 || chars < singles) return 0;
        mark(r, 0, chars - 1);
        return 1;
    }
    // Room for 80 characters, the two added "*" and the zero. The "*" on the right lets a match
    // end anywhere up to `end`.
    char pattern[TEXT_SIZE + 2];
    int length = snprintf(pattern, sizeof pattern, "*%s*", text);
    if (length >= static_cast<int>(sizeof pattern)) length = static_cast<int>(sizeof pattern) - 1;

    int firsts[MATCH_LIST_MAX], lasts[MATCH_LIST_MAX];
    int found = 0;
    int end = chars - 1;
    int first = 0, last = 0;
    while (found < MATCH_LIST_MAX && end >= 0 &&
           glob_match(pattern, length, subject, end, &first, &last)) {
        firsts[found] = first;
        lasts[found] = last;
        ++found;
        // Only the last ordinary character is given up, so matches may overlap: "a*a" on "aaa" is
        // found at columns 1 to 2 and again at 0 to 1.
        end = last - 1;
    }
    if (found == 0) return 0;
    // For "a*b" on "a b ab" the matches span columns 4 to 5 and 0 to 2; only the shorter one
    // counts and is marked.
    int shortest = lasts[0] - firsts[0];
    for (int i = 1; i < found; ++i)
        if (lasts[i] - firsts[i] < shortest) shortest = lasts[i] - firsts[i];
    int count = 0;
    for (int i = 0; i < found; ++i) {
        if (lasts[i] - firsts[i] != shortest) continue;
        ++count;
        mark(r, firsts[i], lasts[i]);
    }
    return count;
}

int text_match_line(TextTable* t, SourceReader* r) {
    int total = 0;
    for (int i = 0; i < t->count; ++i) {
        TextEntry& e = t->entries[i];
        int n = e.wildcard ? count_wildcard(r, e.search_text) : count_plain(r, e.search_text);
        if (n == 0) continue;
        e.occurrences += static_cast<uint32_t>(n);
        // The flag lets later hits in the same file add occurrences without adding the file again.
        if (!e.in_file) {
            e.in_file = 1;
            e.file_count++;
        }
        total += n;
    }
    return total;
}

void text_begin_file(TextTable* t) {
    for (int i = 0; i < t->count; ++i) t->entries[i].in_file = 0;
}
