// The suite's screen file as the build makes it from data/screens: every
// screen the modules open loads and draws, its fields are bound the way the
// jobs fill them and fit the record fields behind them, and the help
// contexts and topics form a walk without dead ends.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "screen/date.h"
#include "screen/form.h"
#include "screen/menu.h"
#include "screen/screen_file.h"
#include "screen/value.h"
#include "test_window_fixture.h"

namespace {

// Every screen number the module programs open.
const int k_table[] = {3,  4,  5,  6,  7,  8,  9,  10, 16, 22, 23, 24, 25, 41, 42, 45,
                       46, 47, 50, 54, 56, 58, 61, 62, 64, 65, 66, 68, 111};

constexpr uint16_t area_id(int n) { return static_cast<uint16_t>(0x6300 | n); }
constexpr uint16_t set0_id(int n) { return static_cast<uint16_t>(n); }

// Set 0 of the dictionary source: field number -> (length, type name).
std::map<int, std::pair<int, std::string>> set0_fields() {
    std::map<int, std::pair<int, std::string>> out;
    std::ifstream in(std::string(ZAV_SOURCE_DIR) + "/data/zav.dict");
    std::string line;
    bool in_set0 = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w;
        words >> w;
        if (w == "set") {
            int n = -1;
            words >> n;
            in_set0 = n == 0;
        } else if (w == "field" && in_set0) {
            int number = 0, offset = 0, length = 0;
            std::string name, type;
            words >> number >> name >> offset >> length >> type;
            out[number] = {length, type};
        }
    }
    return out;
}

// The zeroed memory behind every value area: 16 occurrences of 256 bytes.
constexpr int k_element = 256;
uint8_t g_areas[16][16 * k_element];

class SuiteScreens : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
        std::string host = std::string(ZAV_SUITE_DIR) + "/ZAV.SCN";
        ASSERT_TRUE(std::ifstream(host).good()) << host << " is missing: build the zav_screens target";
        std::string dos = dos_from_host(host);
        ASSERT_FALSE(dos.empty()) << host << " lies on no DOS drive";
        ASSERT_EQ(screen_file_open(dos.c_str()), 0);
        std::memset(g_areas, 0, sizeof g_areas);
        for (int a = 0; a < 16; ++a) value_area_set(a, g_areas[a], k_element);
    }

    void TearDown() override {
        screen_unload_all();
        screen_file_close();
        for (int a = 0; a < 16; ++a) value_area_set(a, nullptr, 0);
        WindowFixture::TearDown();
    }

    ScreenRecord* get(int number) {
        ScreenRecord* rec = screen_get(number);
        EXPECT_NE(rec, nullptr) << "screen " << number;
        return rec;
    }

    static std::vector<Field*> fields_of(ScreenRecord* rec) {
        std::vector<Field*> out;
        for (Field* f = rec->fields; f; f = f->next) out.push_back(f);
        return out;
    }

    static Field* find(ScreenRecord* rec, uint16_t id, int occurrence) {
        for (Field* f = rec->fields; f; f = f->next)
            if (field_is_data(f->flags) && f->id == id && f->id2 == occurrence) return f;
        return nullptr;
    }
};

TEST_F(SuiteScreens, EveryScreenOfTheTableOpensFramedAndTitled) {
    for (int n : k_table) {
        SCOPED_TRACE("screen " + std::to_string(n));
        ScreenRecord* rec = screen_open(n);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(rec->border_width, 1);
        const uint8_t corners[2] = {0xDA, 0xC9};
        ASSERT_LT(rec->box_style, 2);
        EXPECT_EQ(screen_text(rec->top, rec->left, 1)[0], char(corners[rec->box_style]));
        EXPECT_EQ(screen_text(rec->bottom, rec->right, 1)[0], char(rec->box_style ? 0xBC : 0xD9));
        // The title stands after its junction and a blank, in its slot.
        ASSERT_NE(rec->title, nullptr);
        ASSERT_GT(rec->title_offset, 0);
        std::string title = rec->title;
        int col = rec->left + rec->title_offset + 2;
        EXPECT_EQ(screen_text(rec->top, col, int(title.size())), title);
        EXPECT_EQ(attr_at(rec->top, col), screen_attr(rec, rec->title_slot & 0x0F));
        EXPECT_EQ(screen_close(n), 0);
        EXPECT_EQ(screen_unload(n), 0);
    }
    EXPECT_TRUE(errors().empty()) << errors()[0].first << " " << errors()[0].second;
}

// Texts fill their fields with digits; the drawn cells must show them at
// the field's place, and every data field in its own slot.
TEST_F(SuiteScreens, DataFieldsAndItemsDrawInTheirPlaces) {
    for (int n : k_table) {
        SCOPED_TRACE("screen " + std::to_string(n));
        ScreenRecord* rec = screen_open(n);
        ASSERT_NE(rec, nullptr);
        for (Field* f : fields_of(rec)) {
            if (!field_is_data(f->flags) || type_of(f->type_word) != VT_TEXT) continue;
            auto* p = static_cast<char*>(value_address(f->id, f->id2));
            ASSERT_NE(p, nullptr);
            for (int i = 0; i < f->width; ++i) p[i] = char('0' + (i + 1) % 10);
        }
        form_show(n);
        menu_items_draw(n);
        for (Field* f : fields_of(rec)) {
            int row = screen_abs_row(rec, f->row), col = screen_abs_col(rec, f->column);
            if (field_is_data(f->flags)) {
                EXPECT_EQ(attr_at(row, col), screen_attr(rec, f->colour_slot)) << "field " << f->id;
                if (type_of(f->type_word) != VT_TEXT) continue;
                std::string want;
                for (int i = 0; i < f->width; ++i) want += char('0' + (i + 1) % 10);
                EXPECT_EQ(screen_text(row, col, f->width), want) << "field " << f->id;
            } else {
                std::string text = f->text;
                EXPECT_EQ(screen_text(row, col, int(text.size())), text);
                EXPECT_EQ(attr_at(row, col + f->hot_key_or_tab), screen_attr(rec, 1)) << text;
            }
        }
        screen_close(n);
        screen_unload(n);
        std::memset(g_areas, 0, sizeof g_areas);
    }
    EXPECT_TRUE(errors().empty());
}

// Two fields of one screen never share a cell: each would overwrite the other.
TEST_F(SuiteScreens, FieldsOfAScreenNeverOverlap) {
    for (int n = 0; n <= screen_file_highest(); ++n) {
        ErrorLog::entries().clear();
        ScreenRecord* rec = screen_get(n);
        if (!rec) continue;
        SCOPED_TRACE("screen " + std::to_string(n));
        std::vector<Field*> all = fields_of(rec);
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                const Field* a = all[i];
                const Field* b = all[j];
                if (a->row != b->row) continue;
                bool apart = a->column + a->width <= b->column || b->column + b->width <= a->column;
                EXPECT_TRUE(apart) << "fields " << a->id << " and " << b->id << " on row " << int(a->row);
            }
        screen_unload(n);
    }
}

// How the jobs reach the fields: identifier, occurrence, group, type, and
// the widest text the memory behind the field holds.
struct Binding {
    int screen;
    uint16_t id;
    int occurrence;
    int group;
    int type;
    int max_width;  // 0 = not a text
};

const Binding k_bindings[] = {
    {4, area_id(14), 0, GROUP_DISPLAY, VT_TEXT, 67},
    {4, area_id(15), 0, GROUP_DISPLAY, VT_TEXT, 67},
    {16, area_id(0), 0, GROUP_DISPLAY, VT_TEXT, 67},
    {16, area_id(1), 0, GROUP_DISPLAY, VT_INT32, 0},
    {16, area_id(2), 0, GROUP_DISPLAY, VT_INT32, 0},
    {54, area_id(0), 0, GROUP_DISPLAY, VT_TEXT, 67},
    {54, area_id(1), 0, GROUP_DISPLAY, VT_INT32, 0},
    {54, area_id(2), 0, GROUP_DISPLAY, VT_INT32, 0},
    {56, area_id(0), 0, GROUP_DISPLAY, VT_TEXT, 67},
    {56, area_id(1), 0, GROUP_DISPLAY, VT_INT32, 0},
    {41, area_id(0), 0, GROUP_DISPLAY, VT_TEXT, 67},
    {41, area_id(1), 0, GROUP_DISPLAY, VT_TEXT, 30},
    {41, area_id(2), 0, GROUP_DISPLAY, VT_INT32, 0},
    {42, area_id(0), 0, GROUP_DISPLAY, VT_TEXT, 67},
    {42, area_id(1), 0, GROUP_DISPLAY, VT_TEXT, 30},
    {42, area_id(2), 0, GROUP_DISPLAY, VT_INT32, 0},
    {45, area_id(0), 0, GROUP_INPUT, VT_TEXT, 80},
    {45, area_id(1), 0, GROUP_INPUT, VT_DATE, 0},
    {45, area_id(2), 0, GROUP_INPUT, VT_TIME, 0},
    {46, area_id(0), 0, GROUP_DISPLAY, VT_INT32, 0},
    {62, area_id(0), 0, GROUP_DISPLAY, VT_TEXT, 80},
    {62, area_id(1), 0, GROUP_DISPLAY, VT_DATE, 0},
    {62, area_id(2), 0, GROUP_DISPLAY, VT_TIME, 0},
    {64, area_id(4), 0, GROUP_DISPLAY, VT_TEXT, 3},
    {66, area_id(4), 0, GROUP_DISPLAY, VT_TEXT, 3},
    {47, area_id(0), 0, GROUP_DISPLAY, VT_TEXT, 8},
    {47, set0_id(12), 0, GROUP_INPUT, VT_TEXT, 0},
    {22, set0_id(3), 0, GROUP_INPUT, VT_TEXT, 0},
    {22, set0_id(4), 0, GROUP_INPUT, VT_TEXT, 0},
    {22, set0_id(5), 0, GROUP_INPUT, VT_TEXT, 0},
    {22, set0_id(6), 0, GROUP_INPUT, VT_TEXT, 0},
    {24, set0_id(13), 0, GROUP_INPUT, VT_MENU, 0},
    {24, set0_id(14), 0, GROUP_INPUT, VT_TEXT, 0},
    {24, set0_id(14), 4, GROUP_INPUT, VT_TEXT, 0},
    {25, set0_id(8), 0, GROUP_INPUT, VT_TEXT, 0},
    {25, set0_id(9), 0, GROUP_INPUT, VT_BIT, 0},
    {25, set0_id(11), 0, GROUP_INPUT, VT_TEXT, 0},
};

TEST_F(SuiteScreens, FieldsAreBoundAsTheJobsFillThem) {
    for (const Binding& b : k_bindings) {
        SCOPED_TRACE("screen " + std::to_string(b.screen) + " field " + std::to_string(b.id) + "/" +
                     std::to_string(b.occurrence));
        ScreenRecord* rec = get(b.screen);
        ASSERT_NE(rec, nullptr);
        Field* f = find(rec, b.id, b.occurrence);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(field_group(f->flags), b.group);
        EXPECT_EQ(type_of(f->type_word), b.type);
        if (b.max_width) {
            EXPECT_LE(f->width, b.max_width);
        }
    }
}

// The forms start where the jobs start them, and show their messages.
TEST_F(SuiteScreens, FormsAndTheSetupMenuStartWhereTheJobsStartThem) {
    const std::pair<int, uint16_t> starts[] = {
        {22, set0_id(3)}, {24, set0_id(14)}, {25, set0_id(8)}, {45, area_id(0)}, {47, set0_id(12)}};
    for (auto [screen, id] : starts) {
        SCOPED_TRACE("screen " + std::to_string(screen));
        ScreenRecord* rec = get(screen);
        ASSERT_NE(rec, nullptr);
        Field* f = form_find_field(rec, id, 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(field_group(f->flags), GROUP_INPUT);
        EXPECT_EQ(f->id2, 0);
        EXPECT_GT(rec->msg_width, 0);
        // Function keys would end the form as a cancel: only Esc may.
        EXPECT_EQ(rec->key_mask, 0);
    }
    ScreenRecord* menu = get(23);
    ASSERT_NE(menu, nullptr);
    std::set<int> ids;
    for (Field* f : fields_of(menu))
        if (field_group(f->flags) == GROUP_MENU) ids.insert(f->id);
    EXPECT_EQ(ids, (std::set<int>{0, 1, 3}));
    // The longest item description must fit the message area.
    EXPECT_GE(menu->msg_width, int(std::strlen("Set up editor/viewer for search/analysis modules")));
}

// The forms as a user fills them: the character options of the scenario
// fields, the layout chosen in the pop-up menu, the date and time typed
// under their pictures. (Set 0 fields reach the value areas of their low
// byte here, as no database resolver is installed.)
TEST_F(SuiteScreens, FormsTakeWhatTheUserTypes) {
    use_keys("cd,e<Enter><Enter><Enter><Enter><Enter><Down><Enter>");
    EXPECT_EQ(form_edit(24, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, nullptr, set0_id(14), 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(g_areas[14]), "CD,E");  // made upper case
    EXPECT_EQ(g_areas[13][0], 1);                                 // the second layout

    use_keys("*.c @files.lst<Enter>05Jan2027<Enter>12:30:00<Enter>");
    EXPECT_EQ(form_edit(45, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, nullptr, area_id(0), 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(g_areas[0]), "*.c @files.lst");
    uint16_t date = 0, time = 0;
    std::memcpy(&date, g_areas[1], 2);
    std::memcpy(&time, g_areas[2], 2);
    EXPECT_EQ(date, day_number(2027, 1, 5));
    EXPECT_EQ(time, 12 * 2048 + 30 * 32);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(std::string(pending_error), "");
}

// A field bound to the configuration record must fit the record field: a
// wider text would overwrite the next field, a number of the wrong size
// would read beside its own.
TEST_F(SuiteScreens, ConfigurationFieldsFitTheDictionary) {
    auto dict = set0_fields();
    ASSERT_FALSE(dict.empty());
    // The dictionary's name of each value type a screen field may carry.
    const char* const names[] = {"uint8", "uint16", "int16", "int32", "double", "text",
                                 "picture", "bit", "date", "time"};
    int checked = 0;
    for (int n = 0; n <= screen_file_highest(); ++n) {
        ErrorLog::entries().clear();
        ScreenRecord* rec = screen_get(n);
        if (!rec) continue;
        for (Field* f : fields_of(rec)) {
            if (!field_is_data(f->flags) || (f->id >> 8) != 0) continue;
            SCOPED_TRACE("screen " + std::to_string(n) + " field 0." + std::to_string(f->id));
            auto it = dict.find(f->id & 0xFF);
            ASSERT_NE(it, dict.end());
            auto [length, type] = it->second;
            int t = type_of(f->type_word);
            if (t == VT_MENU) {
                EXPECT_EQ(type, "uint8");  // the chosen item id, one byte
            } else {
                ASSERT_LE(t, VT_TIME);
                EXPECT_EQ(type, names[t]);
                if (t == VT_TEXT) {
                    EXPECT_LE(f->width, length);
                }
            }
            ++checked;
        }
        screen_unload(n);
    }
    EXPECT_GT(checked, 0);
}

// The drive tables: a row per drive with the letter, the label and the
// layout's columns, the totals in occurrence 15, each text within its area.
TEST_F(SuiteScreens, DriveTablesShowEveryDriveAndTheTotals) {
    struct Layout {
        int screens[2];
        std::vector<int> columns;
    };
    const Layout layouts[] = {{{5, 6}, {2, 3, 4, 5, 6}}, {{7, 8}, {2, 3, 5, 7}}, {{9, 10}, {4, 6, 8}}};
    const int types[9] = {VT_TEXT, VT_TEXT, VT_DOUBLE, VT_DOUBLE, VT_DOUBLE, VT_DOUBLE, VT_DOUBLE,
                          VT_INT32, VT_TEXT};   // file counts in 32 bits
    const int text_room[9] = {3, 15, 0, 0, 0, 0, 0, 0, 48};
    for (const Layout& l : layouts) {
        for (int variant = 0; variant < 2; ++variant) {
            int number = l.screens[variant];
            int drives = variant == 0 ? 8 : 15;
            SCOPED_TRACE("screen " + std::to_string(number));
            ScreenRecord* rec = get(number);
            ASSERT_NE(rec, nullptr);
            std::vector<int> areas = {0, 1};
            areas.insert(areas.end(), l.columns.begin(), l.columns.end());
            for (int d = 0; d < drives; ++d)
                for (int a : areas) {
                    Field* f = find(rec, area_id(a), d);
                    ASSERT_NE(f, nullptr) << "area " << a << " drive " << d;
                    EXPECT_EQ(type_of(f->type_word), types[a]);
                    if (text_room[a]) {
                        EXPECT_LE(f->width, text_room[a]);
                    }
                }
            for (int a : l.columns) EXPECT_NE(find(rec, area_id(a), 15), nullptr) << "total " << a;
            for (Field* f : fields_of(rec))
                EXPECT_TRUE(f->id2 < drives || f->id2 == 15) << "occurrence " << f->id2;
            EXPECT_EQ(rec->help_context, 75);
        }
    }
}

// Every help context names a topic; a topic is a menu ended by F1 and F10
// whose items lead to topics, and every topic leads to the help on help.
TEST_F(SuiteScreens, HelpContextsAndTopicsLeadToExistingTopics) {
    std::set<int> contexts = {75};  // the drive display asks for 75 itself
    for (int n = 0; n <= screen_file_highest(); ++n) {
        ErrorLog::entries().clear();
        ScreenRecord* rec = screen_get(n);
        if (!rec) continue;
        if (rec->help_context) contexts.insert(rec->help_context);
        screen_unload(n);
    }
    for (int n : {22, 23, 24, 25, 45, 47}) EXPECT_TRUE(get(n) && get(n)->help_context) << n;
    std::set<int> seen;
    std::vector<int> todo(contexts.begin(), contexts.end());
    todo.push_back(68);
    while (!todo.empty()) {
        int topic = todo.back();
        todo.pop_back();
        if (!seen.insert(topic).second) continue;
        SCOPED_TRACE("topic " + std::to_string(topic));
        ErrorLog::entries().clear();
        ScreenRecord* rec = screen_get(topic);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->key_mask & ((1 << 1) | (1 << 10)), (1 << 1) | (1 << 10));
        bool to_help_on_help = topic == 68;
        int items = 0;
        for (Field* f : fields_of(rec)) {
            if (field_group(f->flags) != GROUP_MENU) continue;
            ++items;
            EXPECT_GT(f->id, 0);  // 0 means "leave help" to the viewer
            if (f->id == 68) to_help_on_help = true;
            todo.push_back(f->id);
        }
        EXPECT_GT(items, 0);
        EXPECT_TRUE(to_help_on_help);
        // The viewer draws each topic over the one before without closing
        // it: a smaller window would leave parts of the last one showing.
        const ScreenRecord* first = screen_get(68);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::vector<int>({rec->left, rec->top, rec->right, rec->bottom}),
                  std::vector<int>({first->left, first->top, first->right, first->bottom}));
    }
    // Topics other than the help on help keep clear of the screens the jobs open.
    for (int n : k_table) {
        if (n != 68) {
            EXPECT_FALSE(seen.count(n)) << n;
        }
    }
}

}  // namespace
