// Reading screen sources: a line-based format of directives, a picture of
// the window as drawn, and the menu items and data fields (README.md).
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/cp437.h"
#include "screen/screen_record.h"
#include "screen/value_types.h"
#include "tools/scnc/source.h"

namespace {

// One word or quoted text of a line. quoted is kept because Args::text insists on quotes, while
// Args::word takes either kind.
struct Token {
    std::string text;
    bool quoted = false;
};

// Position and result for one source file. line is advanced by parse_screens before each line is
// handled, so messages count from 1. Once ok is false it stays so, and the whole file counts as
// failed even though reading continues.
struct Reader {
    const std::string& file;
    int line = 0;
    bool ok = true;

    void error(const std::string& message) {
        std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
        ok = false;
    }
};

// UTF-8 to code page 437; false when a character has no code page 437 form.
bool to_cp437(const std::string& in, std::string* out) {
    // The result has one byte per character, so later code can treat string positions and lengths
    // as screen columns.
    out->clear();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char32_t cp = 0;
        int n = utf8_decode(p, left, &cp);
        // n is the number of bytes the character took; zero or less means the input is not valid
        // UTF-8.
        if (n <= 0) return false;
        int b = cp < 0x80 ? static_cast<int>(cp) : cp437_from_unicode(cp);
        if (b < 0) return false;
        out->push_back(static_cast<char>(b));
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Splits a line into words and "quoted texts" (\" and \\ inside quotes);
// '#' outside quotes starts a comment.
bool tokenize(const std::string& line, std::vector<Token>* out, std::string* problem) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        // Tested only where a word would begin, so a '#' inside an unquoted word such as a#b
        // belongs to the word.
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            for (;;) {
                if (i >= line.size()) { *problem = "unterminated text"; return false; }
                char d = line[i++];
                if (d == '"') break;
                // After a backslash the next character is taken as it is, whatever it is. This is
                // how a quote gets into a text without ending it.
                if (d == '\\' && i < line.size()) d = line[i++];
                t.text.push_back(d);
            }
            std::string converted;
            // Converted only after the closing quote, because the loop collects single bytes and a
            // character may consist of several. Unquoted words are not converted.
            if (!to_cp437(t.text, &converted)) {
                *problem = "text has a character outside code page 437";
                return false;
            }
            t.text = converted;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                t.text.push_back(line[i++]);
        }
        // An empty quoted text still yields a token, so it counts as a value.
        out->push_back(t);
    }
    return true;
}

// Accepts lo to hi inclusive and leaves *value alone on failure. Base 0 lets the prefix choose the
// notation: 0x10 is 16 and 010 is 8. The whole string must be used up, so "12ab" fails.
bool parse_number(const std::string& s, long lo, long hi, long* value) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);
    if (*end != '\0' || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// Reads words of a directive in order, with messages naming the directive.
struct Args {
    // Both are references: the Args must not outlive the reader or the token list.
    Reader& r;
    const std::vector<Token>& t;
    // Starts at 1 because token 0 is the directive's own name, which the messages quote.
    size_t i = 1;

    bool more() const { return i < t.size(); }
    // Looks without consuming; call it only after more() has returned true.
    const std::string& peek() const { return t[i].text; }
    std::string word() {
        // Reports and returns an empty string instead of stopping, so callers need no test after
        // each word.
        if (!more()) { r.error("'" + t[0].text + "' needs more values"); return ""; }
        return t[i++].text;
    }
    std::string text() {
        if (!more() || !t[i].quoted) { r.error("'" + t[0].text + "' needs a quoted text"); return ""; }
        return t[i++].text;
    }
    long number(long lo, long hi) {
        std::string s = word();
        long v = 0;
        // When values run out, word() has already reported it and returned an empty string, so no
        // second message is printed. After any error the result is 0.
        if (!s.empty() && !parse_number(s, lo, hi, &v))
            r.error("'" + s + "' is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }
    // For directives with a fixed number of values; without this call surplus words would pass
    // unnoticed.
    void end() {
        if (more()) r.error("unexpected '" + t[i].text + "' after '" + t[0].text + "'");
    }
};

const std::map<std::string, uint8_t> k_screen_flags = {
    {"explode", SCREEN_EXPLODE},           {"save-under", SCREEN_SAVE_UNDER},
    {"own-colours", SCREEN_OWN_COLOURS},   {"centre-messages", SCREEN_CENTRE_MESSAGES},
    {"shadow", SCREEN_SHADOW},             {"alternate-colours", SCREEN_ALTERNATE}};

const std::map<std::string, int> k_types = {
    {"uint8", VT_UINT8},   {"uint16", VT_UINT16}, {"int16", VT_INT16},   {"int32", VT_INT32},
    {"double", VT_DOUBLE}, {"text", VT_TEXT},     {"picture", VT_PICTURE}, {"yes-no", VT_BIT},
    {"date", VT_DATE},     {"time", VT_TIME},     {"scrambled", VT_SCRAMBLED},
    {"menu", VT_MENU},     {"lookup", VT_LOOKUP}};

// Flag words of the type argument, by type.
int type_flag(int type, const std::string& w) {
    // Relies on the numeric types having the lowest values, up to VT_DOUBLE. A result of 0 means
    // that w is no flag of this type, and parse_field then tries it as another option. The same
    // word can differ by type: "pad" gives TEXT_PAD_BLANKS for text but 08h for a picture.
    if (type <= VT_DOUBLE) {
        static const std::map<std::string, int> m = {
            {"zero-fill", NUM_ZERO_FILL},     {"trailing-minus", NUM_TRAILING_MINUS},
            {"parentheses", NUM_PARENTHESES}, {"thousands", NUM_THOUSANDS},
            {"currency", NUM_CURRENCY},       {"blank-zero", NUM_BLANK_ZERO},
            {"left", NUM_LEFT},               {"always-sign", NUM_ALWAYS_SIGN}};
        auto it = m.find(w);
        return it == m.end() ? 0 : it->second;
    }
    switch (type) {
    case VT_TEXT: case VT_LOOKUP:
        if (w == "pad") return TEXT_PAD_BLANKS;
        if (w == "drop-leading") return TEXT_DROP_LEADING;
        if (w == "any-char") return 0x100;
        return 0;
    case VT_PICTURE: return w == "pad" ? 0x08 : 0;
    case VT_BIT:
        if (w == "clear-blank") return BIT_CLEAR_BLANK;
        if (w == "set-star") return BIT_SET_STAR;
        return 0;
    case VT_DATE: return w == "four-digit-year" ? DATE_FOUR_DIGIT_YEAR : 0;
    case VT_TIME:
        if (w == "seconds") return TIME_SECONDS;
        if (w == "24-hour") return TIME_24_HOUR;
        return 0;
    case VT_SCRAMBLED: return w == "show" ? SCRAMBLE_SHOW : 0;
    default: return 0;
    }
}

// Character options of the second editing parameter.
const std::map<std::string, uint8_t> k_char_options = {
    {"letters", 0x80}, {"upper", 0x40}, {"capitalise", 0x20}, {"lower", 0x10},
    {"blanks", 0x04},  {"digits", 0x02}, {"listed", 0x01},
    {"sign", 0x40},    {"sign-trailing", 0x10}, {"sign-parentheses", 0x20}};

// Reads an 'input' or 'display' line: the name, then options. 'type' must come before the words
// that depend on it, such as 'decimals', 'bit' or the type's flags, because those are recognised
// only once type is set.
void parse_field(Reader& r, const std::vector<Token>& t, ScreenSource* s) {
    FieldSource f;
    f.line = r.line;
    f.flags = t[0].text == "input" ? FIELD_INPUT : FIELD_DISPLAY;
    Args a{r, t};
    f.name = a.word();
    // arg collects the type's argument bit by bit: 'arg', 'decimals' and the flag words are ORed
    // together, and make_type_word joins the sum with the type at the end.
    int type = -1, arg = 0;
    bool has_id = false;
    // 'required' and 'min' share param1: 'required' sets bit 80h and 'min' replaces only the low
    // six bits, so "required min 5" and "min 5 required" both give 85h.
    while (a.more() && r.ok) {
        std::string w = a.word();
        // 'area 5' gives the id 6305h, which is the same as 'field 99.5'.
        if (w == "area") { f.field_id = static_cast<uint16_t>(0x6300 | a.number(0, 15)); has_id = true; }
        else if (w == "field") {
            std::string sf = a.word();
            size_t dot = sf.find('.');
            long set = 0, num = 0;
            if (dot == std::string::npos || !parse_number(sf.substr(0, dot), 0, 255, &set) ||
                !parse_number(sf.substr(dot + 1), 0, 255, &num))
                r.error("'field' needs SET.FIELD, not '" + sf + "'");
            // The set goes in the high byte and the field in the low byte: 3.17 becomes 0311h.
            f.field_id = static_cast<uint16_t>((set << 8) | num);
            has_id = true;
        }
        else if (w == "occurrence") f.occurrence = static_cast<uint16_t>(a.number(0, 65535));
        else if (w == "type") {
            // A type may be given by name or by its number from 0 to 12.
            std::string name = a.word();
            auto it = k_types.find(name);
            long n = 0;
            if (it != k_types.end()) type = it->second;
            else if (parse_number(name, 0, 12, &n)) type = static_cast<int>(n);
            else r.error("unknown value type '" + name + "'");
        }
        else if (w == "arg") arg |= static_cast<int>(a.number(0, 0xFFF));
        else if (w == "decimals" && type >= 0 && type <= VT_DOUBLE) arg |= static_cast<int>(a.number(0, 7));
        else if (w == "bit" && type == VT_BIT) arg |= static_cast<int>(a.number(0, 15));
        else if (w == "format" && type == VT_DATE) arg |= static_cast<int>(a.number(0, 7));
        else if (w == "screen" && (type == VT_MENU || type == VT_LOOKUP)) arg |= static_cast<int>(a.number(0, 4095));
        else if (type >= 0 && type_flag(type, w)) arg |= type_flag(type, w);
        else if (w == "slot") f.slot = static_cast<uint8_t>(a.number(0, 9));
        else if (w == "tab") f.tab = static_cast<uint8_t>(a.number(0, 255));
        else if (w == "at") { f.column = static_cast<int>(a.number(0, 79)); f.row = static_cast<int>(a.number(0, 24)); }
        else if (w == "width") f.width = static_cast<int>(a.number(1, 80));
        else if (w == "required") f.param1 |= 0x80;
        else if (w == "min") f.param1 = static_cast<uint8_t>((f.param1 & 0xC0) | a.number(0, 63));
        else if (w == "popup") {
            // Here and in 'params' both bytes are assigned whole, so bits set earlier on the line
            // by 'required', 'min' or a character option are lost, while later ones are added.
            f.param1 = static_cast<uint8_t>(a.number(0, 255));
            f.param2 = static_cast<uint8_t>(a.number(0, 255));
        }
        else if (w == "params") {
            f.param1 = static_cast<uint8_t>(a.number(0, 255));
            f.param2 = static_cast<uint8_t>(a.number(0, 255));
        }
        else if (k_char_options.count(w)) f.param2 |= k_char_options.at(w);
        else if (w == "picture" || w == "allowed") { f.picture = a.text(); f.has_picture = true; }
        else if (w == "routine-drawn") f.flags |= FIELD_ROUTINE_DRAWN;
        else if (w == "match-second") f.flags |= FIELD_MATCH_SECOND;
        else r.error("unknown field option '" + w + "'");
    }
    // Neither value has a usable default, so both must be on the line.
    if (type < 0) r.error("field '" + f.name + "' needs a type");
    if (!has_id) r.error("field '" + f.name + "' needs 'area N' or 'field SET.FIELD'");
    // The 0 only keeps a missing type from being passed on as -1; the error has been reported by
    // then.
    f.type_word = make_type_word(type < 0 ? 0 : type, arg);
    s->fields.push_back(f);
}

// Reads an 'item' line: id and quoted text in fixed order, then options in any order.
void parse_item(Reader& r, const std::vector<Token>& t, ScreenSource* s) {
    ItemSource it;
    it.line = r.line;
    Args a{r, t};
    it.id = static_cast<uint16_t>(a.number(0, 65535));
    std::string raw = a.text();
    int hot = -1;
    // The first '&' marks the hot key and is left out of the text: "E&xit" becomes "Exit" with
    // position 1. Any further '&' is ordinary text. The position is a column because the text is
    // already in code page 437.
    for (char c : raw) {
        if (c == '&' && hot < 0) { hot = static_cast<int>(it.text.size()); continue; }
        it.text.push_back(c);
    }
    // Without an '&' the first character is the hot key.
    it.hot_key = hot < 0 ? 0 : hot;
    while (a.more() && r.ok) {
        std::string w = a.word();
        if (w == "second") it.id2 = static_cast<uint16_t>(a.number(0, 65535));
        else if (w == "width") it.width = static_cast<int>(a.number(1, 80));
        else if (w == "at") { it.column = static_cast<int>(a.number(0, 79)); it.row = static_cast<int>(a.number(0, 24)); }
        else if (w == "disabled") it.flags |= FIELD_DISABLED;
        else if (w == "match-second") it.flags |= FIELD_MATCH_SECOND;
        else r.error("unknown item option '" + w + "'");
    }
    s->items.push_back(it);
}

// Writes straight into the screen's single list, so a second 'list' line adds to the first: values
// given again are replaced, and sets accumulate towards the same limit of four.
void parse_list(Reader& r, const std::vector<Token>& t, ScreenSource* s) {
    ListSource& l = s->list;
    l.present = true;
    Args a{r, t};
    while (a.more() && r.ok) {
        std::string w = a.word();
        if (w == "rows") { l.first_row = static_cast<uint8_t>(a.number(0, 24)); l.last_row = static_cast<uint8_t>(a.number(0, 24)); }
        else if (w == "per-entry") l.rows_per_entry = static_cast<uint8_t>(a.number(1, 25));
        else if (w == "page") l.per_page = static_cast<uint8_t>(a.number(1, 25));
        else if (w == "bar") { l.bar_column = static_cast<uint8_t>(a.number(0, 79)); l.bar_width = static_cast<uint8_t>(a.number(1, 80)); }
        else if (w == "key") l.key = static_cast<uint8_t>(a.number(0, 255));
        else if (w == "context") l.context = static_cast<uint16_t>(a.number(0, 65535));
        else if (w == "sets") {
            while (a.more() && l.sets.size() < 4) l.sets.push_back(static_cast<uint8_t>(a.number(0, 63)));
            // 'sets' takes all remaining words as numbers, so it must be the last option on its
            // line. The limit also fits the four bytes from 2Ch that build_image fills before the
            // link records start to matter.
            if (a.more()) r.error("a list has at most 4 sets");
        }
        else r.error("unknown list option '" + w + "'");
    }
    if (l.sets.empty()) r.error("'list' needs 'sets'");
}

// Builds the key mask with bit n for Fn, bit 11 for PgUp and bit 12 for PgDn: "F1 F10 PgUp" gives
// 0002h + 0400h + 0800h = 0C02h. A plain number is ORed in as it stands, and names and numbers can
// be mixed. Each unknown key gets its own message, since the loop does not stop at an error.
uint16_t parse_keys(Args& a) {
    uint16_t mask = 0;
    while (a.more()) {
        std::string w = a.word();
        long n = 0;
        if (w == "PgUp") mask |= 1u << 11;
        else if (w == "PgDn") mask |= 1u << 12;
        else if (w.size() >= 2 && w[0] == 'F' && parse_number(w.substr(1), 1, 10, &n)) mask |= static_cast<uint16_t>(1u << n);
        else if (parse_number(w, 0, 0xFFFF, &n)) mask |= static_cast<uint16_t>(n);
        else a.r.error("unknown key '" + w + "' (F1..F10, PgUp, PgDn or a mask number)");
    }
    return mask;
}

// Handles one line inside a screen. Most directives assign, so a repeated one replaces the earlier
// values; 'flags', 'paint', 'item' and the fields add to what is there.
void parse_directive(Reader& r, const std::vector<Token>& t, ScreenSource* s) {
    const std::string& d = t[0].text;
    Args a{r, t};
    if (d == "at") { s->left = static_cast<int>(a.number(0, 79)); s->top = static_cast<int>(a.number(0, 24)); a.end(); }
    else if (d == "size") { s->width = static_cast<int>(a.number(1, 80)); s->height = static_cast<int>(a.number(1, 25)); a.end(); }
    else if (d == "frame") {
        std::string w = a.word();
        if (w == "none") s->frame = 0;
        else if (w == "single") { s->frame = 1; s->box_style = 0; }
        else if (w == "double") { s->frame = 1; s->box_style = 1; }
        else if (w == "char") {
            std::string c = a.text();
            // Values 0 and 1 select the two box tables in image.cpp, so they cannot serve as frame
            // characters. The size test works on converted text, where a box character is one
            // byte.
            if (c.size() != 1 || static_cast<uint8_t>(c[0]) < 2) r.error("'frame char' needs one character other than the two style numbers");
            else { s->frame = 1; s->box_style = static_cast<uint8_t>(c[0]); }
        } else r.error("'frame' is none, single, double or char \"X\"");
        a.end();
    }
    else if (d == "border-slot") { s->border_slot = static_cast<uint8_t>(a.number(0, 9)); a.end(); }
    else if (d == "title-slot") {
        s->title_slot = static_cast<uint8_t>(a.number(0, 9));
        // Bit 10h lies above the slot range 0 to 9, so both fit in one byte. peek leaves any other
        // word in place for end() to report.
        if (a.more() && a.peek() == "plain") { a.word(); s->title_slot |= 0x10; }
        a.end();
    }
    else if (d == "flags") {
        while (a.more()) {
            std::string w = a.word();
            auto it = k_screen_flags.find(w);
            if (it == k_screen_flags.end()) r.error("unknown screen flag '" + w + "'");
            else s->flags |= it->second;
        }
    }
    else if (d == "colours") {
        // Needs one value for each entry of the array. The "0x" is added here, so attributes are
        // written bare: 1B is read as 27, while 0x1B is refused.
        for (uint8_t& c : s->colours) {
            std::string w = a.word();
            long v = 0;
            if (!w.empty() && !parse_number("0x" + w, 0, 255, &v)) r.error("'" + w + "' is not a hex attribute");
            c = static_cast<uint8_t>(v);
        }
        s->has_colours = true;
        a.end();
    }
    else if (d == "keys") s->key_mask = parse_keys(a);
    else if (d == "help") { s->help = static_cast<uint16_t>(a.number(0, 65535)); a.end(); }
    else if (d == "message") {
        s->msg_column = static_cast<uint8_t>(a.number(0, 79));
        s->msg_row = static_cast<uint8_t>(a.number(0, 24));
        // A width of 0 is allowed and makes build_image skip its check of the message area.
        s->msg_width = static_cast<uint8_t>(a.number(0, 80));
        a.end();
    }
    else if (d == "paint") {
        SlotPaint p;
        while (a.more() && r.ok) {
            std::string w = a.word();
            // Slots up to 15 are accepted, the most that the 70h + slot escape in the background
            // text can hold.
            if (w == "slot") p.slot = static_cast<int>(a.number(0, 15));
            else if (w == "at") { p.column = static_cast<int>(a.number(0, 79)); p.row = static_cast<int>(a.number(0, 24)); }
            else if (w == "width") p.length = static_cast<int>(a.number(1, 80));
            else r.error("unknown paint option '" + w + "'");
        }
        s->paints.push_back(p);
    }
    else if (d == "list") parse_list(r, t, s);
    else if (d == "item") parse_item(r, t, s);
    else if (d == "input" || d == "display") parse_field(r, t, s);
    else r.error("unknown directive '" + d + "'");
}

} // namespace

// Goes through the text line by line and appends each screen to *out. Screens are added even when
// they contain errors, so *out is meaningful only when the result is true. Reading goes on after
// an error, so that one run reports as many as it can.
bool parse_screens(const std::string& text, const std::string& file, std::vector<ScreenSource>* out) {
    Reader r{file};
    // Points into *out. Adding a screen can move the elements, so it is set again right after each
    // emplace_back and must not be kept across one.
    ScreenSource* current = nullptr;
    bool in_picture = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // The last line may lack its newline; pos then ends up past the text and the loop stops.
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++r.line;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        // Picture lines bypass tokenize, so '#', quotes and leading blanks are kept as drawn. Only
        // a line that is exactly "end" closes the picture; " end" is one more row.
        if (in_picture) {
            if (line == "end") { in_picture = false; continue; }
            std::string row;
            if (!to_cp437(line, &row)) r.error("picture line has a character outside code page 437");
            // The row is added even if the conversion failed, so that later rows still match their
            // source lines.
            current->picture.push_back(row);
            continue;
        }
        std::vector<Token> tokens;
        std::string problem;
        if (!tokenize(line, &tokens, &problem)) { r.error(problem); continue; }
        if (tokens.empty()) continue;
        if (tokens[0].text == "screen") {
            Args a{r, tokens};
            out->emplace_back();
            current = &out->back();
            current->line = r.line;
            current->number = static_cast<int>(a.number(0, 65535));
            continue; // the rest of the line may name the screen
        }
        if (!current) { r.error("'" + tokens[0].text + "' before the first 'screen'"); continue; }
        if (tokens[0].text == "picture") {
            if (tokens.size() > 1) r.error("'picture' stands alone; its lines follow until 'end'");
            if (!current->picture.empty()) r.error("a screen has one picture");
            // The line of the first picture row; read_window adds the row index to it for its
            // messages.
            current->picture_line = r.line + 1;
            in_picture = true;
            continue;
        }
        parse_directive(r, tokens, current);
    }
    if (in_picture) r.error("picture without 'end'");
    return r.ok;
}
