// The number editor: a number typed calculator style in its display
// layout. The editor keeps the integer digits, the decimal digits (as many
// as the type shows) and the sign, and after every key lays them out
// through the type's own formatting, so what is shown is what will be
// stored.
//
// The cursor is either in the integer part (an insertion point, at its
// right end by default, so typed digits push the integer part to the left)
// or on one of the decimal places (typed digits overwrite and move right).
#include <cstring>
#include <string>

#include "screen/display.h"
#include "screen/editor.h"
#include "screen/field_edit.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/text_util.h"
#include "screen/value.h"

namespace {

struct Number {
    std::string ip;   // integer digits, no leading zeros ("" = 0)
    std::string dp;   // exactly `decimals` digits
    bool negative = false;
    int decimals = 0;
    bool in_decimals = false;
    int pos = 0;      // integer part: insertion index; decimals: place index
};

// Reads the digits back from a display text.
void number_from_text(Number* n, const char* text) {
    const char point = format_chars.decimal_point;
    const char* dot = n->decimals > 0 ? std::strrchr(text, point) : nullptr;
    n->ip.clear();
    n->dp.assign(n->decimals, '0');
    n->negative = std::strchr(text, '-') || std::strchr(text, '(');
    const char* end = dot ? dot : text + std::strlen(text);
    for (const char* p = text; p < end; p++)
        if (char_digit(*p)) n->ip += *p;
    if (dot) {
        int i = 0;
        for (const char* p = dot + 1; *p && i < n->decimals; p++)
            if (char_digit(*p)) n->dp[i++] = *p;
    }
    size_t z = n->ip.find_first_not_of('0');
    n->ip.erase(0, z == std::string::npos ? n->ip.size() : z);
    n->in_decimals = false;
    n->pos = static_cast<int>(n->ip.size());
}

void strip_leading_zeros(Number* n) {
    size_t z = n->ip.find_first_not_of('0');
    size_t drop = z == std::string::npos ? n->ip.size() : z;
    n->ip.erase(0, drop);
    if (!n->in_decimals) n->pos = n->pos > static_cast<int>(drop) ? n->pos - static_cast<int>(drop) : 0;
}

// Lays the number out into the display text. 0 when it does not fit the
// field or the type's range (the text is then left as it was).
int render(EditState* st, const Number& n) {
    std::string clean;
    if (n.negative) clean += '-';
    clean += n.ip.empty() ? "0" : n.ip;
    if (n.decimals > 0) {
        clean += format_chars.decimal_point;
        clean += n.dp;
    }
    uint8_t value[8] = {};
    const char* before = pending_error;
    if (!value_parse(clean.c_str(), value, st->type_word, st->width, nullptr)) {
        pending_error = before;
        return 0;
    }
    char out[256];
    if (value_format(out, value, st->type_word, st->width, nullptr) < 0) return 0;
    std::strcpy(st->text, out);
    return 1;
}

// Display column of the cursor: counted from the digits of the text.
int cursor_column(const EditState* st, const Number& n) {
    const char* t = st->text;
    int len = static_cast<int>(std::strlen(t));
    int dot = -1;
    if (n.decimals > 0)
        for (int i = len - 1; i >= 0; i--)
            if (t[i] == format_chars.decimal_point) {
                dot = i;
                break;
            }
    if (n.in_decimals && dot >= 0) {
        int col = dot + 1, seen = 0;
        for (; col < len; col++)
            if (char_digit(t[col]) && seen++ == n.pos) return col;
        return col < st->width ? col : st->width - 1;
    }
    int end = dot >= 0 ? dot : len;
    // The integer digits are the last ip.size() digits before `end`.
    int from_right = static_cast<int>(n.ip.size()) - n.pos;  // digits right of the cursor
    int col = end;
    while (col > 0 && from_right > 0) {
        col--;
        if (char_digit(t[col])) from_right--;
    }
    if (n.pos == static_cast<int>(n.ip.size())) {
        // Behind the last integer digit: just after it, or at the right
        // edge of a field that shows no digit yet.
        int c = end;
        while (c > 0 && !char_digit(t[c - 1])) c--;
        col = c > 0 ? c : end - 1;
        if (col >= st->width) col = st->width - 1;
    }
    return col < 0 ? 0 : col;
}

void delete_decimal(Number* n, int i) {
    n->dp.erase(i, 1);
    n->dp += '0';
}

// Applies one key; 0 when it is refused.
int apply_key(EditState* st, Number* n, int key) {
    Number was = *n;
    bool changed = true;
    int ip_len = static_cast<int>(n->ip.size());
    if (char_digit(key) || key == format_chars.decimal_point) {
        if (st->first_key == 1) {
            n->ip.clear();
            n->dp.assign(n->decimals, '0');
            n->negative = false;
            n->in_decimals = false;
            n->pos = 0;
        }
        st->first_key = 0;
        if (key == format_chars.decimal_point) {
            if (n->decimals == 0) return 0;
            n->in_decimals = true;
            n->pos = 0;
            return 1;
        }
        if (n->in_decimals) {
            if (n->pos >= n->decimals) return 0;
            n->dp[n->pos++] = static_cast<char>(key);
        } else {
            n->ip.insert(n->ip.begin() + n->pos, static_cast<char>(key));
            n->pos++;
            strip_leading_zeros(n);
        }
    } else if (key == '-' || key == '+') {
        if (!(st->param2 & EDIT_SIGN)) return 0;
        st->first_key = 0;
        n->negative = key == '-';
    } else {
        st->first_key = 0;
        changed = false;
        switch (key) {
            case KEY_HOME:
                n->in_decimals = false;
                n->pos = 0;
                break;
            case KEY_END:
                n->in_decimals = n->decimals > 0;
                n->pos = n->in_decimals ? n->decimals - 1 : ip_len;
                break;
            case KEY_LEFT:
                if (n->in_decimals && n->pos > 0) n->pos--;
                else if (n->in_decimals) n->in_decimals = false, n->pos = ip_len;
                else if (n->pos > 0) n->pos--;
                break;
            case KEY_RIGHT:
                if (!n->in_decimals && n->pos < ip_len) n->pos++;
                else if (!n->in_decimals && n->decimals > 0) n->in_decimals = true, n->pos = 0;
                else if (n->in_decimals && n->pos < n->decimals - 1) n->pos++;
                break;
            case KEY_BKSP:
                changed = true;
                if (n->in_decimals && n->pos > 0) {
                    delete_decimal(n, --n->pos);
                } else if (n->in_decimals) {
                    n->in_decimals = false;
                    if (ip_len == 0) return 0;
                    n->ip.erase(ip_len - 1, 1);
                    n->pos = ip_len - 1;
                } else {
                    if (n->pos == 0) return 0;
                    n->ip.erase(--n->pos, 1);
                }
                break;
            case KEY_DEL:
                changed = true;
                if (n->in_decimals) delete_decimal(n, n->pos);
                else if (n->pos < ip_len) n->ip.erase(n->pos, 1);
                else if (n->decimals > 0) delete_decimal(n, 0);
                else return 0;
                break;
            default: return 0;
        }
    }
    if (changed && !render(st, *n)) {
        *n = was;
        return 0;
    }
    return 1;
}

}  // namespace

int editor_number(EditState* st, int) {
    st->result = 0;
    if (!st->text || st->width == 0) return 1;
    Number n;
    n.decimals = type_arg(st->type_word) & NUM_DECIMALS_MASK;
    number_from_text(&n, st->text);
    for (;;) {
        st->cursor = static_cast<uint16_t>(cursor_column(st, n));
        st->length = static_cast<uint16_t>(std::strlen(st->text));
        edit_draw(st, SLOT_CURRENT);
        int key = edit_read_key(st);
        if (edit_common_key(st, static_cast<uint16_t>(key))) {
            if (st->result) break;
            // A failed check: start over from the text as it stands.
            number_from_text(&n, st->text);
            continue;
        }
        if (!apply_key(st, &n, key)) error_beep();
    }
    return st->result;
}
