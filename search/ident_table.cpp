/*
 * Turns identifiers given by the user into table entries ready for matching. A list argument or
 * list file is cut into words, and each goes through the same path: validation, which also builds
 * the alternate form, then the split into head and member, capitals under the case option, and
 * storing with lengths and quick-rejection marks. The case option must therefore be set before the
 * first identifier is added. The qualifier count is shared by the whole table, so one qualified
 * identifier changes how later characters are classified.
 */
#include "search/ident_table.h"

#include <cstring>

#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "screen/text_util.h"
#include "search/line_reader.h"
#include "search/source_reader.h"

namespace {

int invalid(SearchStatus* status, const char* text) {
    return search_fail(status, SEARCH_INVALID_IDENTIFIER, 0, text);
}

// Sets the alternate form to the search form with `cut` characters at `pos`
// replaced by `with`. False when the result does not fit.
bool switch_qualifier(IdentEntry* e, int pos, int cut, const char* with) {
    // Works from the search form, not from an earlier alternate form, so a second call discards
    // the first switch. For a.b->c, the call at position 3 with cut 2 gives a.b.c.
    int len = static_cast<int>(strlen(e->search_form));
    int with_len = static_cast<int>(strlen(with));
    // Only "." to "->" can fail here, as it adds a character: an 80-character identifier would
    // become 81.
    if (len - cut + with_len > IDENT_MAX) return false;
    memcpy(e->alternate_form, e->search_form, static_cast<size_t>(pos));
    memcpy(e->alternate_form + pos, with, static_cast<size_t>(with_len));
    strcpy(e->alternate_form + pos + with_len, e->search_form + pos + cut);
    return true;
}

// Splits the alternate form at its first "." (else its first "->").
void split_qualified(IdentEntry* e) {
    const char* alt = e->alternate_form;
    // A "." wins even when a "->" stands before it: a->b.c->d has the alternate form a->b.c.d,
    // which splits into a->b and c.d.
    const char* q = strchr(alt, '.');
    int qlen = 1;
    if (!q) {
        q = strstr(alt, "->");
        qlen = 2;
    }
    if (!q) return;
    memcpy(e->qual_head, alt, static_cast<size_t>(q - alt));
    e->qual_head[q - alt] = 0;
    strcpy(e->qual_member, q + qlen);
}

void note_form(IdentTable* t, const char* form, int len) {
    if (len == 0) return;
    t->any_length[len] = 1;
    unsigned char c = static_cast<unsigned char>(form[0]);
    t->any_first[c] = 1;
    // The form is already in capitals here, but the words of the source may not be, so the small
    // letter is marked too (+32 in ASCII).
    if (t->case_option && c >= 'A' && c <= 'Z') t->any_first[c + 32] = 1;
}

void store(IdentTable* t, const IdentEntry& e) {
    // There is no bounds check here; the caller must have made sure that a slot is free.
    IdentEntry& slot = t->entries[t->count++];
    slot = e;
    slot.search_len = static_cast<uint8_t>(strlen(slot.search_form));
    slot.alternate_len = static_cast<uint8_t>(strlen(slot.alternate_form));
    slot.head_len = static_cast<uint8_t>(strlen(slot.qual_head));
    slot.member_len = static_cast<uint8_t>(strlen(slot.qual_member));
    note_form(t, slot.search_form, slot.search_len);
    note_form(t, slot.alternate_form, slot.alternate_len);
    note_form(t, slot.qual_head, slot.head_len);
    // Unique over all tables, so that a table filled anew at the same place
    // is never taken for the one watched before.
    static uint32_t last_version = 0;
    // Incremented before use, so the first entry stored gets 1 and 0 remains the mark of a table
    // without entries.
    t->forms_version = ++last_version;
}

}  // namespace

int validate_identifier(IdentTable* t, IdentEntry* e, SearchStatus* status) {
    const char* s = e->search_form;
    e->alternate_form[0] = 0;
    for (int i = 0; s[i]; ++i) {
        // Fetched anew for each character, because a qualifier met earlier in this same identifier
        // may have just switched the class.
        const uint8_t* word = ident_class(t->qualified_mode > 0);
        char c = s[i];
        if (c == '-') {
            // A "-" at the very end is refused too, since the next character is then the
            // terminating zero.
            if (i == 0 || s[i + 1] != '>') return invalid(status, s);
            t->qualified_mode++;
            if (!switch_qualifier(e, i, 2, ".")) return invalid(status, s);
        } else if (c == '>') {
            if (i < 2 || s[i - 1] != '-') return invalid(status, s);
            // The ">" gets its own turn in the loop, so one "->" raises the count by 2 and one "."
            // by 1. Callers test only for zero or above.
            t->qualified_mode++;
        } else if (c == '.') {
            if (i == 0 || !word[static_cast<unsigned char>(s[i + 1])]) return invalid(status, s);
            t->qualified_mode++;
            if (!switch_qualifier(e, i, 1, "->")) return invalid(status, s);
        } else if (!word[static_cast<unsigned char>(c)]) {
            return invalid(status, s);
        }
    }
    return SEARCH_OK;
}

int ident_add(IdentTable* t, const char* given, SearchStatus* status) {
    size_t len = strlen(given);
    // Must come before the copies below: with at most 80 characters, the text and its zero fit the
    // 81 bytes of the search form.
    if (len == 0 || len > IDENT_MAX) return invalid(status, given);
    IdentEntry e;
    memcpy(e.given_text, given, len + 1);
    memcpy(e.search_form, given, len + 1);
    int rc = validate_identifier(t, &e, status);
    if (rc) return rc;
    if (e.alternate_form[0]) split_qualified(&e);
    // The given text is left out, so it keeps the user's own spelling.
    if (t->case_option) {
        ascii_upper_in_place(e.search_form);
        ascii_upper_in_place(e.alternate_form);
        ascii_upper_in_place(e.qual_head);
        ascii_upper_in_place(e.qual_member);
    }
    // Tested after validation, so a malformed identifier is reported as invalid even when the
    // table is full.
    if (t->count >= SEARCH_MAX_ENTRIES)
        return search_fail(status, SEARCH_TOO_MANY_IDENTIFIERS, SEARCH_MAX_ENTRIES, "");
    store(t, e);
    return SEARCH_OK;
}

int ident_list_from_arg(IdentTable* t, const char* arg, SearchStatus* status) {
    const char* p = arg;
    while (*p == ' ') ++p;
    const char* end = p + strlen(p);
    while (end > p && end[-1] == ' ') --end;
    if (p == end) return invalid(status, "");
    while (p < end) {
        const char* q = p;
        while (q < end && *q != ' ') ++q;
        // Room for 81 characters and the zero, one character more than ident_add accepts.
        char word[IDENT_MAX + 2];
        size_t n = static_cast<size_t>(q - p);
        if (n > IDENT_MAX + 1) n = IDENT_MAX + 1;  // still refused as too long
        memcpy(word, p, n);
        word[n] = 0;
        int rc = ident_add(t, word, status);
        // Stops at the first refusal; the identifiers before it stay in the table.
        if (rc) return rc;
        p = q;
        while (p < end && *p == ' ') ++p;
    }
    return SEARCH_OK;
}

int ident_list_from_file(IdentTable* t, const char* name, SearchStatus* status) {
    // The lambda captures nothing; the table reaches it through the untyped pointer passed as the
    // fourth argument.
    return list_file_read(
        name, IDENT_LIST_LINE_SIZE,
        [](void* table, char* text, SearchStatus* s) {
            return ident_add(static_cast<IdentTable*>(table), text, s);
        },
        t, status);
}

bool ident_mixed(const IdentTable* t) {
    // Without a qualifier all entries are plain, which is no mixture.
    if (t->qualified_mode == 0) return false;
    for (int i = 0; i < t->count; ++i)
        if (t->entries[i].alternate_form[0] == 0) return true;
    return false;
}

void ident_begin_file(IdentTable* t) {
    for (int i = 0; i < t->count; ++i) t->entries[i].in_file = 0;
}
