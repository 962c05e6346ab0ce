// The two built-in dialogues: the confirm question in a form's message
// area and the yes/no question on the bottom rows.
#include <cstring>

#include "screen/dialog.h"
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/value.h"
#include "test_window_fixture.h"

namespace {

// Static storage lets the key filters, which capture nothing, record what they see. It outlives a
// single test, so each user clears it first.
std::vector<std::string>& rows_seen() {
    static std::vector<std::string> r;
    return r;
}

class Dialog : public WindowFixture {
protected:
    // A screen whose message area lies at absolute row 6, column 4.
    void area_screen(int width) {
        // Positions inside the screen start after its one-cell border: row 2 + 1 + 3 = 6 and
        // column 2 + 1 + 1 = 4.
        TestScreen& s = make(2, 2, 8, 70);
        s.rec.msg_row = 3;
        s.rec.msg_column = 1;
        s.rec.msg_width = uint8_t(width);
        screen_register(&s.rec, 70);
    }
};

TEST_F(Dialog, ConfirmAnswers) {
    struct Case {
        const char* keys;
        int answer;
    } cases[] = {
        {"<Enter>", 1},        // Yes is the initial item
        {"n", 0},
        {"<Right><Enter>", 0},
        {"<Right>Y", 1},
        {"<Esc>", 0},
    };
    area_screen(31);
    for (const Case& c : cases) {
        // A known pattern under the dialogue makes any cell it fails to put back show up in the
        // memcmp.
        fill_pattern();
        std::vector<uint8_t> before(video_memory(), video_memory() + VIDEO_BYTES);
        use_keys(c.keys);
        EXPECT_EQ(c.answer, confirm_data(70)) << c.keys;
        // The dialogue's own screen, number 1, must not stay registered after the answer.
        EXPECT_EQ(nullptr, screen_find(1));
        EXPECT_EQ(0, std::memcmp(before.data(), video_memory(), VIDEO_BYTES)) << c.keys;
    }
}

TEST_F(Dialog, ConfirmQuestionLaidOutOverTheArea) {
    area_screen(31);
    rows_seen().clear();
    // The filter runs before the key is acted on, while the question is still on the screen.
    // Returning 1 lets the key through.
    set_key_filter([](uint16_t) {
        rows_seen().push_back(screen_text(6, 4, 31));
        return 1;
    });
    use_keys("<Enter>");
    confirm_data(70);
    set_key_filter(nullptr);
    // k = (31 - 1) / 2 - 13 = 2 blanks, then the question and the items.
    ASSERT_EQ(1u, rows_seen().size());
    EXPECT_EQ("  Is all data correct? Yes No  ", rows_seen()[0]);
}

TEST_F(Dialog, ConfirmNeedsAWideEnoughArea) {
    // The question with its items takes 27 columns. At 26 the start would be 25 / 2 - 13 = -1, so
    // the call reports error 132 and answers 0.
    area_screen(26);
    EXPECT_EQ(0, confirm_data(70));
    ASSERT_EQ(1u, errors().size());
    EXPECT_EQ(132, errors()[0].first);
    EXPECT_EQ("SCREEN #70", errors()[0].second);
}

// Enter takes the default, while Esc means no even when the default is yes.
TEST_F(Dialog, AskYesNo) {
    struct Case {
        const char* keys;
        int default_yes;
        int answer;
    } cases[] = {
        {"<Enter>", 1, 1},
        {"<Enter>", 0, 0},
        {"n", 1, 0},
        {"y", 0, 1},
        {"<Esc>", 1, 0},
    };
    char area15[4] = {};
    // Gives area 15 a recognisable address and element size, since ask_yes_no uses that area for
    // its own answer.
    value_area_set(15, area15, 2);
    for (const Case& c : cases) {
        fill_pattern();
        std::vector<uint8_t> before(video_memory(), video_memory() + VIDEO_BYTES);
        use_keys(c.keys);
        EXPECT_EQ(c.answer, ask_yes_no("Overwrite the file", c.default_yes)) << c.keys;
        EXPECT_EQ(0, std::memcmp(before.data(), video_memory(), VIDEO_BYTES)) << c.keys;
    }
    // The borrowed value area is the program's again.
    EXPECT_EQ(area15, value_areas[15].base);
    EXPECT_EQ(2, value_areas[15].element_size);
}

TEST_F(Dialog, AskYesNoScreen) {
    rows_seen().clear();
    set_key_filter([](uint16_t) {
        // One key means one filter call: four bottom rows, then the attribute of the top left
        // corner, five entries in all.
        for (int r = 21; r <= 24; r++) rows_seen().push_back(screen_text(r, 0, 80));
        rows_seen().push_back(std::to_string(attr_at(21, 0)));
        return 1;
    });
    use_keys("<Enter>");
    EXPECT_EQ(1, ask_yes_no("Go on", 1));
    set_key_filter(nullptr);
    ASSERT_EQ(5u, rows_seen().size());
    EXPECT_EQ("\xC9\xCD\xCD", rows_seen()[0].substr(0, 3));
    // The question mark is added by ask_yes_no, and the default 1 appears as Y.
    EXPECT_EQ("\xBA Go on? Y", rows_seen()[1].substr(0, 10));
    EXPECT_EQ("\xBC", rows_seen()[3].substr(79, 1));
    EXPECT_EQ(std::to_string(colours_alert[7]), rows_seen()[4]);
}

}  // namespace
