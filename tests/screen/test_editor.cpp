// The editors by type: pictures and dates, numbers typed calculator
// style, yes/no, menu choice; keys every editor refuses.
#include <cstring>

#include "screen/date.h"
#include "screen/display.h"
#include "screen/field_edit.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "screen/message_line.h"
#include "screen/value.h"
#include "test_window_fixture.h"

namespace {

// Runs one-field forms with scripted keys and looks at the bytes they leave in value. A test
// builds the form with one_field, runs it with run, and reads the result with as.
class Editor : public WindowFixture {
protected:
    // Backs value area 0, where the form's field stores its data. The alignment suits the largest
    // type used here, the double.
    alignas(8) uint8_t value[32] = {};

    void SetUp() override {
        WindowFixture::SetUp();
        // Each test has its own fixture object, so the area must be pointed at the new buffer
        // every time.
        value_area_set(0, value, sizeof value);
    }
    // A form with one input field at absolute row 3, column 11.
    Field& one_field(uint16_t type_word, int width) {
        // The border takes one cell, so the field stands at row 2 + 1 + 0 = 3 and column 5 + 1 + 5
        // = 11. By the same count the message area starts at row 7, column 6.
        TestScreen& s = make(2, 5, 8, 60);
        s.rec.msg_row = 4;
        s.rec.msg_width = 40;
        Field& f = s.data(FIELD_INPUT, 0, 5, width, type_word, 0, 0, 1);
        screen_register(&s.rec, 60);
        return f;
    }
    // Opens the form, plays the keys and closes it again. The result is 1 when the entry is
    // accepted and -1 after Esc.
    int run(const char* keys) {
        use_keys(keys);
        return form_edit(60, FORM_OPEN | FORM_CLOSE, 0, nullptr, -1, 0);
    }
    template <typename T> T as() {
        T v;
        // Copying bytes reads the buffer as another type without breaking the aliasing rules.
        std::memcpy(&v, value, sizeof v);
        return v;
    }
    template <typename T> void set(T v) { std::memcpy(value, &v, sizeof v); }
};

TEST_F(Editor, PictureSkipsLiteralsAndStoresOnlyPlaceholders) {
    Field& f = one_field(make_type_word(VT_PICTURE, 0), 6);
    f.picture = "nn-nnn";
    EXPECT_EQ(1, run("12a345<Enter>"));  // the letter is refused
    // The '-' is neither typed nor stored: five digits fill a picture six places wide, and showing
    // the form puts the dash back.
    EXPECT_STREQ("12345", reinterpret_cast<char*>(value));
    EXPECT_EQ(1, error_beeps());
    form_show(60);
    EXPECT_EQ("12-345", screen_text(3, 11, 6));
}

TEST_F(Editor, PictureClassesMapCase) {
    // In these pictures A and a take letters, X and x letters or digits, C and c any character.
    // The capital forms turn what is typed into upper case; the small ones leave it as it is.
    struct Case {
        const char* picture;
        const char* keys;
        const char* stored;
        int beeps;
    } cases[] = {
        {"AAA", "ab1c<Enter>", "ABC", 1},
        {"aaa", "aB<Enter>", "aB", 0},
        {"XX", "a9<Enter>", "A9", 0},
        {"x-c", "?a!<Enter>", "a!", 1},  // '?' is no letter or digit; 'c' takes anything
        {"C", "q<Enter>", "Q", 0},
    };
    // The beep counter keeps running through the loop, so each case is compared with the sum so
    // far.
    int beeps = 0;
    for (const Case& c : cases) {
        std::memset(value, 0, sizeof value);
        Field& f = one_field(make_type_word(VT_PICTURE, 0), int(std::strlen(c.picture)));
        f.picture = c.picture;
        EXPECT_EQ(1, run(c.keys)) << c.picture;
        EXPECT_STREQ(c.stored, reinterpret_cast<char*>(value)) << c.picture;
        beeps += c.beeps;
        EXPECT_EQ(beeps, error_beeps()) << c.picture;
        // Frees number 60 for the form that the next case registers.
        screen_unload(60);
    }
}

TEST_F(Editor, PictureCursorKeys) {
    Field& f = one_field(make_type_word(VT_PICTURE, 0), 6);
    f.picture = "nn-nnn";
    // Six bytes, so that the closing zero is copied too.
    std::memcpy(value, "12345", 6);
    // End goes to the last place, Home to the first; Right skips the '-'.
    EXPECT_EQ(1, run("<End>9<Home>7<Right><Right>0<Enter>"));
    EXPECT_STREQ("72309", reinterpret_cast<char*>(value));
    // Backspace blanks the place before the cursor (End stands on the last).
    EXPECT_EQ(1, run("<End><BS><Enter>"));
    EXPECT_STREQ("723 9", reinterpret_cast<char*>(value));
}

TEST_F(Editor, DateFieldUnderItsPicture) {
    // Format 0 with the four-digit year: "nn/nn/nnnn".
    one_field(make_type_word(VT_DATE, 0x20), 10);
    EXPECT_EQ(1, run("02291992<Enter>"));
    EXPECT_EQ(day_number(1992, 2, 29), as<uint16_t>());
    // 30 February is refused and the old value kept.
    EXPECT_EQ(1, run("02301992<Enter>03011992<Enter>"));
    EXPECT_EQ(day_number(1992, 3, 1), as<uint16_t>());
    EXPECT_EQ(1, alert_beeps());  // "DATE NOT PROPERLY FORMED." was shown
}

TEST_F(Editor, NumbersTypedCalculatorStyle) {
    struct Case {
        uint16_t type_word;
        int width;
        uint8_t param2;
        const char* keys;
        int64_t stored;
        int beeps;
    } cases[] = {
        {make_type_word(VT_UINT16, 0), 6, 0, "123<Enter>", 123, 0},
        {make_type_word(VT_UINT16, 0), 3, 0, "1234<Enter>", 123, 1},        // full integer part
        {make_type_word(VT_UINT16, 0), 6, 0, "12<BS>5<Enter>", 15, 0},
        {make_type_word(VT_UINT16, 0), 6, 0, "123<Home>9<Enter>", 9123, 0},
        {make_type_word(VT_INT32, 2), 8, 0, "12.5<Enter>", 1250, 0},       // implied decimals
        {make_type_word(VT_INT32, 2), 8, 0, "7.25<BS><BS>9<Enter>", 790, 0},
        {make_type_word(VT_INT32, 2), 8, 0, "3<Right>4<Enter>", 340, 0},   // Right skips the point
        {make_type_word(VT_INT16, 0), 6, EDIT_SIGN, "-42<Enter>", -42, 0},
        {make_type_word(VT_INT16, 0), 6, EDIT_SIGN, "-42+<Enter>", 42, 0},
        {make_type_word(VT_INT16, 0), 6, 0, "-42<Enter>", 42, 1},          // no sign allowed
        {make_type_word(VT_UINT8, 0), 4, 0, "300<Enter>", 30, 1},          // 300 is out of range
        {make_type_word(VT_UINT16, 0x80), 7, 0, "12345<Enter>", 12345, 0}, // separators shown
    };
    int beeps = 0;
    for (const Case& c : cases) {
        std::memset(value, 0, sizeof value);
        set<uint16_t>(0);
        Field& f = one_field(c.type_word, c.width);
        f.edit_param2 = c.param2;
        EXPECT_EQ(1, run(c.keys)) << c.keys;
        int64_t got = 0;
        // Reads only as many bytes as the type has, and with its sign, so that -42 does not come
        // out as a large positive number.
        switch (type_of(c.type_word)) {
            case VT_UINT8: got = value[0]; break;
            case VT_UINT16: got = as<uint16_t>(); break;
            case VT_INT16: got = as<int16_t>(); break;
            default: got = as<int32_t>(); break;
        }
        EXPECT_EQ(c.stored, got) << c.keys;
        beeps += c.beeps;
        EXPECT_EQ(beeps, error_beeps()) << c.keys;
        screen_unload(60);
    }
}

TEST_F(Editor, NumberShowsItsLayoutWhileTyping) {
    // Two decimals, with 0x80 adding the thousands separators.
    one_field(make_type_word(VT_INT32, 2 | 0x80), 10);
    set<int32_t>(0);
    static std::vector<std::string> shown;
    shown.clear();
    // The filter sees the field before each key takes effect: entry 0 is the untouched zero and
    // entry 4, taken at Enter, has all four digits.
    set_key_filter([](uint16_t) {
        shown.push_back(screen_text(3, 11, 10));
        return 1;
    });
    EXPECT_EQ(1, run("1234<Enter>"));
    set_key_filter(nullptr);
    EXPECT_EQ(123400, as<int32_t>());
    ASSERT_EQ(5u, shown.size());
    EXPECT_EQ("      0.00", shown[0]);
    EXPECT_EQ("      1.00", shown[1]);
    EXPECT_EQ("  1,234.00", shown[4]);
}

// A double is stored as typed, without the scaling used for integers with decimals.
TEST_F(Editor, DoubleEditor) {
    one_field(make_type_word(VT_DOUBLE, 1), 8);
    EXPECT_EQ(1, run("2.5<Enter>"));
    EXPECT_DOUBLE_EQ(2.5, as<double>());
}

TEST_F(Editor, RequiredNumberMayNotBeZero) {
    one_field(make_type_word(VT_UINT16, 0), 5).edit_param1 = EDIT_REQUIRED;
    static std::vector<std::string> shown;
    shown.clear();
    set_key_filter([](uint16_t) {
        // 23 columns is the exact length of the expected message, and blank rows are skipped. One
        // entry in the end means that the message was up when 7 arrived and gone again by the
        // second Enter.
        std::string t = screen_text(7, 6, 23);
        if (t[0] != ' ') shown.push_back(t);
        return 1;
    });
    // The first Enter is refused because the value is still zero; the same run then goes on with
    // 7.
    EXPECT_EQ(1, run("<Enter>7<Enter>"));
    set_key_filter(nullptr);
    EXPECT_EQ(7, as<uint16_t>());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("ZERO VALUE NOT ALLOWED.", shown[0]);
}

TEST_F(Editor, InsBeepsForIntegersAndSwitchesShapeForTexts) {
    one_field(make_type_word(VT_UINT16, 0), 5);
    EXPECT_EQ(1, run("<Ins><Enter>"));
    EXPECT_EQ(1, error_beeps());
    // The form is replaced by one with a text field under the same number.
    screen_unload(60);

    Field& f = one_field(make_type_word(VT_TEXT, 0), 5);
    f.edit_param2 = EDIT_LETTERS;
    static int state_after_ins;
    set_key_filter([](uint16_t raw) {
        // 0x1C0D is the raw code of Enter. By the time it arrives Ins has been handled, so the
        // cursor state shows whether insert mode came on.
        if (raw == 0x1C0D) state_after_ins = cursor_state();
        return 1;
    });
    EXPECT_EQ(1, run("<Ins><Enter>"));
    set_key_filter(nullptr);
    EXPECT_EQ(1, state_after_ins);
    // Still the one beep from the integer field, so Ins was accepted in the text.
    EXPECT_EQ(1, error_beeps());
}

TEST_F(Editor, KeysOutsideTheFieldAreRefused) {
    Field& f = one_field(make_type_word(VT_TEXT, 0), 5);
    f.edit_param2 = EDIT_LETTERS;
    // With a single field there is nowhere to move to, so each of the six keys beeps once and the
    // typing after them is unaffected.
    EXPECT_EQ(1, run("<Up><Down><PgUp><PgDn><C-PgUp><C-PgDn>ab<Enter>"));
    EXPECT_EQ(6, error_beeps());
    EXPECT_STREQ("ab", reinterpret_cast<char*>(value));
}

TEST_F(Editor, TimesAreTypedAsText) {
    one_field(make_type_word(VT_TIME, 0), 8);
    EXPECT_EQ(1, run("12:30 am<Enter>"));
    // 12:30 am is hour 0, which leaves only the minutes: 30 * 32 = 960.
    EXPECT_EQ(30 * 32, as<uint16_t>());
    // 13:00 pm is refused and the cursor goes back to the start: typing
    // now overwrites the refused text.
    EXPECT_EQ(1, run("13:00 pm<Enter>01:05 pm<Enter>"));
    EXPECT_EQ(13 * 2048 + 5 * 32, as<uint16_t>());
    EXPECT_EQ(1, alert_beeps());
}

TEST_F(Editor, ScrambledTextIsTypedBlind) {
    one_field(make_type_word(VT_SCRAMBLED, 0), 6);
    static std::vector<std::string> shown;
    static std::vector<int> cursor_cols;
    shown.clear();
    cursor_cols.clear();
    // Records text and cursor before every key. Both must stay the same throughout, so the screen
    // does not even give away how many characters were typed.
    set_key_filter([](uint16_t) {
        shown.push_back(screen_text(3, 11, 6));
        CursorInfo c;
        cursor_get(&c);
        cursor_cols.push_back(c.col);
        return 1;
    });
    EXPECT_EQ(1, run("abc<Enter>"));
    set_key_filter(nullptr);
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_EQ(std::string(6, ' '), shown[i]) << i;
        EXPECT_EQ(11, cursor_cols[i]) << i;
    }
    EXPECT_NE(0, std::memcmp(value, "abc", 3));  // stored scrambled
    char text[8] = {};
    // SCRAMBLE_SHOW makes value_format return the readable text, which proves that the stored
    // bytes can be turned back.
    value_format(text, value, make_type_word(VT_SCRAMBLED, SCRAMBLE_SHOW), 6, nullptr);
    EXPECT_STREQ("abc", text);
}

TEST_F(Editor, YesNoCommitsAtOnceAndKeepsOtherBits) {
    one_field(make_type_word(VT_BIT, 3), 1);
    // The field owns bit 3 alone. With all bits set, "n" must clear just the 8, giving 0xFFF7.
    set<uint16_t>(0xFFFF);
    // "x" beeps and is ignored, while "n" ends the entry without Enter.
    EXPECT_EQ(1, run("xn"));
    EXPECT_EQ(0xFFF7, as<uint16_t>());
    EXPECT_EQ(1, error_beeps());
    EXPECT_EQ(1, run("Y"));
    EXPECT_EQ(0xFFFF, as<uint16_t>());
}

TEST_F(Editor, MenuChoiceField) {
    TestScreen& menu = make(0, 0, 3, 12);
    menu.item(0, 0, "Alpha", 1);
    menu.item(1, 0, "Beta", 2);
    menu.item(2, 0, "Gamma", 3);
    screen_register(&menu.rec, 61);
    Field& f = one_field(make_type_word(VT_MENU, 61), 6);
    // The two parameters are offsets from the field: the menu's top is 3 + 1 = 4 and its left 11 +
    // 2 = 13.
    f.edit_param1 = 1;  // the menu pops up one row below the field
    f.edit_param2 = 2;
    value[0] = 1;
    static std::vector<std::string> field_text;
    field_text.clear();
    // Called once for each of the three keys, before the key moves the highlight, so the first
    // entry is the item for the stored id 1.
    set_key_filter([](uint16_t) {
        field_text.push_back(screen_text(3, 11, 6));
        return 1;
    });
    EXPECT_EQ(1, run("<Down><Down><Enter>"));
    EXPECT_EQ(3, value[0]);
    // The menu window was moved next to the field.
    EXPECT_EQ(4, menu.rec.top);
    EXPECT_EQ(13, menu.rec.left);
    // While moving, the field shows the highlighted item.
    ASSERT_EQ(3u, field_text.size());
    EXPECT_EQ("Alpha ", field_text[0]);
    EXPECT_EQ("Beta  ", field_text[1]);
    EXPECT_EQ("Gamma ", field_text[2]);

    // Esc keeps the stored id.
    EXPECT_EQ(-1, run("<Down><Esc>"));
    EXPECT_EQ(3, value[0]);
    // A hot key typed ahead picks without the menu.
    field_text.clear();
    // No Enter follows: the hot key both chooses Beta and completes the field.
    EXPECT_EQ(1, run("b"));
    set_key_filter(nullptr);
    EXPECT_EQ(2, value[0]);
}

TEST_F(Editor, MenuChoiceOfADisabledItemShowsItsText) {
    TestScreen& menu = make(0, 0, 3, 12);
    menu.item(0, 0, "Alpha", 1);
    // The item is disabled, but its id 2 can still be the stored value and has to be shown as
    // such.
    menu.item(1, 0, "Beta", 2).flags |= FIELD_DISABLED;
    screen_register(&menu.rec, 61);
    Field& f = one_field(make_type_word(VT_MENU, 61), 6);
    value[0] = 2;
    form_show(60);
    EXPECT_EQ("Beta  ", screen_text(3, 11, 6));
    // Leaving the menu with Esc shows the stored choice as form_show does.
    EXPECT_EQ(-1, run("<Esc>"));
    EXPECT_EQ(2, value[0]);
    // The run has closed the form, so the text is checked in the field itself rather than on the
    // screen.
    EXPECT_STREQ("Beta", f.text);
}

}  // namespace
