// Value areas and the resolver slot, copy and compare by type, the menu
// choice through its sub-screen, and the undefined types.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/error_hook.h"
#include "screen/value.h"
#include "screen/window.h"

namespace {

// Reports in the order they arrive. The detail becomes a std::string, so a report made while this
// hook is installed must not pass a null detail.
std::vector<std::pair<int, std::string>> g_errors;
void record_error(int code, const char* detail) { g_errors.emplace_back(code, detail); }

// Sends reported errors to g_errors for the length of one test. The hook, the resolver and the
// value areas outlive a test while the areas point at a test's local arrays, so TearDown puts the
// hook back and clears the other two; otherwise a later lookup could reach a dead stack frame.
class ValueAccess : public ::testing::Test {
protected:
    void SetUp() override {
        saved_hook_ = get_error_hook();
        set_error_hook(record_error);
        g_errors.clear();
    }
    void TearDown() override {
        set_error_hook(saved_hook_);
        set_field_resolver(nullptr);
        for (int i = 0; i < VALUE_AREA_COUNT; ++i) value_area_set(i, nullptr, 0);
    }
    ErrorHook saved_hook_ = nullptr;
};

// The size given to value_area_set is the step between occurrences. Area 0 with occurrence 2 lies
// 2 * 4 = 8 bytes in, at counts[2]; id 0x630F has set 0x63 = 99 and area 15, and occurrence 3 lies
// 3 * 13 = 39 bytes in, at names[3].
TEST_F(ValueAccess, AreasAddressBasePlusOccurrenceTimesSize) {
    int32_t counts[3] = {10, 20, 30};
    char names[4][13] = {};
    value_area_set(0, counts, 4);
    value_area_set(15, names, 13);
    EXPECT_EQ(value_address(0x0000, 2), &counts[2]);
    EXPECT_EQ(value_address(0x630F, 3), names[3]); // set 99 names the areas
    EXPECT_EQ(value_address(0x6301, 0), nullptr);  // an area without a base
    EXPECT_EQ(area_address(0x0010, 1), &counts[1]); // low four bits choose the area
}

void* g_record = nullptr;
// Ids in the area set go back to area_address, since an installed resolver is asked for those too.
// Other ids land in g_record, which must be set first: 0x0503 with occurrence 2 gives 3 * 10 + 2 =
// 32.
void* db_like_resolver(uint16_t field_id, int occurrence) {
    if ((field_id >> 8) == VALUE_AREA_SET) return area_address(field_id, occurrence);
    return static_cast<char*>(g_record) + (field_id & 0xFF) * 10 + occurrence;
}

TEST_F(ValueAccess, AnInstalledResolverServesAndHandsAreasBack) {
    char record[100] = {};
    int16_t area[2] = {};
    g_record = record;
    value_area_set(4, area, 2);
    set_field_resolver(db_like_resolver);
    EXPECT_EQ(get_field_resolver(), db_like_resolver);
    EXPECT_EQ(value_address(0x0503, 2), record + 32);
    EXPECT_EQ(value_address(0x6304, 1), &area[1]);
    set_field_resolver(nullptr);
    // Id 0x0004 belongs to set 0, which db_like_resolver would place at record + 41. Getting area
    // 4 here shows that the null put the built-in lookup back.
    EXPECT_EQ(value_address(0x0004, 1), &area[1]);
}

TEST_F(ValueAccess, CopyAndCompareBySizeTable) {
    // Fixed sizes copy their bytes only; size-0 types take the given length.
    unsigned char src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, dst[8];
    const struct { int type; int bytes; } fixed[] = {
        {VT_UINT8, 1}, {VT_UINT16, 2}, {VT_INT16, 2}, {VT_INT32, 4}, {VT_DOUBLE, 8},
        {VT_DATE, 2}, {VT_TIME, 2}, {VT_MENU, 1}, {VT_TEXT, 5}, {VT_PICTURE, 5}, {VT_SCRAMBLED, 5}, {VT_LOOKUP, 5},
    };
    for (const auto& c : fixed) {
        // The 0xEE fill marks bytes the copy must leave alone. The length passed is 5, so a type
        // with a fixed size that used it by mistake would touch the wrong number of bytes.
        std::memset(dst, 0xEE, sizeof dst);
        value_copy(dst, src, make_type_word(c.type, 0), 5);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i], i < c.bytes ? src[i] : 0xEE) << "type " << c.type;
        EXPECT_EQ(value_compare(dst, src, make_type_word(c.type, 0), 5), 0);
        // Changing the last byte that counts catches a compare that stops short. The same XOR
        // further down restores it before the byte just past the value is changed; a double fills
        // all 8 bytes and has no such byte.
        dst[c.bytes - 1] ^= 1;
        EXPECT_EQ(value_compare(dst, src, make_type_word(c.type, 0), 5), 1);
        if (c.bytes < 8) {
            dst[c.bytes - 1] ^= 1;
            dst[c.bytes] ^= 1; // past the value: not compared
            EXPECT_EQ(value_compare(dst, src, make_type_word(c.type, 0), 5), 0) << "type " << c.type;
        }
    }
}

// The type's argument is the bit number: 5 selects 0x0020, so 0xFF0F becomes 0xFF2F and then
// returns, its other bits kept. 0x0001 and 0xFFF1 agree in bit 0 but differ in bit 4.
TEST_F(ValueAccess, TheBitTypeCopiesAndComparesOneBit) {
    uint16_t src = 0x0020, dst = 0xFF0F;
    value_copy(&dst, &src, make_type_word(VT_BIT, 5), 0);
    EXPECT_EQ(dst, 0xFF2F);
    src = 0;
    value_copy(&dst, &src, make_type_word(VT_BIT, 5), 0);
    EXPECT_EQ(dst, 0xFF0F);
    uint16_t a = 0x0001, b = 0xFFF1;
    EXPECT_EQ(value_compare(&a, &b, make_type_word(VT_BIT, 0), 0), 0);
    EXPECT_EQ(value_compare(&a, &b, make_type_word(VT_BIT, 4), 0), 1);
}

TEST_F(ValueAccess, UndefinedTypesReportError11) {
    char out[8] = "xx";
    char value[8] = {};
    for (int type = 13; type <= 15; ++type) {
        g_errors.clear();
        EXPECT_EQ(value_format(out, value, make_type_word(type, 0), 4, nullptr), 0);
        EXPECT_STREQ(out, "");
        EXPECT_EQ(value_parse("12", value, make_type_word(type, 0), 4, nullptr), 0);
        // Two reports are expected from the format and the parse together. The check comes before
        // value_size, so a report from that call would not be counted.
        ASSERT_EQ(g_errors.size(), 2u);
        EXPECT_EQ(g_errors[0].first, 11);
        EXPECT_EQ(value_size(type), 0);
    }
}

TEST_F(ValueAccess, MenuChoiceShowsTheItemTextFromItsSecondId) {
    ScreenRecord menu;
    Field items[3];
    char t0[] = "1 Red", t1[] = "2 Green", t2[] = "3 Blue";
    char* texts[] = {t0, t1, t2};
    for (int i = 0; i < 3; ++i) {
        items[i].flags = FIELD_MENU_ITEM;
        items[i].id = static_cast<uint16_t>(i + 1);
        // The second id is the offset at which the choice text starts: 2 skips the digit and the
        // blank, so "2 Green" is shown as "Green".
        items[i].id2 = 2;
        items[i].text = texts[i];
        items[i].next = i < 2 ? &items[i + 1] : nullptr;
    }
    menu.fields = items;
    // The type word carries only the number 77, so the menu must be registered under it before a
    // value is formatted or parsed.
    screen_register(&menu, 77);
    const uint16_t type = make_type_word(VT_MENU, 77);
    uint8_t id = 2;
    char out[16];
    value_format(out, &id, type, 10, nullptr);
    EXPECT_STREQ(out, "Green");
    value_format(out, &id, type, 3, nullptr);
    EXPECT_STREQ(out, "Gre");
    // No item has id 9; the result is an empty text and, as the last check shows, no error report.
    id = 9;
    value_format(out, &id, type, 10, nullptr);
    EXPECT_STREQ(out, "");
    // Trailing blanks do not hinder the match. An unknown text returns 0 and leaves the earlier
    // choice, 3, in place.
    EXPECT_EQ(value_parse("Blue  ", &id, type, 10, nullptr), 1);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(value_parse("Pink", &id, type, 10, nullptr), 0);
    EXPECT_EQ(id, 3);
    screen_unload(77);
    EXPECT_TRUE(g_errors.empty());
}

} // namespace
