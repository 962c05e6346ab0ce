// A hit line of set 8 as the replace phase will write it: at each column
// of the record's list, in list order, the identifier's length of text
// taken out and the replacement put in, each column moved by what the
// replacements before it on the line added (the phase's own rule,
// search/source_rewrite.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ReplacePreview {
    std::string text;            // the line after the replace
    std::vector<bool> replaced;  // per character of text: put in by the replace
};

// `columns`: the list as stored (1-based, 0 ends it, ten at most).
ReplacePreview replace_preview(const std::string& line, const std::vector<uint16_t>& columns,
                               size_t identifier_length, const std::string& replacement);

// The preview as the review shows it: each tab as the blanks up to the next
// column that is a multiple of `tab_width` (a blank put in by the replace
// stays marked so).
ReplacePreview preview_tabs_expanded(const ReplacePreview& p, int tab_width);
