// The built-in dialogue screens: records made here, registered for the
// time of the question and unloaded again. Being built in, they are never
// freed by the window layer.
#include "screen/dialog.h"

#include <cstdio>
#include <cstring>

#include "screen/error_hook.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/value.h"
#include "screen/window.h"

namespace {

enum {
    CONFIRM_SCREEN = 1,
    // The question with its trailing blank takes 21 columns, Yes 3, a blank 1 and No 2.
    CONFIRM_MIN_WIDTH = 27,
    ERR_NARROW_AREA = 132,
    ASK_SCREEN = 2,
    ASK_AREA = 15,        // value area borrowed for the question's two values
    ASK_QUESTION_MAX = 79,
    ASK_ANSWER_WIDTH = 1,
    ASK_ELEMENT = 82,     // question, '?' and the zero, rounded up
};

}  // namespace

// Lays a one-row menu over the owner's message area and lets the menu driver open it, run it and
// take it down. An unknown screen number answers 0, the same as No.
int confirm_data(int number) {
    ScreenRecord* owner = screen_get(number);
    if (!owner) return 0;
    int width = owner->msg_width;
    if (width < CONFIRM_MIN_WIDTH) {
        char detail[24];
        std::snprintf(detail, sizeof detail, "SCREEN #%d", number);
        report_error(ERR_NARROW_AREA, detail);
        return 0;
    }
    // Left margin that centres the 27 columns. Width 75 gives k = 37 - 13 = 24, with 24 columns
    // left over on the right; width 27 gives 0.
    int k = (width - 1) / 2 - 13;
    char background[128];
    // The empty string padded to k columns makes the margin, so the item columns below must use
    // the same k.
    std::snprintf(background, sizeof background, "%*sIs all data correct? ", k, "");
    char yes[] = "Yes";
    char no[] = "No";

    // Built before the Yes item because that one links to it; the list itself starts with Yes. The
    // two ids are the answers returned to the caller.
    Field no_item;
    no_item.flags = FIELD_MENU_ITEM;
    no_item.column = static_cast<uint8_t>(k + 25);
    no_item.width = 2;
    no_item.text = no;
    no_item.id = 0;
    Field yes_item;
    yes_item.next = &no_item;
    yes_item.flags = FIELD_MENU_ITEM;
    yes_item.column = static_cast<uint8_t>(k + 21);
    yes_item.width = 3;
    yes_item.text = yes;
    yes_item.id = 1;

    ScreenRecord rec;
    rec.fields = &yes_item;
    rec.top = rec.bottom = static_cast<uint8_t>(screen_abs_row(owner, owner->msg_row));
    rec.left = static_cast<uint8_t>(screen_abs_col(owner, owner->msg_column));
    // The right edge is inclusive, hence the - 1, and is held to the last screen column.
    int right = rec.left + width - 1;
    rec.right = static_cast<uint8_t>(right > 79 ? 79 : right);
    rec.flags = SCREEN_SAVE_UNDER | SCREEN_ALTERNATE | SCREEN_OWN_COLOURS;
    rec.background = background;
    screen_register(&rec, CONFIRM_SCREEN);
    // The record, its fields and its texts are locals, so the screen has to be unloaded before
    // this function returns.
    int id = menu_run(CONFIRM_SCREEN, 1, MENU_OPEN | MENU_CLOSE | MENU_UNLOAD);
    // After Esc the id is ignored and the answer counts as No.
    return escape_flag ? 0 : id;
}

int ask_yes_no(const char* question, int default_yes) {
    // Occurrence 0 of the borrowed area holds the question text, occurrence
    // 1 the answer word.
    char area[2 * ASK_ELEMENT] = {};
    int n = static_cast<int>(std::strlen(question));
    // At most 79 characters plus '?' are stored, 80 in all; the zeroed 82-byte element supplies
    // the terminator, which memcpy does not bring along.
    if (n > ASK_QUESTION_MAX) n = ASK_QUESTION_MAX;
    std::memcpy(area, question, n);
    area[n++] = '?';
    int qwidth = n;
    const int qmax = 75 - ASK_ANSWER_WIDTH;  // the question ends at most there
    // Limits the field only; the stored text keeps its full length. At 74 columns the question
    // fills columns 1 to 74 and the answer stands in column 76.
    if (qwidth > qmax) qwidth = qmax;
    uint16_t answer = default_yes ? 1 : 0;
    // Copied as bytes because the area is a plain char array with no promise of alignment for a
    // 16-bit value.
    std::memcpy(area + ASK_ELEMENT, &answer, sizeof answer);

    // Entry 15 may be in use by the caller, so it is kept here and put back once the answer has
    // been read.
    ValueArea saved = value_areas[ASK_AREA];
    value_area_set(ASK_AREA, area, ASK_ELEMENT);
    uint16_t area_id = static_cast<uint16_t>((VALUE_AREA_SET << 8) | ASK_AREA);

    char qtext[ASK_QUESTION_MAX + 2] = {};
    char atext[4] = {};
    Field answer_field;
    answer_field.flags = FIELD_INPUT;
    answer_field.column = static_cast<uint8_t>(1 + qwidth + 1);
    answer_field.width = ASK_ANSWER_WIDTH;
    answer_field.colour_slot = 0;
    answer_field.hot_key_or_tab = 1;
    answer_field.text = atext;
    answer_field.id = area_id;
    // Selects the second element, at byte 82 of the area, where the default answer was stored.
    answer_field.id2 = 1;
    answer_field.type_word = make_type_word(VT_BIT, 0);
    Field question_field;
    question_field.next = &answer_field;
    question_field.flags = FIELD_DISPLAY;
    question_field.column = 1;
    question_field.width = static_cast<uint8_t>(qwidth);
    question_field.text = qtext;
    question_field.id = area_id;
    question_field.type_word = make_type_word(VT_TEXT, 0);

    ScreenRecord rec;
    rec.fields = &question_field;
    rec.top = 21;
    rec.bottom = 24;
    rec.left = 0;
    rec.right = 79;
    rec.border_width = 1;
    rec.box_style = 1;
    rec.border_slot = 7;
    rec.msg_row = 1;
    rec.msg_column = 1;
    rec.msg_width = 75;
    rec.flags = SCREEN_ALTERNATE | SCREEN_OWN_COLOURS | SCREEN_SAVE_UNDER;
    screen_register(&rec, ASK_SCREEN);
    int r = form_edit(ASK_SCREEN, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, nullptr, -1, 0);
    // Both conditions are needed: a result of -1 without escape_flag still takes the edited
    // answer.
    bool cancelled = r == -1 && escape_flag;
    std::memcpy(&answer, area + ASK_ELEMENT, sizeof answer);
    // Without this, entry 15 would go on referring to a local buffer after the return.
    value_areas[ASK_AREA] = saved;
    return !cancelled && (answer & 1) ? 1 : 0;
}
