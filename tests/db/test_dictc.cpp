// The dictionary builder: its refusals, and the suite's dictionary built
// from data/zav.dict as the programs rely on it.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "db/db_state.h"
#include "screen/value_types.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// Checks the builder that turns dictionary text into the binary dictionary, first with small
// sources and then with the suite's own. In the binary, a header is followed by an offset table in
// which entry n starts set n and entry n + 1 ends it; a definition holds the record length, the
// field descriptors and the index block. The suite tests create sets 0 to 8 from data/zav.dict,
// fill records through the set buffer at fixed offsets and walk them by key, so a moved field or a
// changed key order shows up here.
TEST(DictBuild, RefusesBrokenSources) {
    const std::string head = "database ZAV version 1\nset 1 length 20\n";
    // Limits behind the cases: a database name of six characters is too long, sets run from 0 to
    // 63, and bytes 0 and 1 of a record belong to the status word. A field at 10 of length 11 ends
    // at 21 in a record of 20. Two text segments of 60 make a key of 120, over 80, and that
    // message names the set instead of a line.
    struct Case {
        const char* what;
        std::string source;
        const char* error;  // the start of the message
    } cases[] = {
        {"no database line", "set 1 length 20\n", "line 1:"},
        {"empty source", "# nothing\n", "no database statement"},
        {"long name", "database ZAVXYZ version 1\n", "line 1:"},
        {"set 64", "database ZAV version 1\nset 64 length 20\n", "line 2:"},
        {"record length 4", "database ZAV version 1\nset 1 length 4\n", "line 2:"},
        {"set twice", head + "set 1 length 20\n", "line 3:"},
        {"field over the status word", head + "field 0 a 0 2 uint16\n", "line 3:"},
        {"field past the record", head + "field 0 a 10 11 text\n", "line 3:"},
        {"field out of order", head + "field 1 a 2 2 uint16\n", "line 3:"},
        {"unknown type", head + "field 0 a 2 2 word\n", "line 3:"},
        {"field outside a set", "database ZAV version 1\nfield 0 a 2 2 uint16\n", "line 2:"},
        {"unknown key field", head + "field 0 a 2 2 uint16\nkey 0 unique b\n", "line 4:"},
        {"key out of order", head + "field 0 a 2 2 uint16\nkey 1 unique a\n", "line 4:"},
        {"bad segment type", head + "field 0 a 2 2 uint16\nkey 0 unique a:float\n", "line 4:"},
        {"key over 80 bytes",
         "database ZAV version 1\nset 1 length 200\nfield 0 a 2 60 text\nfield 1 b 62 60 text\n"
         "key 0 unique a b\n",
         "set 1:"},
    };
    for (const Case& c : cases) {
        // Starts with one byte in it, so the check below can tell a cleared image from one never
        // touched.
        std::vector<uint8_t> image{1};
        std::string error;
        EXPECT_FALSE(dict_build(c.source, &image, &error)) << c.what;
        // A result of 0 from rfind at position 0 means that the message starts with the expected
        // text; the rest of the wording stays free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        EXPECT_TRUE(image.empty()) << c.what;
    }
}

TEST(DictBuild, FileLayout) {
    std::vector<uint8_t> d;
    std::string error;
    ASSERT_TRUE(
        dict_build("database ZAV version 7\n"
                   "set 2 length 30 private\n"
                   "field 0 a 2 4 int32\n"
                   "field 1 b 6 2 bit 3\n"
                   "key 0 duplicates a b\n",
                   &d, &error))
        << error;
    EXPECT_EQ(std::string(d.begin(), d.begin() + 6), "NSD101");
    EXPECT_EQ(get16(d, 6), 7);
    EXPECT_EQ(get16(d, 10), 0);
    // The table begins at 16 and has 65 entries of 4 bytes, one more than there are sets, so
    // definitions start at 16 + 260 = 276. An undefined set has equal start and end entries.
    uint32_t start = get32(d, 16 + 8);
    EXPECT_EQ(get32(d, 16), 276u);  // sets 0 and 1: empty
    EXPECT_EQ(get32(d, 16 + 4), 276u);
    EXPECT_EQ(start, 276u);
    EXPECT_EQ(get32(d, 16 + 12), d.size());  // set 2 ends the file
    EXPECT_EQ(get32(d, 16 + 4 * 64), d.size());
    EXPECT_EQ(get32(d, start), 0u);  // run-time fields are zero
    EXPECT_EQ(get16(d, start + 4), 30);
    EXPECT_EQ(d[start + 6], 2);
    EXPECT_EQ(d[start + 7], 1);
    EXPECT_EQ(d[start + 8], SET_FLAG_PRIVATE);
    // Offset 16 of a definition locates its index block. Descriptors take 6 bytes each after a
    // fixed part of 20, so the block starts at 20 + 2 * 6 = 32 and the descriptor of field b at
    // 26.
    EXPECT_EQ(get16(d, start + 16), 32);     // 20 + 2 descriptors
    EXPECT_EQ(get16(d, start + 20 + 6), 6);  // field b: offset, length, type, aux
    EXPECT_EQ(get16(d, start + 20 + 8), 2);
    EXPECT_EQ(d[start + 20 + 10], VT_BIT);
    EXPECT_EQ(d[start + 20 + 11], 3);
    // Index block: 108 zero bytes, then the persistent header.
    const uint32_t ix = start + 32 + INDEX_IMAGE_HEADER_OFFSET;
    EXPECT_EQ(d[ix + IXH_KEYS], 1);
    const uint32_t kd = ix + IXH_DESCRIPTORS;
    EXPECT_EQ(d[kd + KD_SEGMENTS], 2);
    // A bit segment takes one byte in the key although its field is 2 bytes wide.
    EXPECT_EQ(d[kd + KD_KEY_LENGTH], 5);  // int32 (4) + bit (1)
    EXPECT_NE(d[kd + KD_DUPLICATES], 0);
    EXPECT_EQ(d[kd + 12 + 2], 4);     // segment a: 32-bit signed
    EXPECT_EQ(d[kd + 16 + 2], 0x13);  // segment b: bit 3
}

class SuiteDictionaryTest : public DbFixture {
protected:
    // Builds from the real source file, so the suite tests see the dictionary as it stands in the
    // source tree. A file that cannot be opened is a fatal failure, and the test body does not
    // run.
    void SetUp() override {
        DbFixture::SetUp();
        std::ifstream in(ZAV_SOURCE_DIR "/data/zav.dict");
        ASSERT_TRUE(in);
        std::ostringstream text;
        text << in.rdbuf();
        open_database(text.str(), {0, 1, 2, 3, 4, 5, 6, 7, 8});
    }
};

TEST_F(SuiteDictionaryTest, SetsHaveTheirRecordLengthsAndKeys) {
    struct Case {
        int set_number, record_length, keys;
    } cases[] = {
        {0, 3296, 0}, {1, 100, 1}, {2, 100, 0}, {3, 910, 2}, {4, 261, 3},
        {5, 152, 3},  {6, 122, 3}, {7, 122, 4}, {8, 934, 3},
    };
    for (const Case& c : cases) {
        ASSERT_NE(set_open(c.set_number), nullptr) << c.set_number;
        EXPECT_EQ(set_record_length(c.set_number), c.record_length) << c.set_number;
        EXPECT_EQ(set_key_count(c.set_number), c.keys) << c.set_number;
        set_close(c.set_number);
    }
    EXPECT_TRUE(reports().empty());
}

// Every offset the programs use, with the type it holds.
TEST_F(SuiteDictionaryTest, FieldsSitAtTheOffsetsTheProgramsUse) {
    // The high byte of a field id is the set and the low byte the field in it: 0x0807 is field 7
    // of set 8. The length covers one occurrence, so 0x000E shows 50 although the field repeats.
    struct Case {
        uint16_t field_id;
        int offset, length, type;
    } cases[] = {
        {0x0003, 73, 8, VT_TEXT},    {0x0004, 81, 8, VT_TEXT},     {0x0005, 89, 60, VT_TEXT},
        {0x0006, 149, 60, VT_TEXT},  {0x0008, 209, 81, VT_TEXT},   {0x0009, 290, 2, VT_BIT},
        {0x000B, 420, 128, VT_TEXT}, {0x000C, 548, 81, VT_TEXT},   {0x000E, 629, 50, VT_TEXT},
        {0x000D, 879, 1, VT_UINT8},  {0x0007, 882, 4, VT_INT32},   {0x0010, 1048, 2, VT_UINT16},
        {0x0015, 1618, 2, VT_DATE},  {0x0016, 1620, 2, VT_TIME},   {0x0017, 1622, 4, VT_INT32},
        {0x0018, 1628, 4, VT_INT32}, {0x001F, 2418, 2, VT_UINT16}, {0x0022, 2466, 4, VT_INT32},
        {0x0023, 2470, 3, VT_TEXT},  {0x0024, 2474, 80, VT_TEXT},  {0x0025, 2554, 80, VT_TEXT},
        {0x002A, 3282, 2, VT_DATE},  {0x002B, 3284, 2, VT_TIME},   {0x002C, 3286, 2, VT_UINT16},
        {0x002D, 3288, 4, VT_INT32}, {0x002E, 3292, 3, VT_TEXT},   {0x0300, 2, 4, VT_INT32},
        {0x0301, 6, 4, VT_INT32},    {0x0302, 10, 64, VT_TEXT},    {0x0303, 74, 70, VT_TEXT},
        {0x0304, 144, 4, VT_INT32},  {0x0305, 148, 250, VT_TEXT},  {0x0306, 398, 512, VT_TEXT},
        {0x0800, 2, 4, VT_INT32},    {0x0801, 6, 70, VT_TEXT},     {0x0802, 76, 70, VT_TEXT},
        {0x0803, 146, 4, VT_INT32},  {0x0804, 150, 250, VT_TEXT},  {0x0805, 400, 512, VT_TEXT},
        {0x0806, 912, 2, VT_UINT16}, {0x0807, 914, 2, VT_UINT16},  {0x0700, 2, 4, VT_INT32},
        {0x0701, 6, 12, VT_TEXT},    {0x0702, 18, 70, VT_TEXT},    {0x0703, 88, 30, VT_TEXT},
        {0x0704, 118, 4, VT_INT32},  {0x0500, 2, 4, VT_INT32},     {0x0501, 6, 12, VT_TEXT},
        {0x0503, 88, 30, VT_TEXT},   {0x0504, 118, 30, VT_TEXT},   {0x0505, 148, 4, VT_INT32},
        {0x0400, 2, 4, VT_INT32},    {0x0403, 12, 12, VT_TEXT},    {0x0405, 94, 4, VT_INT32},
        {0x0409, 231, 30, VT_TEXT},  {0x0600, 2, 4, VT_INT32},     {0x0601, 6, 12, VT_TEXT},
        {0x0603, 88, 30, VT_TEXT},   {0x0604, 118, 4, VT_INT32},
    };
    for (int s = 0; s <= 8; ++s) ASSERT_NE(set_open(s), nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(field_offset(c.field_id), c.offset) << std::hex << c.field_id;
        EXPECT_EQ(field_length(c.field_id), c.length) << std::hex << c.field_id;
        EXPECT_EQ(field_type(c.field_id), c.type) << std::hex << c.field_id;
    }
    // The five drive scenarios are occurrences of field 14; the ten columns
    // of set 8 are occurrences of its field 7.
    EXPECT_EQ(field_address(0x000E, 4), set_buffer(0) + 829);
    // The last column starts at 914 + 9 * 2 = 932 and ends at 934, the record length.
    EXPECT_EQ(field_address(0x0807, 9), set_buffer(8) + 932);
    EXPECT_TRUE(reports().empty());
}

// Set 8 key 2: one file's hits together, in ascending line order.
TEST_F(SuiteDictionaryTest, ReplaceHitsComeFileByFileInLineOrder) {
    ASSERT_NE(set_open(8), nullptr);
    // Added out of order in both file and line, so the order of adding cannot produce the expected
    // list by chance.
    struct Hit {
        const char* file;
        uint32_t line;
    } hits[] = {{"B.C", 9}, {"A.C", 30}, {"B.C", 2}, {"A.C", 4}, {"A.C", 12}};
    uint32_t output_line = 1;
    for (const Hit& h : hits) {
        rec_clear(8);
        put32(set_buffer(8) + 2, output_line++);
        // No terminator is copied; the zero byte after the name comes from the cleared buffer.
        std::memcpy(set_buffer(8) + 6, h.file, std::strlen(h.file));
        put32(set_buffer(8) + 146, h.line);
        ASSERT_EQ(rec_add(8), 1);
    }
    set_select_key(8, 2);
    std::vector<std::string> order;
    for (int r = rec_first(8); r; r = rec_next(8))
        order.push_back(std::string(reinterpret_cast<const char*>(set_buffer(8) + 6)) + ":" +
                        std::to_string(set_buffer(8)[146]));
    EXPECT_EQ(order, (std::vector<std::string>{"A.C:4", "A.C:12", "A.C:30", "B.C:2", "B.C:9"}));
}

// Set 7 key 2: analysis number, module, then line of definition.
TEST_F(SuiteDictionaryTest, DefinitionsWalkByAnalysisModuleAndLine) {
    ASSERT_NE(set_open(7), nullptr);
    // The walk has to give -1 Z.C, 1 A.C, 2 A.C 20, 2 A.C 300, 2 B.C 5. The analysis number must
    // compare as signed, since -1 taken as unsigned would come last.
    struct Def {
        int32_t analysis;
        const char* module;
        uint32_t line;
    } defs[] = {{2, "B.C", 5}, {-1, "Z.C", 1}, {2, "A.C", 300}, {2, "A.C", 20}, {1, "A.C", 1}};
    for (const Def& d : defs) {
        rec_clear(7);
        put32(set_buffer(7) + 2, static_cast<uint32_t>(d.analysis));
        std::memcpy(set_buffer(7) + 6, d.module, std::strlen(d.module));
        put32(set_buffer(7) + 118, d.line);
        ASSERT_EQ(rec_add(7), 1);
    }
    set_select_key(7, 2);
    std::vector<uint32_t> lines;
    // A line of 300 does not fit in one byte, so the value is put together from two, low byte
    // first.
    for (int r = rec_first(7); r; r = rec_next(7))
        lines.push_back(set_buffer(7)[118] | (set_buffer(7)[119] << 8));
    EXPECT_EQ(lines, (std::vector<uint32_t>{1, 1, 20, 300, 5}));
}

// Line synchronisation walks each set by its module key, rewriting the
// line of every record on the way: each record must be met exactly once.
TEST_F(SuiteDictionaryTest, ModuleKeysSurviveLineRewrites) {
    struct Case {
        int set_number, key, module_offset, line_offset;
    } cases[] = {{5, 2, 6, 148}, {4, 2, 12, 94}, {7, 3, 6, 118}, {6, 2, 6, 118}};
    for (const Case& c : cases) {
        ASSERT_NE(set_open(c.set_number), nullptr);
        // Fetched once and kept, which relies on the buffer staying in place while the set is
        // open.
        uint8_t* b = set_buffer(c.set_number);
        // Number and module are equal in all four records, so the key must admit duplicates, and
        // only the line tells the records apart.
        for (uint32_t line : {40u, 10u, 30u, 20u}) {
            rec_clear(c.set_number);
            put32(b + 2, 3);
            std::memcpy(b + c.module_offset, "M.C", 3);
            put32(b + c.line_offset, line);
            ASSERT_EQ(rec_add(c.set_number), 1);
        }
        set_select_key(c.set_number, c.key);
        rec_clear(c.set_number);
        put32(b + 2, 3);
        std::memcpy(b + c.module_offset, "M.C", 3);
        rec_set_position(c.set_number, 0);
        int visits = 0;
        // If the line took part in the key, a rewrite could move a record ahead of the walk: 10
        // becomes 25, passes 20 and would be met again. The limit of 10 visits keeps such a walk
        // from running on.
        for (int r = rec_find(c.set_number); r && visits < 10; r = rec_next(c.set_number)) {
            put32(b + c.line_offset, b[c.line_offset] + 15u);
            ASSERT_EQ(rec_update(c.set_number), 1);
            ++visits;
        }
        EXPECT_EQ(visits, 4) << "set " << c.set_number;
        std::vector<int> lines;
        for (int r = rec_first(c.set_number); r; r = rec_next(c.set_number))
            lines.push_back(b[c.line_offset]);
        // The order among equal keys is left open here, so the lines are sorted first. 10, 20, 30
        // and 40, each raised once by 15, give 25, 35, 45 and 55; a second visit would show as a
        // higher value.
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<int>{25, 35, 45, 55})) << "set " << c.set_number;
        set_close(c.set_number);
    }
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace db_test
