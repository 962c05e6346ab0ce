/*
 * Counts again, from a stored hit record, how often each list entry occurs on that line. The list
 * is loaded once into a text table or an identifier table; after that each record's line is
 * rebuilt, put into a reader as already prepared, and matched against the table. Texts go through
 * the text matcher and its running counters, while identifiers are searched for here and checked
 * against the record's marked cells. The per-line call overwrites the reader, so one object serves
 * one line at a time.
 */
#include "programs/zav/hit_recount.h"

#include <cstring>
#include <string_view>

#include "platform/ascii_case.h"
#include "search/ident_match.h"
#include "search/ident_table.h"
#include "search/source_reader.h"
#include "search/text_match.h"

// `texts` decides which of the two tables is filled; the other stays empty. The reader holds the
// option flags for the whole run and the line of the latest record.
struct HitRecount {
    bool texts = false;
    IdentTable idents;
    TextTable text_table;
    SourceReader reader;
};

namespace {

// The line of a hit: its text field, continued from the cells when the
// text filled the field (the line goes on there for its last characters).
std::string line_of(const uint8_t* r, const OutputLayout& L) {
    const char* text = reinterpret_cast<const char*>(r + L.text);
    std::string s(text, strnlen(text, OUTPUT_TEXT_SIZE));
    // A text shorter than the field is complete. A full field may have been cut, so columns from
    // OUTPUT_TEXT_SIZE on are read from the cells, where each column takes two bytes, the
    // character first and its attribute second.
    if (s.size() == OUTPUT_TEXT_SIZE)
        for (int i = OUTPUT_TEXT_SIZE; i < OUTPUT_BLANK_CELLS; ++i) {
            uint8_t ch = r[L.cells + 2 * i];
            if (ch == 0 || ch == '\n') break;
            s += static_cast<char>(ch);
        }
    return s;
}

// The attribute is the odd byte of the cell: column 3 is read at L.cells + 7. A column outside the
// stored cells counts as unmarked, which also keeps the read inside them.
bool marked(const uint8_t* r, const OutputLayout& L, int column) {
    return column >= 0 && column < OUTPUT_BLANK_CELLS && r[L.cells + 2 * column + 1] == ATTR_MATCHED;
}

// Marked whole-word occurrences of `form` on the reader's line.
uint32_t marked_occurrences(const SourceReader& s, const uint8_t* r, const OutputLayout& L, const char* form,
                            const uint8_t* word_class, std::vector<bool>* counted) {
    std::string_view line(reader_search_line(&s), static_cast<size_t>(s.length));
    size_t n = std::strlen(form);
    uint32_t count = 0;
    // An empty form would be found at every position and the step of n would never move on, so the
    // loop below would not end.
    if (n == 0) return 0;
    // The search goes on behind the whole form, even after a rejected find, so occurrences do not
    // overlap: "aa" in "aaaa" is found at 0 and 2, not at 1.
    for (size_t at = line.find(form); at != std::string_view::npos; at = line.find(form, at + n)) {
        int column = static_cast<int>(at);
        if (!whole_word_at(&s, static_cast<int>(n), column, word_class) || !marked(r, L, column)) continue;
        ++count;
        for (size_t i = at; i < at + n && i < counted->size(); ++i) (*counted)[i] = true;
    }
    return count;
}

}  // namespace

HitRecount* zav_recount_new(bool texts, const std::string& list_arg, const std::string& options) {
    HitRecount* h = new HitRecount;
    h->texts = texts;
    bool case_option = options.find('C') != std::string::npos;
    h->reader.case_option = case_option;
    // C turns case sensitivity on, whereas T and W turn trimming and normalising off, hence the
    // opposite tests.
    h->reader.trim = options.find('T') == std::string::npos;
    h->reader.normalise = options.find('W') == std::string::npos;
    SearchStatus status;
    bool file = !list_arg.empty() && list_arg[0] == '@';
    int rc = 0;
    if (texts) {
        h->text_table.case_option = case_option;
        rc = file ? text_list_from_file(&h->text_table, list_arg.c_str() + 1, &status)
                  : text_list_from_arg(&h->text_table, list_arg.c_str(), &status);
    } else {
        h->idents.case_option = case_option;
        rc = file ? ident_list_from_file(&h->idents, list_arg.c_str() + 1, &status)
                  : ident_list_from_arg(&h->idents, list_arg.c_str(), &status);
        // Known only after the list has been read, since reading it is what settles the table's
        // mode.
        h->reader.qualified = h->idents.qualified_mode > 0;
    }
    if (rc != SEARCH_OK) {
        delete h;
        return nullptr;
    }
    return h;
}

void zav_recount_free(HitRecount* h) { delete h; }

std::vector<std::string> zav_recount_given(const HitRecount* h) {
    std::vector<std::string> out;
    if (h->texts)
        for (int i = 0; i < h->text_table.count; ++i) out.push_back(h->text_table.entries[i].given_text);
    else
        for (int i = 0; i < h->idents.count; ++i) out.push_back(h->idents.entries[i].given_text);
    return out;
}

uint32_t zav_recount_line(HitRecount* h, const uint8_t* record, const OutputLayout& L, std::vector<uint32_t>* counts) {
    SourceReader& s = h->reader;
    std::string text = line_of(record, L);
    // At most one byte less than the buffer is copied over the zeroed line, so the strlen below
    // finds an end even for a text that is too long.
    std::memset(s.line, 0, sizeof s.line);
    std::memcpy(s.line, text.data(), std::min(text.size(), sizeof s.line - 1));
    highlight_clear(&s);
    // The line as srcfind matched it: prepared already (preparing it again
    // would trim the blank that normalisation left of a leading tab).
    s.length = static_cast<int>(std::strlen(s.line));
    s.end_pos = s.length;
    s.cursor = 0;
    // The upper-case copy is made here because the reader's own preparation is skipped; clearing
    // it first removes the tail of a longer line before it.
    std::memset(s.upper, 0, sizeof s.upper);
    for (int i = 0; i < s.length; ++i) s.upper[i] = ascii_upper(s.line[i]);
    uint32_t total = 0;
    if (h->texts) {
        TextTable& t = h->text_table;
        // The table's occurrence counters run on from line to line, so this line's share is the
        // difference: 5 before and 7 after adds 2 to the entry.
        std::vector<uint32_t> before(static_cast<size_t>(t.count));
        for (int i = 0; i < t.count; ++i) before[static_cast<size_t>(i)] = t.entries[i].occurrences;
        text_match_line(&t, &s);
        for (int i = 0; i < t.count; ++i) {
            uint32_t n = t.entries[i].occurrences - before[static_cast<size_t>(i)];
            (*counts)[static_cast<size_t>(i)] += n;
            total += n;
        }
        return total;
    }
    IdentTable& t = h->idents;
    const uint8_t* word_class = ident_class(t.qualified_mode > 0);
    for (int i = 0; i < t.count; ++i) {
        const IdentEntry& e = t.entries[i];
        // Fresh for each entry, so two entries may both count the same stretch of the line; it is
        // shared by the forms of one entry.
        std::vector<bool> counted(static_cast<size_t>(s.length), false);
        uint32_t n = marked_occurrences(s, record, L, e.search_form, word_class, &counted);
        if (e.alternate_len) n += marked_occurrences(s, record, L, e.alternate_form, word_class, &counted);
        // A head and member written apart count once where the head is
        // marked outside the occurrences counted above.
        if (e.head_len) {
            // The head is looked for with a copy. Writing its columns into `counted` itself would
            // make each head look counted already, and the loop below would add nothing.
            std::vector<bool> seen = counted;
            if (marked_occurrences(s, record, L, e.qual_head, word_class, &seen) > 0) {
                std::string_view line(reader_search_line(&s), static_cast<size_t>(s.length));
                for (size_t at = line.find(e.qual_head); at != std::string_view::npos;
                     at = line.find(e.qual_head, at + 1))
                    if (marked(record, L, static_cast<int>(at)) && at < counted.size() && !counted[at]) {
                        ++n;
                        break;
                    }
            }
        }
        (*counts)[static_cast<size_t>(i)] += n;
        total += n;
    }
    return total;
}
