/*
 * Counts, highlights and records where a word from the reader occurs on the current line, when the
 * table holds that word. ident_match_token screens the word by length and first character, then
 * passes each entry's forms to match_entry, which searches the whole line, so the first equal word
 * accounts for every whole-word occurrence of its form there. The table's line flags carry this
 * from one call to the next on the same line. ident_watch registers the forms with the reader.
 */
#include "search/ident_match.h"

#include "platform/ascii_case.h"

#include <cstring>
#include <string_view>

namespace {

void mark(SourceReader* r, int from, int to) {
    for (int i = from; i <= to && i < static_cast<int>(sizeof r->highlight); ++i)
        r->highlight[i] = ATTR_MATCHED;
}

// First occurrence of `what` in the search line at or after `from`, or -1.
int find_in_line(const SourceReader* r, std::string_view what, int from) {
    std::string_view line(reader_search_line(r), static_cast<size_t>(r->length));
    size_t at = line.find(what, static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The qualifier head and member written apart (step for alternate forms).
int match_head_and_member(const IdentEntry& e, SourceReader* r, const MatchContext& ctx) {
    int head = find_in_line(r, std::string_view(e.qual_head, e.head_len), 0);
    if (head < 0) return 0;
    char qualified[IDENT_FORM_SIZE + 2];
    qualified[0] = '.';
    memcpy(qualified + 1, e.qual_member, static_cast<size_t>(e.member_len) + 1);
    int qual_len = 1;
    // The member is looked for after '.' first, and after "->" only when the line has no '.' form.
    int member = find_in_line(r, std::string_view(qualified, static_cast<size_t>(e.member_len) + 1), 0);
    if (member < 0) {
        qualified[0] = '-';
        qualified[1] = '>';
        memcpy(qualified + 2, e.qual_member, static_cast<size_t>(e.member_len) + 1);
        qual_len = 2;
        member = find_in_line(r, std::string_view(qualified, static_cast<size_t>(e.member_len) + 2), 0);
    }
    if (member < 0) return 0;
    if (!whole_word_at(r, e.head_len, head, ctx.word_class) ||
        !whole_word_at(r, qual_len + e.member_len, member, ctx.word_class))
        return 0;
    // The mark runs unbroken from head to member: in "rec[i].len" the head is at 0 and ".len" at
    // 6, so 0 to 9 are marked.
    mark(r, head, member + qual_len + e.member_len - 1);
    return 1;
}

}  // namespace

void record_column(ColumnList* list, int column) {
    // A column already held is dropped, and so are new ones once the list is full.
    for (int i = 0; i < list->count; ++i)
        if (list->columns[i] == column) return;
    if (list->count >= OUTPUT_COLUMN_COUNT) return;
    list->columns[list->count++] = static_cast<uint16_t>(column);
}

void column_list_clear(ColumnList* list) { *list = ColumnList{}; }

int whole_word_at(const SourceReader* r, int length, int column, const uint8_t* word_class) {
    // The neighbours are read from r->line while callers find the column in the search line, so
    // both must agree position by position.
    const char* s = r->line;
    if (column > 0 && word_class[static_cast<unsigned char>(s[column - 1])]) return 0;
    int after = column + length;
    if (after <= r->length && word_class[static_cast<unsigned char>(s[after])]) return 0;
    return 1;
}

int match_entry(IdentTable* t, SourceReader* r, int index, int mode, const char* pattern,
                const char* token, const MatchContext& ctx) {
    IdentEntry& e = t->entries[index];
    int count = 0;
    if (strcmp(token, pattern) == 0) {
        // An earlier equal word on this line has already counted all its occurrences.
        if (r->line_number == t->last_cleared_line && e.line_counted) return 0;
        // Flags are cleared only at the first equal word of a new line; until then they belong to
        // last_cleared_line.
        if (r->line_number != t->last_cleared_line) {
            for (int i = 0; i < t->count; ++i) t->entries[i].line_counted = 0;
            t->last_cleared_line = r->line_number;
        }
        e.line_counted = 1;
        std::string_view what(pattern);
        // An empty pattern would be found everywhere and never advance the loop.
        int at = what.empty() ? -1 : find_in_line(r, what, 0);
        while (at >= 0) {
            if (whole_word_at(r, static_cast<int>(what.size()), at, ctx.word_class)) {
                ++count;
                if (ctx.columns) record_column(ctx.columns, at + 1);
                mark(r, at, at + static_cast<int>(what.size()) - 1);
            }
            at = find_in_line(r, what, at + static_cast<int>(what.size()));
        }
    }
    // Mode -1 marks the plain search form; only the alternate form goes on to the head and member.
    if (mode == -1) return count;
    if (e.head_len == 0 || strcmp(token, e.qual_head) != 0) return count;
    return count + match_head_and_member(e, r, ctx);
}

void ident_watch(const IdentTable* t, SourceReader* r) {
    reader_watch_clear(r);
    for (int i = 0; i < t->count; ++i) {
        const IdentEntry& e = t->entries[i];
        reader_watch(r, e.search_form);
        if (e.alternate_len) reader_watch(r, e.alternate_form);
        // The head is watched too, because match_entry starts the split match on that word.
        if (e.head_len) reader_watch(r, e.qual_head);
    }
    r->watch_owner = t;
    r->watch_version = t->forms_version;
}

int ident_match_token(IdentTable* t, SourceReader* r, char* token, int length,
                      bool include_mark, ColumnList* columns, int* counts) {
    if (counts)
        for (int i = 0; i < t->count; ++i) counts[i] = 0;
    // This precedes the screening below, so even a rejected word brings the watch up to date.
    if (r->watch_auto && (r->watch_owner != t || r->watch_version != t->forms_version))
        ident_watch(t, r);
    // The length bound must be tested before any_length is indexed.
    if (length <= 0 || length > IDENT_MAX || !t->any_length[length] ||
        !t->any_first[static_cast<unsigned char>(token[0])])
        return 0;
    if (t->case_option) ascii_upper_in_place(token, static_cast<size_t>(length));
    MatchContext ctx;
    ctx.word_class = ident_class(t->qualified_mode > 0 && !include_mark);
    ctx.columns = columns;
    int total = 0;
    for (int i = 0; i < t->count; ++i) {
        IdentEntry& e = t->entries[i];
        int n = match_entry(t, r, i, -1, e.search_form, token, ctx);
        if (e.alternate_form[0]) n += match_entry(t, r, i, i, e.alternate_form, token, ctx);
        if (counts) counts[i] = n;
        if (n == 0) continue;
        e.occurrences += static_cast<uint32_t>(n);
        // Further matches leave file_count alone while in_file stays set.
        if (!e.in_file) {
            e.in_file = 1;
            e.file_count++;
        }
        total += n;
    }
    return total;
}
