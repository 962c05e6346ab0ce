// Menus: stepping between items, the keys of the menu loop, hot keys, tab
// mode, restart mode and the callbacks.
#include "screen/display.h"
#include "screen/keyboard.h"
#include "screen/menu.h"
#include "test_window_fixture.h"

namespace {

class Menu : public WindowFixture {
protected:
    // A 2 x 2 grid of items inside a frame at rows 5..8, columns 10..40:
    //   row 0: "Open" (id 1) at column 2,  "Save" (id 2) at column 12
    //   row 1: "Quit" (id 3) at column 2,  "Help" (id 4) at column 12
    TestScreen& grid(int number = 30) {
        TestScreen& s = make(5, 10, 8, 40);
        s.item(0, 2, "Open", 1);
        s.item(0, 12, "Save", 2);
        s.item(1, 2, "Quit", 3);
        s.item(1, 12, "Help", 4, 1);  // hot key 'e'
        screen_register(&s.rec, number);
        return s;
    }
    Field* by_id(TestScreen& s, int id) {
        for (Field& f : s.fields)
            if (f.id == id) return &f;
        return nullptr;
    }
};

TEST_F(Menu, FieldStepByPosition) {
    TestScreen& s = grid();
    struct Case {
        int from, direction, to;
    } cases[] = {
        {1, 2, 2},  // Right
        {2, 2, 3},  // Right from the row's end: next row
        {4, 2, 1},  // Right from the last: wraps to the first
        {1, 0, 4},  // Left from the first wraps to the last
        {1, 3, 3},  // Down (column order)
        {3, 3, 2},  // Down from the column's end: next column
        {4, 7, 1},  // first in column order
        {1, 5, 4},  // last in column order
        {3, 6, 1},  // first in row order
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.to, field_step(&s.rec, by_id(s, c.from), c.direction, GROUP_MENU)->id)
            << c.from << " dir " << c.direction;
}

TEST_F(Menu, FieldAtKeyZeroIsNeverFoundGoingForwardFromZero) {
    TestScreen& s = make(0, 0, 5, 30);
    s.item(0, 0, "Corner", 1);
    s.item(1, 0, "Below", 2);
    screen_register(&s.rec, 31);
    EXPECT_EQ(2, field_step(&s.rec, nullptr, 6, GROUP_MENU)->id);
    // Backward searches keep the lower bound 0 open as well.
    EXPECT_EQ(2, field_step(&s.rec, by_id(s, 2), 0, GROUP_MENU)->id);
}

TEST_F(Menu, FieldStepByTabNumber) {
    TestScreen& s = make(0, 0, 10, 40);
    s.data(FIELD_INPUT, 0, 0, 2, 0, 0, 0, 5).id = 1;
    s.data(FIELD_INPUT, 1, 0, 2, 0, 0, 0, 2).id = 2;
    s.data(FIELD_DISPLAY, 2, 0, 2, 0, 0, 0, 1).id = 3;  // other group: never chosen
    s.data(FIELD_INPUT, 3, 0, 2, 0, 0, 0, 9).id = 4;
    screen_register(&s.rec, 32);
    EXPECT_EQ(2, field_step(&s.rec, nullptr, 8, GROUP_INPUT)->id);
    EXPECT_EQ(1, field_step(&s.rec, by_id(s, 2), 9, GROUP_INPUT)->id);
    EXPECT_EQ(nullptr, field_step(&s.rec, by_id(s, 4), 9, GROUP_INPUT));
    EXPECT_EQ(1, field_step(&s.rec, by_id(s, 4), 10, GROUP_INPUT)->id);
    // Nothing smaller but more than one field in the group: stays put.
    EXPECT_EQ(2, field_step(&s.rec, by_id(s, 2), 10, GROUP_INPUT)->id);
    EXPECT_EQ(4, field_step(&s.rec, nullptr, 11, GROUP_INPUT)->id);
}

TEST_F(Menu, ItemsDrawWithHotKeysAndDisabledSlot) {
    TestScreen& s = grid();
    by_id(s, 3)->flags |= FIELD_DISABLED;
    screen_open(30);
    menu_items_draw(30);
    EXPECT_EQ("Open", screen_text(6, 13, 4));
    EXPECT_EQ(s.rec.colours[SLOT_HOTKEY], attr_at(6, 13));
    EXPECT_EQ(s.rec.colours[0], attr_at(6, 14));
    EXPECT_EQ(s.rec.colours[SLOT_HOTKEY], attr_at(7, 24));  // the 'e' of Help
    EXPECT_EQ(s.rec.colours[SLOT_DISABLED], attr_at(7, 13));
    EXPECT_EQ(s.rec.colours[SLOT_DISABLED], attr_at(7, 14));
}

// The keys of the loop: each script ends on an item.
TEST_F(Menu, KeysPickItems) {
    struct Case {
        const char* keys;
        int initial, chosen;
    } cases[] = {
        {"<Enter>", 2, 2},
        {"<Enter>", 99, 1},              // unknown initial id: first in row order
        {"<Right><Right><Enter>", 1, 3},
        {"<Down><Enter>", 2, 4},
        {"<End><Home><Enter>", 2, 1},
        {"<PgDn><Enter>", 1, 4},
        {"q", 1, 3},                     // hot key, upper-cased compare
        {"E", 1, 4},                     // hot key at position 1
        {"<Right><Right><Esc>", 2, 2},   // Esc restores the initial item
        {"z<Enter>", 1, 1},              // no such hot key: beep, go on
    };
    for (const Case& c : cases) {
        grid();
        use_keys(c.keys);
        EXPECT_EQ(c.chosen, menu_run(30, c.initial, MENU_OPEN | MENU_CLOSE | MENU_UNLOAD)) << c.keys;
        EXPECT_EQ(nullptr, screen_find(30));
    }
    EXPECT_EQ(1, error_beeps());
}

TEST_F(Menu, DisabledItemsAreSkipped) {
    TestScreen& s = grid();
    by_id(s, 2)->flags |= FIELD_DISABLED;
    use_keys("<Right><Enter>s<Enter>");
    MenuState st;
    screen_open(30);
    EXPECT_EQ(3, menu_loop(30, 1, 0, &st, nullptr));
    EXPECT_EQ(1, st.result);
    EXPECT_EQ(1, menu_loop(30, 1, 0, &st, nullptr));  // 's' beeps, Enter on Open
    EXPECT_EQ(1, error_beeps());
}

TEST_F(Menu, HighlightFollowsTheCurrentItem) {
    TestScreen& s = grid();
    screen_open(30);
    menu_items_draw(30);
    use_keys("<Right>");
    MenuState st;
    // The script ends after Right: check the screen from the item hook of
    // the next pass, then leave with Esc through the key filter.
    static TestScreen* shown;
    static int hook_calls;
    shown = &s;
    hook_calls = 0;
    menu_item_hook = [](int, int id) {
        if (++hook_calls == 2) {
            EXPECT_EQ(2, id);
            EXPECT_EQ(shown->rec.colours[SLOT_CURRENT], attr_at(6, 23));
            EXPECT_EQ(shown->rec.colours[SLOT_HOTKEY], attr_at(6, 13));
            console_use_script("<Esc>");
        }
    };
    EXPECT_EQ(1, menu_loop(30, 1, 0, &st, nullptr));
    menu_item_hook = nullptr;
    EXPECT_EQ(-1, st.result);
    EXPECT_EQ(2, hook_calls);
    // The result is set: every item in slot 0 with its hot key.
    EXPECT_EQ(s.rec.colours[SLOT_HOTKEY], attr_at(6, 13));
    EXPECT_EQ(s.rec.colours[0], attr_at(6, 14));
}

TEST_F(Menu, TabModeAndAcceptKey) {
    struct Case {
        const char* keys;
        uint16_t mask;
        int result;
    } cases[] = {
        {"<Tab>", 0, 1},
        {"<S-Tab>", 0, -1},
        {"<F9>", fkey_bit(9), 1},   // accept_fkey
        {"<F5>", fkey_bit(5), -1},  // another function key of the mask
    };
    grid();
    screen_open(30);
    for (const Case& c : cases) {
        use_keys(c.keys);
        MenuState st;
        st.tab_mode = 1;
        st.key_mask = c.mask;
        menu_loop(30, 2, 0, &st, nullptr);
        EXPECT_EQ(c.result, st.result) << c.keys;
    }
    // Outside tab mode Tab is refused.
    use_keys("<Tab><Enter>");
    MenuState st;
    EXPECT_EQ(2, menu_loop(30, 2, 0, &st, nullptr));
    EXPECT_EQ(1, error_beeps());
}

TEST_F(Menu, HelpKeyReachesTheHelpHookWithTheScreensContext) {
    TestScreen& s = grid();
    s.rec.help_context = 12;
    static int context;
    context = 0;
    set_help_hook([](int c) { context = c; });
    use_keys("<F1><Enter>");
    EXPECT_EQ(1, menu_run(30, 1, MENU_OPEN | MENU_CLOSE));
    EXPECT_EQ(12, context);
}

TEST_F(Menu, NoItemsIsError128) {
    TestScreen& s = make(0, 0, 3, 10);
    s.data(FIELD_INPUT, 0, 0, 2, 0, 0);
    screen_register(&s.rec, 33);
    MenuState st;
    EXPECT_EQ(5, menu_loop(33, 5, 0, &st, nullptr));
    ASSERT_EQ(1u, errors().size());
    EXPECT_EQ(128, errors()[0].first);
    EXPECT_EQ("SCREEN #33", errors()[0].second);
}

TEST_F(Menu, RestartModeTakesTheStoredKey) {
    grid();
    fill_screen('.', 0x07);
    MenuState st;
    st.key = 'S';
    EXPECT_EQ(2, menu_loop(30, 1, 1, &st, nullptr));
    EXPECT_EQ(1, st.result);
    EXPECT_EQ("....", screen_text(6, 23, 4));  // picked without showing the menu

    // A key that is no hot key opens the menu, which then runs normally and
    // is closed again at the end.
    use_keys("<Down><Enter>");
    MenuState st2;
    st2.key = '!';
    EXPECT_EQ(3, menu_loop(30, 1, 1, &st2, nullptr));
    EXPECT_EQ(1, error_beeps());
    EXPECT_EQ("    ", screen_text(6, 13, 4));  // shown, then closed
    EXPECT_EQ(" ", screen_text(5, 10, 1));
}

TEST_F(Menu, ItemChangeCallbackReportsEachMove) {
    grid();
    screen_open(30);
    static std::vector<std::pair<int, int>> calls;
    calls.clear();
    use_keys("<Right><Enter>");
    MenuState st;
    st.callback_id = 9;
    menu_loop(30, 1, 0, &st, [](MenuState*, int id, int running) { calls.emplace_back(id, running); });
    std::vector<std::pair<int, int>> want = {{1, 1}, {2, 1}, {2, 0}};
    EXPECT_EQ(want, calls);
}

}  // namespace
