// The review of set 8.
#include "programs/zav/menu/replace_review.h"

#include <cctype>
#include <cstring>
#include <set>

#include "db/db.h"
#include "db/db_bytes.h"
#include "programs/zav/menu/menu_keys.h"
#include "programs/zav/menu/menu_screens.h"
#include "programs/zav/menu/replace_preview.h"
#include "programs/zav/menu/reports.h"
#include "programs/zav/menu/result_view.h"
#include "screen/dialog.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "shell/suite_records.h"

namespace {

// Lets the user go through the hit lines of set 8, leave single lines out and set the replacement,
// then tells the caller how the review ended. replace_review_run fills one Review and gives its
// ResultView the hooks for drawing, keys, printing and status, which find the Review again through
// hooks.owner. Exclusion flags go to the hit records and the two texts to the configuration record
// as they change, so they outlast the view. The hooks and the walks over the hits share the reader
// in view.lines, which holds one row at a time.
enum {
    TEXT_SIZE = CFG_REPLACEMENT_SIZE,  // the identifier's field and its replacement's
    ATTR_LEFT_OUT = 0x18,           // dark grey on blue: a line left as it is
    TAB_WIDTH = 8,                  // a source line's tabs as the review shows them
};

// text_field and put_text_field use the one TEXT_SIZE for both fields, so the build has to stop if
// the two widths ever differ.
static_assert(CFG_REPLACE_IDENTIFIER_SIZE == TEXT_SIZE);

// The view's hooks.owner points back at the Review that contains it, so the object must stay where
// it is while the view runs.
struct Review {
    ResultView view;
    std::string identifier;
    std::string replacement;
    bool apply = false;
};

Review* review_of(ResultView* v) { return static_cast<Review*>(v->hooks.owner); }

// An empty replacement shows as "?". A title that is too long is cut to VIEW_TITLE_WIDTH - 4
// characters and gets three dots, which makes exactly the VIEW_TITLE_WIDTH - 1 allowed.
std::string review_title(const Review& r) {
    std::string t = "Search and replace " + r.identifier + " -> " + (r.replacement.empty() ? "?" : r.replacement);
    return t.size() > VIEW_TITLE_WIDTH - 1 ? t.substr(0, VIEW_TITLE_WIDTH - 4) + "..." : t;
}

// A text that fills its field has no zero after it, so the length is bounded by the field and not
// by a terminator.
std::string text_field(const uint8_t* r, int offset) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, TEXT_SIZE));
}

// The whole field is cleared first, so no tail of a longer earlier text stays behind. A text over
// TEXT_SIZE is cut; one of exactly that size is stored without a zero, which text_field copes
// with.
void put_text_field(uint8_t* r, int offset, const std::string& s) {
    std::memset(r + offset, 0, TEXT_SIZE);
    std::memcpy(r + offset, s.data(), s.size() < TEXT_SIZE ? s.size() : size_t(TEXT_SIZE));
}

// The columns are 16-bit little-endian words. A zero ends the list early; a full list has no end
// mark and stops at OUTPUT_COLUMN_COUNT.
std::vector<uint16_t> columns_of(const uint8_t* r) {
    std::vector<uint16_t> cols;
    for (int i = 0; i < OUTPUT_COLUMN_COUNT; ++i) {
        uint16_t c = le16(r + kReplaceLayout.columns + 2 * i);
        if (!c) break;
        cols.push_back(c);
    }
    return cols;
}

// Judges the row read last into the reader, so output_read for the wanted row has to come first.
bool excluded(const OutputLines& o) { return le16(o.record + kReplaceLayout.excluded) != 0; }

// The two texts of the configuration record.
void read_texts(Review* r, std::string* stored_identifier) {
    // Without the set or its first record both texts stay as the caller passed them, which in
    // replace_review_run means empty.
    uint8_t* c = set_open(SET_CONFIG);
    if (c && rec_first(SET_CONFIG)) {
        *stored_identifier = text_field(c, CFG_REPLACE_IDENTIFIER);
        r->replacement = text_field(c, CFG_REPLACEMENT);
    }
    if (c) set_close(SET_CONFIG);
}

void store_texts(const Review* r) {
    uint8_t* c = set_open(SET_CONFIG);
    if (c && rec_first(SET_CONFIG)) {
        put_text_field(c, CFG_REPLACE_IDENTIFIER, r->identifier);
        put_text_field(c, CFG_REPLACEMENT, r->replacement);
        rec_update(SET_CONFIG);
    }
    if (c) set_close(SET_CONFIG);
}

// F2: the replacement form over the configuration record.
void edit_replacement(Review* r) {
    uint8_t* c = set_open(SET_CONFIG);
    if (!c) return;
    if (rec_first(SET_CONFIG)) {
        // The identifier goes into the buffer before the form opens, so that the update below
        // stores it together with its replacement.
        put_text_field(c, CFG_REPLACE_IDENTIFIER, r->identifier);
        int rc = form_edit(SCREEN_MENU_REPLACEMENT, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, nullptr,
                           CFG_REPLACEMENT_ID, 0);
        cursor_hide();
        // On a negative result nothing is updated and r->replacement keeps its value.
        if (rc >= 0) {
            // Blanks at the end are dropped next. A field of blanks thereby becomes empty, which
            // the review takes as no replacement set.
            r->replacement = text_field(c, CFG_REPLACEMENT);
            while (!r->replacement.empty() && r->replacement.back() == ' ') r->replacement.pop_back();
            // The trimmed text goes back into the record, so that the stored replacement and the
            // one in the Review agree.
            put_text_field(c, CFG_REPLACEMENT, r->replacement);
            rec_update(SET_CONFIG);
        }
    }
    set_close(SET_CONFIG);
}

// Expects the view to have read the row into v->lines already. Rows without a hit line number are
// left to the view's own drawing.
void draw_row(ResultView* v, uint32_t, int screen_row, bool bar) {
    Review* r = review_of(v);
    if (output_hit_line(v->lines) == 0) {
        result_view_draw_cells(v, screen_row, bar);
        return;
    }
    std::string text = output_text(v->lines);
    ReplacePreview p;
    if (excluded(v->lines) || r->identifier.empty()) {
        p.text = text;
        p.replaced.assign(text.size(), false);
    } else {
        // Until a replacement is set, the identifier at its columns is
        // what shows highlighted.
        const std::string& put = r->replacement.empty() ? r->identifier : r->replacement;
        p = replace_preview(text, columns_of(v->lines.record), r->identifier.size(), put);
    }
    // Tabs are expanded after the replacement, because the recorded columns are applied to the
    // unexpanded text. The scrolling below then counts positions as they stand on the screen.
    p = preview_tabs_expanded(p, TAB_WIDTH);
    for (int c = 0; c < 80; ++c) {
        // With hscroll 8, screen column 2 shows character 10 of the line; positions past its end
        // are drawn as blanks.
        size_t at = static_cast<size_t>(v->hscroll + c);
        uint8_t ch = at < p.text.size() ? static_cast<uint8_t>(p.text[at]) : ' ';
        // Being left out wins over the highlight, and the bar's colour is worked out last from
        // whichever attribute was chosen.
        uint8_t attr = excluded(v->lines)                          ? uint8_t(ATTR_LEFT_OUT)
                       : at < p.replaced.size() && p.replaced[at] ? uint8_t(ATTR_MATCHED)
                                                                  : uint8_t(ATTR_NORMAL);
        put_char_at(screen_row, c, ch ? ch : ' ', bar ? view_bar_attr(attr) : attr);
    }
}

// F10: the replace phase, once the user said yes to the files it will
// rewrite. The view then ends.
void ask_apply(Review* r) {
    // The replacement is checked before the walk over the hits, since without one there is nothing
    // to ask about.
    if (r->replacement.empty()) {
        error_beep();
        pending_info = "F2 sets the replacement first";
        return;
    }
    ResultView* v = &r->view;
    long lines = 0;
    std::set<std::string> files;
    for (uint32_t row = v->rows.first(v->rows.context); row; row = v->rows.step(v->rows.context, row, +1)) {
        // The same three tests decide what counts as a line to replace: it can be read, it has a
        // hit line number and it is not left out.
        if (!output_read(&v->lines, row) || output_hit_line(v->lines) == 0 || excluded(v->lines)) continue;
        ++lines;
        // The file name belongs to the row just read. The set counts each name once, so three
        // lines in a.c and one in b.c are asked about as 4 lines of 2 files.
        files.insert(result_view_file_name(v));
    }
    if (lines == 0) {
        error_beep();
        pending_info = "Every line is left out: nothing to replace";
        return;
    }
    std::string question = "Replace in " + std::to_string(lines) + (lines == 1 ? " line of " : " lines of ") +
                           std::to_string(files.size()) + (files.size() == 1 ? " file" : " files") +
                           " now (originals kept)";
    if (!ask_yes_no(question.c_str(), 0)) return;
    // Nothing is rewritten here: replace_review_run passes the flag on to its caller once the view
    // has ended.
    r->apply = true;
    v->leave = true;
}

// Returns true for a key the review has dealt with, even if only by a beep, and false for one that
// is not its own.
bool review_key(ResultView* v, int key) {
    Review* r = review_of(v);
    switch (key) {
    case ' ':
    case KEY_DEL:
    case KEY_INS:
        // The row under the bar is read again, because drawing or a walk may have left another row
        // in the reader.
        if (!output_read(&v->lines, v->pager.bar) || output_hit_line(v->lines) == 0) {
            error_beep();
            return true;
        }
        // The three keys do the same: each press turns the flag over, so a second press on the
        // line takes it back in.
        put_le16(v->lines.record + kReplaceLayout.excluded, excluded(v->lines) ? 0 : 1);
        rec_update(SET_REPLACE_HITS);
        // The bar moves on by one, so that repeated presses work down the list.
        pager_line(&v->pager, v->rows, +1);
        return true;
    case KEY_F2:
        // The title shows the replacement and has to be built anew after the form.
        edit_replacement(r);
        v->title = review_title(*r);
        return true;
    case KEY_F10: ask_apply(r); return true;
    default: return false;
    }
}

std::string review_status(ResultView* v) {
    Review* r = review_of(v);
    // The order of the tests sets what is told first: a line left out says so even while no
    // replacement is set.
    if (!output_read(&v->lines, v->pager.bar) || output_hit_line(v->lines) == 0) return "";
    if (excluded(v->lines)) return "left as it is";
    if (r->replacement.empty()) return "F2 sets the replacement";
    return "";
}

void print(ResultView*) { replace_report_print(); }

// Words made up of letters, digits and the listed signs stay bare. Others are put in single
// quotes, an empty word too, so that it still counts as an operand.
std::string shell_word(const std::string& w) {
    bool plain = !w.empty();
    for (char c : w)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_./:-+,=@%", c))) plain = false;
    if (plain) return w;
    std::string out = "'";
    // A single quote cannot stand inside single quotes, so the quoted part is closed, an escaped
    // quote added and a new part opened: it's becomes 'it'\''s'.
    for (char c : w) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What the review holds, and the command that applies it.
std::vector<std::string> summary(Review* r) {
    long hits = 0;
    std::vector<std::string> left_out;
    ResultView* v = &r->view;
    for (uint32_t row = v->rows.first(v->rows.context); row; row = v->rows.step(v->rows.context, row, +1)) {
        if (!output_read(&v->lines, row) || output_hit_line(v->lines) == 0) continue;
        ++hits;
        // The entries have the FILE:LINE form that replace_command_text puts at the end of the
        // command.
        if (excluded(v->lines))
            left_out.push_back(result_view_file_name(v) + ":" + std::to_string(output_hit_line(v->lines)));
    }
    std::vector<std::string> lines;
    lines.push_back("The review of the last replace-search is kept in the database:");
    lines.push_back("  " + std::to_string(hits) + " hit lines, " + std::to_string(left_out.size()) +
                    " of them left as they are");
    // Without a replacement there is no command to show, so the summary ends here.
    if (r->replacement.empty()) {
        lines.push_back("  no replacement is set yet (F2 in the review sets it)");
        return lines;
    }
    lines.push_back("  " + r->identifier + " is to become " + r->replacement);
    lines.push_back("");
    lines.push_back("F10 in the review applies it; on the command line, in the directory where");
    lines.push_back("replace-search ran:");
    lines.push_back("  " + replace_command_text(r->identifier, r->replacement, left_out));
    return lines;
}

}  // namespace

bool replace_is_identifier(const std::string& text, bool qualified) {
    auto word = [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        // The limit of 128 keeps out bytes that isalnum may accept as letters in some locales.
        return u < 128 && (std::isalnum(u) || c == '_');
    };
    size_t at = 0;
    for (;;) {
        // Tested at the start of each part, this turns down an empty text, a part that begins with
        // a digit and a joiner with nothing after it, as in "a.".
        if (at >= text.size() || std::isdigit(static_cast<unsigned char>(text[at])) || !word(text[at])) return false;
        while (at < text.size() && word(text[at])) ++at;
        if (at == text.size()) return true;
        if (!qualified) return false;
        // For "p->x.y" the position goes 1, 3, 4, 5 and 6, the end of the text; when not
        // qualified, the scan gives up at 1.
        if (text[at] == '.') at += 1;
        else if (text.compare(at, 2, "->") == 0) at += 2;
        else return false;
    }
}

std::string replace_command_text(const std::string& identifier, const std::string& replacement,
                                 const std::vector<std::string>& left_out) {
    // The searched identifier decides what the replacement may be: after a search for a.b the
    // replacement c.d needs no -a, after one for a it does.
    bool qualified = identifier.find('.') != std::string::npos || identifier.find("->") != std::string::npos;
    std::string cmd = "zav replace ";
    if (!replace_is_identifier(replacement, qualified)) cmd += "-a ";
    cmd += shell_word(identifier) + " " + shell_word(replacement);
    for (const std::string& l : left_out) cmd += " " + shell_word(l);
    return cmd;
}

ReviewEnd replace_review_run() {
    Review r;
    ResultView* v = &r.view;
    if (!output_open(&v->lines, SET_REPLACE_HITS, 0)) return {};
    v->rows = output_rows(&v->lines);
    // An empty set returns before the close at the end is reached, so the reader is closed here.
    if (!v->rows.first(v->rows.context)) {
        output_close(&v->lines);
        pending_info = "No search & replace analysis available";
        return {};
    }
    r.identifier = replace_searched_identifier(&v->lines);
    std::string stored;
    read_texts(&r, &stored);
    // A replacement typed for another identifier is not this one's.
    if (stored != r.identifier) r.replacement.clear();
    // Storing at once pairs this identifier with its own replacement. If the record held foo and
    // bar and the search was for baz, it now holds baz and an empty replacement.
    store_texts(&r);
    v->title = review_title(r);
    v->screen = SCREEN_MENU_REVIEW;
    v->help = HELP_REVIEW;
    v->hooks.owner = &r;
    v->hooks.draw_row = draw_row;
    v->hooks.key = review_key;
    v->hooks.print = print;
    v->hooks.status = review_status;
    if (r.replacement.empty()) pending_info = "F2 sets the replacement; Space leaves a line as it is";
    result_view_run(v);
    ReviewEnd end;
    // The summary walks the hits through the same reader, so it has to come before output_close.
    end.lines = summary(&r);
    end.apply = r.apply;
    // An empty replacement is no identifier either, so any_text is true for it as well.
    end.any_text = !replace_is_identifier(r.replacement, r.identifier.find('.') != std::string::npos ||
                                                             r.identifier.find("->") != std::string::npos);
    output_close(&v->lines);
    return end;
}
