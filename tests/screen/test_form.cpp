// Forms: tab order, the checks of field_commit and their messages, entry
// and check routines, the confirm question, drawing of data fields.
#include <cstring>

#include "screen/display.h"
#include "screen/field_edit.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/value.h"
#include "test_window_fixture.h"

namespace {

// Message area of the form screens below: row 10 + 1 + 3, column 1 + 1,
// 40 wide.
constexpr int MSG_ROW_ABS = 14, MSG_COL_ABS = 2, MSG_W = 40;

std::vector<std::string>& seen() {
    static std::vector<std::string> s;
    return s;
}

// Key filter: remembers what the message area showed at every key.
int record_message(uint16_t) {
    std::string t = screen_text(MSG_ROW_ABS, MSG_COL_ABS, MSG_W);
    t.erase(t.find_last_not_of(' ') + 1);
    if (!t.empty()) seen().push_back(t);
    return 1;
}

class Form : public WindowFixture {
protected:
    char text_a[16] = {};
    char text_b[16] = {};

    void SetUp() override {
        WindowFixture::SetUp();
        seen().clear();
        value_area_set(0, text_a, sizeof text_a);
        value_area_set(1, text_b, sizeof text_b);
        set_key_filter(record_message);
    }

    // A form at rows 10..15 with its message area at interior row 3.
    TestScreen& form() {
        TestScreen& s = make(10, 1, 15, 60);
        s.rec.msg_row = 3;
        s.rec.msg_width = MSG_W;
        return s;
    }
    // A text field on area `area` that takes letters and blanks.
    Field& text_field(TestScreen& s, int area, int row, int tab, int width = 10) {
        Field& f = s.data(FIELD_INPUT, row, 5, width, make_type_word(VT_TEXT, 0), area, 0, tab);
        f.edit_param2 = EDIT_LETTERS | EDIT_BLANKS;
        return f;
    }
    int run(int number, const char* keys, int confirm = 0) {
        use_keys(keys);
        return form_edit(number, FORM_OPEN | FORM_CLOSE, confirm, nullptr, -1, 0);
    }
};

TEST_F(Form, FirstKeyReplacesMovingFirstEdits) {
    struct Case {
        const char* keys;
        const char* stored;
    } cases[] = {
        {"xy<Enter>", "xy"},
        {"<Left>z<Enter>", "zbc"},
        {"<End>d<Enter>", "abcd"},
        {"<End><BS><BS>q<Enter>", "aq"},
        {"<Del><Enter>", "bc"},
        {"<Ins>XY<Enter>", "XYabc"},   // insert mode
        {"a1b<Enter>", "ab"},          // digits refused
    };
    TestScreen& s = form();
    text_field(s, 0, 0, 1);
    screen_register(&s.rec, 50);
    for (const Case& c : cases) {
        std::strcpy(text_a, "abc");
        EXPECT_EQ(1, run(50, c.keys)) << c.keys;
        EXPECT_STREQ(c.stored, text_a) << c.keys;
    }
    EXPECT_EQ(1, error_beeps());
}

TEST_F(Form, CaseMappingOptions) {
    struct Case {
        uint8_t option;
        const char* stored;
    } cases[] = {
        {EDIT_UPPER, "AB CD"},
        {EDIT_CAPITALISE, "Ab Cd"},
        {EDIT_LOWER, "ab cd"},
    };
    for (const Case& c : cases) {
        TestScreen& s = form();
        text_field(s, 0, 0, 1).edit_param2 |= c.option;
        screen_register(&s.rec, 50);
        EXPECT_EQ(1, run(50, "ab Cd<Enter>"));
        EXPECT_STREQ(c.stored, text_a) << int(c.option);
        screen_unload(50);
    }
}

TEST_F(Form, RequiredAndMinimumLengthKeepTheUserInTheField) {
    TestScreen& s = form();
    text_field(s, 0, 0, 1).edit_param1 = EDIT_REQUIRED | 3;
    screen_register(&s.rec, 50);
    // Blank, then two letters, then three.
    EXPECT_EQ(1, run(50, "<Enter>ab<Enter>abc<Enter>"));
    EXPECT_STREQ("abc", text_a);
    // Each message is up while the key after the failure is read.
    std::vector<std::string> want = {"BLANK FIELD NOT ALLOWED.",
                                     "MINIMUM OF 03 CHARACTERS REQUIRED."};
    EXPECT_EQ(want, seen());
    EXPECT_EQ(2, alert_beeps());
}

TEST_F(Form, EscLeavesWithoutCheckingTheField) {
    TestScreen& s = form();
    text_field(s, 0, 0, 1).edit_param1 = EDIT_REQUIRED;
    screen_register(&s.rec, 50);
    EXPECT_EQ(-1, run(50, "<Esc>"));
    EXPECT_EQ(1, escape_flag);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(0, alert_beeps());
}

TEST_F(Form, FunctionKeysOfTheMaskEndTheForm) {
    struct Case {
        const char* keys;
        uint8_t param1;
        const char* stored;
        int fkey;
    } cases[] = {
        {"ab<F9>", 0, "ab", 9},                  // the accepting key stores the text
        {"ab<F5>", 0, "ab", 5},                  // another key stores a good text
        {"ab<F5>", EDIT_REQUIRED | 3, "old", 5}, // and drops a refused one silently
        {"<F9>abc<F9>", EDIT_REQUIRED, "abc", 9},// accepting an empty required field: refused
    };
    for (const Case& c : cases) {
        TestScreen& s = form();
        s.rec.key_mask = fkey_bit(5) | fkey_bit(9);
        text_field(s, 0, 0, 1).edit_param1 = c.param1;
        text_field(s, 1, 1, 2);
        screen_register(&s.rec, 50);
        std::strcpy(text_a, c.param1 == EDIT_REQUIRED ? "" : "old");
        std::strcpy(text_b, "keep");
        seen().clear();
        EXPECT_EQ(-1, run(50, c.keys)) << c.keys;
        EXPECT_EQ(c.fkey, fkey_index) << c.keys;
        EXPECT_EQ(0, escape_flag) << c.keys;
        EXPECT_STREQ(c.stored, text_a) << c.keys;
        EXPECT_STREQ("keep", text_b) << c.keys;
        if (c.param1 == EDIT_REQUIRED) EXPECT_EQ(std::vector<std::string>{"BLANK FIELD NOT ALLOWED."}, seen());
        else EXPECT_TRUE(seen().empty()) << c.keys;
        screen_unload(50);
    }
}

TEST_F(Form, TabOrderShiftTabOnFirstStays) {
    TestScreen& s = form();
    text_field(s, 1, 1, 2);  // second in tab order although first in the chain
    text_field(s, 0, 0, 1);
    screen_register(&s.rec, 50);
    EXPECT_EQ(1, run(50, "<S-Tab>a<Tab>b<S-Tab>c<Enter>d<Enter>"));
    EXPECT_STREQ("c", text_a);
    EXPECT_STREQ("d", text_b);
}

TEST_F(Form, ConfirmNoRestartsAtTheStartField) {
    TestScreen& s = form();
    text_field(s, 0, 0, 1);
    screen_register(&s.rec, 50);
    EXPECT_EQ(1, run(50, "a<Enter>Nb<Enter><Enter>", 1));
    EXPECT_STREQ("b", text_a);
    EXPECT_EQ(1, run(50, "c<Enter>y", 1));
    EXPECT_STREQ("c", text_a);
}

TEST_F(Form, EntryRoutineSkipsAndCheckRoutineRefuses) {
    TestScreen& s = form();
    text_field(s, 0, 0, 1).entry = [](void*, void*) { return -1; };
    text_field(s, 1, 1, 2).check = [](void* value, void* context, int width) {
        EXPECT_EQ(10, width);
        EXPECT_EQ(nullptr, context);
        if (std::strcmp(static_cast<char*>(value), "bad") == 0) pending_error = "NOT THAT ONE.";
        return 0;
    };
    screen_register(&s.rec, 50);
    std::strcpy(text_a, "keep");
    EXPECT_EQ(1, run(50, "bad<Enter>good<Enter>"));
    EXPECT_STREQ("keep", text_a);
    EXPECT_STREQ("good", text_b);
    ASSERT_FALSE(seen().empty());
    EXPECT_EQ("NOT THAT ONE.", seen().front());
}

TEST_F(Form, StartFieldErrors) {
    TestScreen& s = form();
    s.data(FIELD_DISPLAY, 0, 0, 4, make_type_word(VT_TEXT, 0), 0).id = 7;
    screen_register(&s.rec, 50);
    EXPECT_EQ(0, form_edit(50, 0, 0, nullptr, 7, 0));   // display-only field
    EXPECT_EQ(0, form_edit(50, 0, 0, nullptr, -1, 0));  // no input field at all
    EXPECT_EQ(0, form_edit(51, 0, 0, nullptr, -1, 0));  // not loaded
    ASSERT_EQ(3u, errors().size());
    EXPECT_EQ(127, errors()[0].first);
    EXPECT_EQ("SCREEN #50", errors()[0].second);
    EXPECT_EQ(127, errors()[1].first);
    EXPECT_EQ(125, errors()[2].first);
    EXPECT_EQ("SCREEN #51", errors()[2].second);
}

TEST_F(Form, ShowClearAndCursorDrawFields) {
    TestScreen& s = form();
    text_field(s, 0, 0, 1);
    s.data(FIELD_DISPLAY, 1, 5, 6, make_type_word(VT_UINT16, 0), 1).colour_slot = 5;
    screen_register(&s.rec, 50);
    std::strcpy(text_a, "Name");
    uint16_t n = 42;
    std::memcpy(text_b, &n, 2);
    screen_open(50);
    form_show(50);
    EXPECT_EQ("Name      ", screen_text(11, 7, 10));
    EXPECT_EQ(s.rec.colours[3], attr_at(11, 7));
    EXPECT_EQ("    42", screen_text(12, 7, 6));
    EXPECT_EQ(s.rec.colours[5], attr_at(12, 7));
    field_cursor(50, (99 << 8) | 0, 0);
    EXPECT_EQ(s.rec.colours[SLOT_CURRENT], attr_at(11, 7));
    CursorInfo c;
    cursor_get(&c);
    EXPECT_EQ(11, c.row);
    EXPECT_EQ(7, c.col);
    form_clear(50);
    EXPECT_EQ(std::string(10, ' '), screen_text(11, 7, 10));
    EXPECT_EQ(std::string(6, ' '), screen_text(12, 7, 6));
}

TEST_F(Form, FieldLeftIsDrawnInSlotFour) {
    TestScreen& s = form();
    text_field(s, 0, 0, 1);
    screen_register(&s.rec, 50);
    use_keys("ok<Enter>");
    cursor_hide();  // editing shows the cursor; the form puts the state back
    EXPECT_EQ(1, form_edit(50, FORM_OPEN, 0, nullptr, -1, 0));
    EXPECT_EQ("ok", screen_text(11, 7, 2));
    EXPECT_EQ(s.rec.colours[SLOT_FIELD_LEFT], attr_at(11, 7));
    EXPECT_EQ(-1, cursor_state());
}

TEST_F(Form, LookupFieldBeepsUntilListsArrive) {
    TestScreen& s = form();
    text_field(s, 0, 0, 1);
    s.data(FIELD_INPUT, 1, 5, 8, make_type_word(VT_LOOKUP, 0), 2, 0, 2);
    text_field(s, 1, 2, 3);
    screen_register(&s.rec, 50);
    EXPECT_EQ(1, run(50, "a<Enter>b<Enter>"));
    EXPECT_EQ(1, error_beeps());
    EXPECT_STREQ("a", text_a);
    EXPECT_STREQ("b", text_b);
}

TEST_F(Form, ShiftTabBackToAFirstFieldThatPassesOnComesForwardAgain) {
    // The first field in tab order only hands the direction on; stepping
    // back onto it must come forward again instead of bouncing for ever.
    TestScreen& s = form();
    s.data(FIELD_INPUT, 1, 5, 8, make_type_word(VT_LOOKUP, 0), 2, 0, 1);
    text_field(s, 0, 0, 2);
    screen_register(&s.rec, 50);
    EXPECT_EQ(1, run(50, "a<S-Tab>b<Enter>"));
    // Entered at the start, stepped back onto, and edited again forward.
    EXPECT_EQ(3, error_beeps());
    EXPECT_STREQ("b", text_a);
}

}  // namespace
