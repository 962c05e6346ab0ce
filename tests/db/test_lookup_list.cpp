// Lookup lists over a set of the database: a form with a type-12 field and
// its list screen of four entries per page, driven by key scripts.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "platform/console.h"
#include "platform/video.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/lookup_list.h"
#include "screen/message_line.h"
#include "tests/screen/test_window_fixture.h"

namespace {

using namespace db_test;

// Set 10: a unique name key over ten records, and a number.
const char* kDictionary =
    "database ZAV version 1\n"
    "set 10 length 22\n"
    "field 0 name 2 12 text\n"
    "field 1 number 14 4 int32\n"
    "key 0 unique name\n"
    "key 1 unique number\n"
    "set 11 length 22\n"
    "field 0 name 2 12 text\n"
    "key 0 unique name\n";

const char* kNames[] = {"ADAMS", "BAKER", "BROOK", "BROWN", "BRYCE",
                        "CLARK", "DAVIS", "EVANS", "FROST", "GREEN"};

constexpr int kList = 200, kForm = 201, kListSet = 10, kEmptySet = 11;
// The list window: rows 5..12, columns 40..60, framed; interior rows 0..5.
constexpr int kListTop = 5, kListLeft = 40;
constexpr int kRowAbs = kListTop + 1, kColAbs = kListLeft + 1;
constexpr int kMsgRowAbs = kRowAbs + 5;

// The screen at every key read: the message area of the list, the four
// rows of entries and their attributes.
struct Snapshot {
    std::string message;
    std::string question;  // the first row of the yes/no question
    std::string rows[4];
    std::vector<uint8_t> attrs[4];
};
std::vector<Snapshot>& snapshots() {
    static std::vector<Snapshot> s;
    return s;
}

int snapshot_filter(uint16_t) {
    Snapshot s;
    s.message = screen_text(kMsgRowAbs, kColAbs, 19);
    s.message.erase(s.message.find_last_not_of(' ') + 1);
    s.question = screen_text(22, 2, 31);
    for (int r = 0; r < 4; ++r) {
        s.rows[r] = screen_text(kRowAbs + r, kColAbs, 19);
        for (int c = 0; c < 19; ++c) s.attrs[r].push_back(attr_at(kRowAbs + r, kColAbs + c));
    }
    snapshots().push_back(s);
    return 1;
}

int g_adds = 0;
// Adds HOWE to the list's set, as a program's add routine would.
int add_howe(void*) {
    ++g_adds;
    int s = kListSet;
    rec_clear(s);
    std::memcpy(set_buffer(s) + 2, "HOWE", 4);
    return rec_add(s);
}
int add_nothing(void*) {
    ++g_adds;
    return 0;
}
int add_to_empty(void*) {
    ++g_adds;
    rec_clear(kEmptySet);
    std::memcpy(set_buffer(kEmptySet) + 2, "FIRST", 5);
    return rec_add(kEmptySet);
}

class Lookup : public DbFixture {
protected:
    std::deque<TestScreen> screens;
    char value[13] = {};  // value area 0: the type-12 field
    uint8_t descriptor[LIST_DESCRIPTOR_SIZE] = {};
    ValueArea saved_area;
    Field* lookup_field = nullptr;

    void SetUp() override {
        DbFixture::SetUp();
        console_use_script("");
        video_init();
        msg_clear();
        pending_error = "";
        pending_info = "";
        fkey_index = 0;
        escape_flag = 0;
        explode_enabled = false;
        snapshots().clear();
        g_adds = 0;
        saved_area = value_areas[0];
        value_area_set(0, value, sizeof value);
        open_database(kDictionary, {kListSet, kEmptySet});
        list_hooks_install();
        ASSERT_NE(set_open(kListSet), nullptr);
        for (int i = 0; i < 10; ++i) add(kNames[i], i + 1);
        set_key_filter(snapshot_filter);
    }

    void TearDown() override {
        set_key_filter(nullptr);
        screen_unload_all();
        lookup_lists_install(nullptr);
        value_areas[0] = saved_area;
        DbFixture::TearDown();
    }

    void add(const char* name, int number) {
        rec_clear(kListSet);
        std::memcpy(set_buffer(kListSet) + 2, name, std::strlen(name));
        put32(set_buffer(kListSet) + 14, uint32_t(number));
        ASSERT_EQ(rec_add(kListSet), 1) << name;
    }

    // The list screen over `set` and the form with its type-12 field
    // (width 12, at absolute row 2, column 4; the list pops up 3 rows
    // below and 36 columns right of it).
    void make_screens(int set = kListSet) {
        TestScreen& list = screens.emplace_back(0, 0, 7, 20);
        list.rec.msg_row = 5;
        list.rec.msg_width = 19;
        list.rec.flags = SCREEN_SAVE_UNDER;
        Field& name = list.add(FIELD_DISPLAY, 0, 1, 12);
        name.text = list.keep("", 13);
        name.id = uint16_t(set << 8 | 0);
        name.type_word = make_type_word(VT_TEXT, 0);
        name.colour_slot = 0;
        if (set == kListSet) {
            Field& number = list.add(FIELD_DISPLAY, 0, 14, 4);
            number.text = list.keep("", 5);
            number.id = uint16_t(set << 8 | 1);
            number.type_word = make_type_word(VT_INT32, 0);
            number.colour_slot = 1;  // the hot-key slot: keeps its colour under the bar
        }
        descriptor[0x02] = 0;  // entries on interior rows 0..3
        descriptor[0x03] = 3;
        descriptor[0x04] = 1;
        descriptor[0x05] = 4;
        descriptor[0x08] = 0;  // the bar over the 19 interior columns
        descriptor[0x09] = 19;
        descriptor[0x1E] = 1;
        descriptor[0x29] = 0;  // key 0: the name
        descriptor[0x2C] = uint8_t(set);
        list.rec.list_descriptor = descriptor;
        list.rec.colours[SLOT_HOTKEY] = 0x1E;
        list.rec.colours[SLOT_CURRENT] = 0x70;
        list.rec.flags |= SCREEN_OWN_COLOURS;
        screen_register(&list.rec, kList);

        TestScreen& form = screens.emplace_back(1, 2, 4, 30);
        form.rec.msg_row = 1;
        form.rec.msg_width = 20;
        Field& f = form.data(FIELD_INPUT, 0, 1, 12, make_type_word(VT_LOOKUP, kList), 0, 0, 1);
        f.edit_param1 = 3;
        f.edit_param2 = 36;
        lookup_field = &f;
        screen_register(&form.rec, kForm);
    }

    int run(const char* initial, const char* keys) {
        std::memset(value, 0, sizeof value);
        std::strncpy(value, initial, sizeof value - 1);
        console_use_script(keys);
        snapshots().clear();
        return form_edit(kForm, FORM_OPEN | FORM_CLOSE, 0, nullptr, -1, 0);
    }

    static std::string name_at(const Snapshot& s, int row) { return s.rows[row].substr(1, 5); }
    // The row the bar is on in the snapshot, -1 when none.
    static int bar_row(const Snapshot& s) {
        for (int r = 0; r < 4; ++r)
            if (s.attrs[r][0] == 0x70) return r;
        return -1;
    }
    std::string current_name() const {
        return std::string(reinterpret_cast<const char*>(set_buffer(kListSet) + 2));
    }
};

TEST_F(Lookup, TypingNarrowsToTheFirstKeyWithThatStart) {
    make_screens();
    EXPECT_EQ(1, run("", "BROX<Enter>"));
    ASSERT_EQ(5u, snapshots().size());
    // Before the first key the list shows the page from ADAMS.
    EXPECT_EQ("ADAMS", name_at(snapshots()[0], 0));
    EXPECT_EQ(0, bar_row(snapshots()[0]));
    // B, R: BAKER then BROOK; O keeps BROOK. The page is built around the
    // record, one entry before it.
    const Snapshot& after_bro = snapshots()[3];
    EXPECT_EQ("BROOK", name_at(after_bro, bar_row(after_bro)));
    EXPECT_EQ("BAKER", name_at(after_bro, 0));
    // While text is typed, the bar covers only its three characters.
    int r = bar_row(after_bro);
    EXPECT_EQ(0x70, after_bro.attrs[r][2]);
    EXPECT_NE(0x70, after_bro.attrs[r][3]);
    // X matches nothing: "End of List.", the text stays BRO.
    const Snapshot& after_x = snapshots()[4];
    EXPECT_EQ("End of List.", after_x.message);
    EXPECT_EQ("BROOK", name_at(after_x, bar_row(after_x)));
    EXPECT_STREQ("BROOK", value);
    EXPECT_EQ("BROOK", current_name());
}

TEST_F(Lookup, MovingKeys) {
    make_screens();
    struct Case {
        const char* start;
        const char* keys;
        const char* picked;
        const char* last_message;  // the message area at the last key
    } cases[] = {
        {"", "<Down><Down><Enter>", "BROOK", ""},
        {"", "<Up><Enter>", "ADAMS", "Beginning of List."},
        {"", "<PgDn><Enter>", "BRYCE", ""},
        {"", "<PgDn><PgDn><Enter>", "GREEN", "End of List."},
        {"", "<End><PgUp><Enter>", "CLARK", ""},
        {"", "<End><PgUp><PgUp><Enter>", "ADAMS", "Beginning of List."},
        {"CLARK", "<Home><Enter>", "ADAMS", "Beginning of List."},
        {"", "<End><Enter>", "GREEN", "End of List."},
        {"GREEN", "<Down><Enter>", "GREEN", "End of List."},
        {"", "B<BS><Down><Enter>", "BROOK", ""},
        {"", "<Tab>", "ADAMS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.keys);
        EXPECT_EQ(1, run(c.start, c.keys));
        EXPECT_STREQ(c.picked, value);
        ASSERT_FALSE(snapshots().empty());
        EXPECT_EQ(c.last_message, snapshots().back().message);
    }
}

TEST_F(Lookup, DownOnTheLastRecordKeepsTheBarOnTheLastRow) {
    make_screens();
    EXPECT_EQ(1, run("GREEN", "<Down><Enter>"));
    ASSERT_EQ(2u, snapshots().size());
    for (const Snapshot& s : snapshots()) {
        EXPECT_EQ("DAVIS", name_at(s, 0));
        EXPECT_EQ("GREEN", name_at(s, 3));
        EXPECT_EQ(3, bar_row(s));
    }
}

TEST_F(Lookup, AnExistingKeyOpensOnItsRecordAndEscPutsTheRecordsBack) {
    make_screens();
    ASSERT_EQ(1, rec_first(kListSet));
    uint32_t before = rec_position(kListSet);
    EXPECT_EQ(-1, run("CLARK", "<Down><Down><Esc>"));
    const Snapshot& first = snapshots()[0];
    EXPECT_EQ("BRYCE", name_at(first, 0));
    EXPECT_EQ("CLARK", name_at(first, 1));
    EXPECT_EQ(1, bar_row(first));
    // The bar over the number keeps its foreground on the bar's background.
    EXPECT_EQ(0x70, first.attrs[1][0]);
    EXPECT_EQ(0x7E, first.attrs[1][14]);
    // Esc: the field keeps its value, the set is back on ADAMS, and the
    // walk goes on from there.
    EXPECT_STREQ("CLARK", value);
    EXPECT_EQ(before, rec_position(kListSet));
    EXPECT_EQ("ADAMS", current_name());
    ASSERT_EQ(1, rec_next(kListSet));
    EXPECT_EQ("BAKER", current_name());
}

TEST_F(Lookup, ShiftTabLeavesWithoutAPickAndTheSetKeepsItsKey) {
    make_screens();
    set_select_key(kListSet, 1);  // the program walks by number
    ASSERT_EQ(1, rec_last(kListSet));
    // The only field of the form: stepping back from it ends the pass.
    EXPECT_EQ(1, run("", "<Down><S-Tab>"));
    EXPECT_STREQ("", value);
    EXPECT_EQ(0, escape_flag);
    EXPECT_EQ(1, set_current_key(kListSet));
    EXPECT_EQ("GREEN", current_name());
    ASSERT_EQ(1, rec_prev(kListSet));
    EXPECT_EQ("FROST", current_name());
}

TEST_F(Lookup, AMissingKeyAsksWhetherToUpdateIt) {
    make_screens();
    // No: the typed text stays.
    EXPECT_EQ(1, run("CARTER", "<idle 1>N"));
    EXPECT_STREQ("CARTER", value);
    ASSERT_EQ(1u, snapshots().size());
    EXPECT_EQ("VALUE NOT FOUND.  Update value?", snapshots()[0].question);
    // Yes: the list opens on the next key, CLARK.
    EXPECT_EQ(1, run("CARTER", "<idle 1>Y<Enter>"));
    EXPECT_STREQ("CLARK", value);
    EXPECT_EQ("CLARK", name_at(snapshots()[1], bar_row(snapshots()[1])));
}

TEST_F(Lookup, AddKeyTakesTheNewRecord) {
    make_screens();
    lookup_field->lookup_add = add_howe;
    EXPECT_EQ(1, run("", "<F3>"));
    EXPECT_EQ(1, g_adds);
    EXPECT_STREQ("HOWE", value);
    // An add routine that adds nothing leaves the list running.
    lookup_field->lookup_add = add_nothing;
    EXPECT_EQ(1, run("", "<F3><Down><Enter>"));
    EXPECT_EQ(2, g_adds);
    EXPECT_STREQ("BAKER", value);
}

TEST_F(Lookup, EmptyList) {
    make_screens(kEmptySet);
    // Without an add routine: the message, a key, and the field is left
    // as by Esc.
    EXPECT_EQ(-1, run("", "x"));
    EXPECT_EQ(1, escape_flag);
    ASSERT_EQ(1u, snapshots().size());
    EXPECT_EQ("LIST EMPTY.  Press", snapshots()[0].message.substr(0, 18));
    // With one: the first entry is added and taken.
    lookup_field->lookup_add = add_to_empty;
    EXPECT_EQ(1, run("", ""));
    EXPECT_STREQ("FIRST", value);
    EXPECT_EQ(1, g_adds);
}

TEST_F(Lookup, ListsOpenTheirSetsAndCloseThemOnUnload) {
    set_close(kListSet);
    ASSERT_EQ(0, set_is_open(kListSet));
    make_screens();
    EXPECT_EQ(1, set_is_open(kListSet));
    EXPECT_EQ(1, run("BAKER", "<Enter>"));
    EXPECT_STREQ("BAKER", value);
    screen_unload(kForm);
    screen_unload(kList);
    EXPECT_EQ(0, set_is_open(kListSet));
    EXPECT_TRUE(reports().empty());
}

TEST_F(Lookup, Errors) {
    // A list screen without a descriptor: 126.
    TestScreen& plain = screens.emplace_back(0, 0, 5, 20);
    screen_register(&plain.rec, 90);
    EXPECT_EQ(nullptr, list_descriptor(90));
    ASSERT_EQ(1u, reports().size());
    EXPECT_EQ(126, reports()[0].code);
    EXPECT_EQ("SCREEN #90", reports()[0].detail);
    // A list opened without a database: 131.
    reports().clear();
    db_close();
    set_error_hook(record_report);
    TestScreen& list = screens.emplace_back(0, 0, 5, 20);
    descriptor[0x05] = 1;
    descriptor[0x1E] = 1;
    descriptor[0x2C] = kListSet;
    list.rec.list_descriptor = descriptor;
    screen_register(&list.rec, 91);
    ASSERT_EQ(1u, reports().size());
    EXPECT_EQ(131, reports()[0].code);
    EXPECT_EQ("SCREEN #91", reports()[0].detail);
}

}  // namespace
