// The preview of a replaced line.
#include "programs/zav/menu/replace_preview.h"

#include "search/source_rewrite.h"

// Makes the replacements one after another in a copy of the line, with a flag per character erased
// and inserted in step, so that text and flags keep the same length. preview_tabs_expanded builds
// a second such pair from the first.
ReplacePreview replace_preview(const std::string& line, const std::vector<uint16_t>& columns,
                               size_t identifier_length, const std::string& replacement) {
    ReplacePreview p;
    p.text = line;
    p.replaced.assign(line.size(), false);
    long shift = 0;
    long difference = static_cast<long>(replacement.size()) - static_cast<long>(identifier_length);
    for (size_t i = 0; i < columns.size() && i < REWRITE_COLUMNS && columns[i] != 0; ++i) {
        // Columns 3 and 8, three characters replaced by five: the first goes in at index 2, the
        // second at 8 + 2 - 1 = 9.
        long pos = static_cast<long>(columns[i]) + shift - 1;
        if (pos < 0) pos = 0;
        // A column past the end is held to the end, where the replacement is appended.
        size_t at = static_cast<size_t>(pos) < p.text.size() ? static_cast<size_t>(pos) : p.text.size();
        size_t gone = identifier_length < p.text.size() - at ? identifier_length : p.text.size() - at;
        p.text.erase(at, gone);
        p.replaced.erase(p.replaced.begin() + static_cast<long>(at), p.replaced.begin() + static_cast<long>(at + gone));
        p.text.insert(at, replacement);
        p.replaced.insert(p.replaced.begin() + static_cast<long>(at), replacement.size(), true);
        shift += difference;
    }
    return p;
}

ReplacePreview preview_tabs_expanded(const ReplacePreview& p, int tab_width) {
    ReplacePreview out;
    size_t width = tab_width > 0 ? static_cast<size_t>(tab_width) : 1;
    for (size_t i = 0; i < p.text.size(); ++i) {
        bool replaced = i < p.replaced.size() && p.replaced[i];
        // At width 8 with 10 characters out, a tab gives 8 - 2 = 6 blanks.
        size_t n = p.text[i] == '\t' ? width - out.text.size() % width : 1;
        out.text.append(n, p.text[i] == '\t' ? ' ' : p.text[i]);
        out.replaced.insert(out.replaced.end(), n, replaced);
    }
    return out;
}
