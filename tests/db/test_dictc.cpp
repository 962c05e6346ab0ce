// The dictionary builder: its refusals, and the suite's dictionary built
// from data/zav.dict as the programs rely on it.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "db/db_state.h"
#include "docjobs/analysis_records.h"
#include "screen/value_types.h"
#include "shell/suite_records.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

TEST(DictBuild, RefusesBrokenSources) {
    const std::string head = "database ZAV version 1\nset 1 length 20\n";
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
        {"names of small letters", "database ZAV version 1\nset 1 length 20 names cfg\n", "line 2:"},
        {"names without a prefix", "database ZAV version 1\nset 1 length 20 names\n", "line 2:"},
        {"names twice", "database ZAV version 1\nset 1 length 20 names A\nset 2 length 20 names A\n", "line 3:"},
        {"a field name the layout cannot take",
         "database ZAV version 1\nset 1 length 20 names A\nfield 0 Big 2 2 uint16\n", "line 3:"},
        {"key over 80 bytes",
         "database ZAV version 1\nset 1 length 200\nfield 0 a 2 60 text\nfield 1 b 62 60 text\n"
         "key 0 unique a b\n",
         "set 1:"},
    };
    for (const Case& c : cases) {
        // The image starts with one byte in it, so the check for an empty image proves that a
        // refused build clears what the caller passed in.
        std::vector<uint8_t> image{1};
        std::string error;
        EXPECT_FALSE(dict_build(c.source, &image, &error)) << c.what;
        // rfind with position 0 can only match at the very start, which makes this a prefix test;
        // the rest of the message may change freely.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        EXPECT_TRUE(image.empty()) << c.what;
    }
}

// The image is checked against offsets worked out by hand, so a change of the format shows here
// even if builder and loader change together. Only set 2 is defined, which also shows how missing
// sets appear in the offset table.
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
    // A freshly built dictionary has zero here. The sharing tests set byte 10 to 1, and db_open
    // then answers DBE_CORRUPT.
    EXPECT_EQ(get16(d, 10), 0);
    // The offset table starts at byte 16 with one 32-bit entry for each set number from 0 to 63
    // and one more for the end: 16 + 65 * 4 = 276, where the first block begins. A set's block
    // runs from its own entry to the next one, so two equal entries mean an empty set.
    uint32_t start = get32(d, 16 + 8);
    EXPECT_EQ(get32(d, 16), 276u);  // sets 0 and 1: empty
    EXPECT_EQ(get32(d, 16 + 4), 276u);
    EXPECT_EQ(start, 276u);
    EXPECT_EQ(get32(d, 16 + 12), d.size());  // set 2 ends the file
    // Entry 64 belongs to no set; it closes the block of set 63, the highest number the builder
    // takes.
    EXPECT_EQ(get32(d, 16 + 4 * 64), d.size());
    EXPECT_EQ(get32(d, start), 0u);  // run-time fields are zero
    EXPECT_EQ(get16(d, start + 4), 30);
    EXPECT_EQ(d[start + 6], 2);
    EXPECT_EQ(d[start + 7], 1);
    EXPECT_EQ(d[start + 8], SET_FLAG_PRIVATE);
    // A descriptor takes 6 bytes, so 20 + 2 * 6 = 32. The index block starts at this same distance
    // from the start of the set, as the sum for ix below assumes.
    EXPECT_EQ(get16(d, start + 16), 32);     // 20 + 2 descriptors
    // The two sixes are unrelated: the one in the address skips the descriptor of field a, the
    // expected one is the offset of field b in the record.
    EXPECT_EQ(get16(d, start + 20 + 6), 6);  // field b: offset, length, type, aux
    EXPECT_EQ(get16(d, start + 20 + 8), 2);
    EXPECT_EQ(d[start + 20 + 10], VT_BIT);
    EXPECT_EQ(d[start + 20 + 11], 3);
    // Index block: 108 zero bytes, then the persistent header.
    const uint32_t ix = start + 32 + INDEX_IMAGE_HEADER_OFFSET;
    EXPECT_EQ(d[ix + IXH_KEYS], 1);
    const uint32_t kd = ix + IXH_DESCRIPTORS;
    EXPECT_EQ(d[kd + KD_SEGMENTS], 2);
    // A bit segment adds one byte to the key although its field takes two bytes in the record.
    EXPECT_EQ(d[kd + KD_KEY_LENGTH], 5);  // int32 (4) + bit (1)
    EXPECT_NE(d[kd + KD_DUPLICATES], 0);
    // The segments follow the first 12 bytes of the key descriptor, four bytes each, with the type
    // in the third byte: at 14 for a and at 18 for b.
    EXPECT_EQ(d[kd + 12 + 2], 4);     // segment a: 32-bit signed
    EXPECT_EQ(d[kd + 16 + 2], 0x13);  // segment b: bit 3
}

// What the layout header is made of: the sets in order with their names,
// each field with the comment after it, each key as written.
TEST(DictBuild, DescribesTheLayoutOfASource) {
    DictInfo info;
    std::string error;
    ASSERT_TRUE(dict_describe("database ZAV version 3\n"
                              "set 4 length 30 private names FN   # a comment, not a note\n"
                              "field 0 tag  2 4 int32             # the tag \n"
                              "field 1 flag 6 2 bit 3\n"
                              "key 0 duplicates tag flag:uint16\n"
                              "set 2 length 10\n"
                              "field 0 Any 2 2 uint16\n",
                              &info, &error))
        << error;
    EXPECT_EQ(info.name, "ZAV");
    EXPECT_EQ(info.version, 3);
    // Sets keep the order of the source, not of their numbers: set 4 is written first and so comes
    // before set 2.
    ASSERT_EQ(info.sets.size(), 2u);
    const DictSetInfo& s = info.sets[0];
    EXPECT_EQ(s.number, 4);
    EXPECT_EQ(s.record_length, 30);
    EXPECT_TRUE(s.is_private);
    EXPECT_EQ(s.names, "FN");
    ASSERT_EQ(s.fields.size(), 2u);
    EXPECT_EQ(s.fields[0].name, "tag");
    // The blanks around the comment are cut off; the source has one after the last word.
    EXPECT_EQ(s.fields[0].note, "the tag");
    EXPECT_EQ(s.fields[1].offset, 6);
    EXPECT_EQ(s.fields[1].type, VT_BIT);
    EXPECT_EQ(s.fields[1].aux, 3);
    EXPECT_EQ(s.fields[1].note, "");
    // The text after the key number is kept as it stands, so flag:uint16 is not resolved into a
    // type here.
    EXPECT_EQ(s.keys, (std::vector<std::string>{"duplicates tag flag:uint16"}));
    EXPECT_EQ(info.sets[1].names, "");
    EXPECT_EQ(info.sets[1].fields[0].name, "Any");  // a set without names takes any name
    // The field starts at 30 in a record of 20 bytes. The same info is passed again, still holding
    // two sets, to show that a failed call empties the list.
    EXPECT_FALSE(dict_describe("database ZAV version 1\nset 1 length 20 names A\nfield 0 a 30 2 uint16\n",
                               &info, &error));
    EXPECT_TRUE(info.sets.empty());
}

// Runs on the suite's real dictionary source instead of a small one written in the test. Sets 0 to
// 8 are made for every test, and each test opens the ones it needs.
class SuiteDictionaryTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // ZAV_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
        // time.
        std::ifstream in(ZAV_SOURCE_DIR "/data/zav.dict");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // dictionary.
        ASSERT_TRUE(in);
        std::ostringstream text;
        text << in.rdbuf();
        open_database(text.str(), {0, 1, 2, 3, 4, 5, 6, 7, 8});
    }
};

// The layout the code is built with (shell/suite_layout.h, made from the
// same source by dictc --layout) against the dictionary the programs load:
// every set and every field where the layout has them, with their types.
TEST_F(SuiteDictionaryTest, TheLayoutOfTheCodeIsTheDictionarys) {
    ASSERT_EQ(std::size(kDictSets), 9u);
    // The field counts are summed to be compared with the size of kDictFields. The loop over that
    // table alone would not notice a field missing from it.
    size_t fields = 0;
    for (const DictSetLayout& s : kDictSets) {
        ASSERT_NE(set_open(s.set), nullptr) << s.set;
        EXPECT_EQ(set_record_length(s.set), s.record_length) << s.set;
        EXPECT_EQ(set_field_count(s.set), s.fields) << s.set;
        EXPECT_EQ(set_key_count(s.set), s.keys) << s.set;
        fields += static_cast<size_t>(s.fields);
    }
    ASSERT_EQ(std::size(kDictFields), fields);
    for (const DictFieldLayout& f : kDictFields) {
        // A field id holds the set number in its high byte and the field number in its low byte:
        // field 7 of set 8 is 8 * 256 + 7 = 2055.
        const uint16_t id = static_cast<uint16_t>(f.set * 256 + f.field);
        EXPECT_EQ(field_offset(id), f.offset) << f.name;
        EXPECT_EQ(field_length(id), f.size) << f.name;
        EXPECT_EQ(field_type(id), f.type) << f.name;
    }
    // The names of a set given names, and what the code takes for a
    // layout the dictionary does not spell out: the five drive scenarios
    // are occurrences of their field, the ten columns of set 8 of its
    // field 7.
    EXPECT_EQ(field_offset(CFG_SHELL_PROMPT_ID), CFG_SHELL_PROMPT);
    EXPECT_EQ(field_length(REPLACE_HIT_CELLS_ID), REPLACE_HIT_CELLS_SIZE);
    // Occurrences count from 0. Asking for the last one checks the distance between occurrences as
    // well as the start of the field.
    EXPECT_EQ(field_address(CFG_DRIVE_SCENARIOS_ID, CFG_DRIVE_SCENARIO_COUNT - 1),
              set_buffer(SET_CONFIG) + CFG_DRIVE_SCENARIOS + (CFG_DRIVE_SCENARIO_COUNT - 1) * CFG_DRIVE_SCENARIO_SIZE);
    // The last column must start exactly one column size before the end of the record, so the
    // columns fill the record to its end.
    EXPECT_EQ(field_address(REPLACE_HIT_COLUMNS_ID, OUTPUT_COLUMN_COUNT - 1),
              set_buffer(SET_REPLACE_HITS) + REPLACE_HIT_RECORD_SIZE - REPLACE_HIT_COLUMNS_SIZE);
    for (const DictSetLayout& s : kDictSets) set_close(s.set);
    EXPECT_TRUE(reports().empty());
}

// Set 8 key 2: one file's hits together, in ascending line order.
TEST_F(SuiteDictionaryTest, ReplaceHitsComeFileByFileInLineOrder) {
    ASSERT_NE(set_open(8), nullptr);
    struct Hit {
        const char* file;
        uint32_t line;
    } hits[] = {{"B.C", 9}, {"A.C", 30}, {"B.C", 2}, {"A.C", 4}, {"A.C", 12}};
    uint32_t output_line = 1;
    for (const Hit& h : hits) {
        rec_clear(8);
        put32(set_buffer(8) + REPLACE_HIT_OUTPUT_LINE, output_line++);
        // The name is copied without its terminator; the cleared buffer supplies the zero at which
        // the string is cut when it is read back.
        std::memcpy(set_buffer(8) + REPLACE_HIT_FILE_NAME, h.file, std::strlen(h.file));
        put32(set_buffer(8) + REPLACE_HIT_LINE_NUMBER, h.line);
        ASSERT_EQ(rec_add(8), 1);
    }
    set_select_key(8, 2);
    std::vector<std::string> order;
    // Only the low byte of the line number is read back, so the lines used in this test must stay
    // below 256.
    for (int r = rec_first(8); r; r = rec_next(8))
        order.push_back(std::string(reinterpret_cast<const char*>(set_buffer(8) + REPLACE_HIT_FILE_NAME)) + ":" +
                        std::to_string(set_buffer(8)[REPLACE_HIT_LINE_NUMBER]));
    EXPECT_EQ(order, (std::vector<std::string>{"A.C:4", "A.C:12", "A.C:30", "B.C:2", "B.C:9"}));
}

// Set 7 key 2: analysis number, module, then line of definition.
TEST_F(SuiteDictionaryTest, DefinitionsWalkByAnalysisModuleAndLine) {
    ASSERT_NE(set_open(7), nullptr);
    struct Def {
        int32_t analysis;
        const char* module;
        uint32_t line;
    } defs[] = {{2, "B.C", 5}, {-1, "Z.C", 1}, {2, "A.C", 300}, {2, "A.C", 20}, {1, "A.C", 1}};
    for (const Def& d : defs) {
        rec_clear(7);
        put32(set_buffer(7) + DEF_ANALYSIS, static_cast<uint32_t>(d.analysis));
        std::memcpy(set_buffer(7) + DEF_MODULE, d.module, std::strlen(d.module));
        put32(set_buffer(7) + DEF_LINE, d.line);
        ASSERT_EQ(rec_add(7), 1);
    }
    set_select_key(7, 2);
    std::vector<uint32_t> lines;
    for (int r = rec_first(7); r; r = rec_next(7))
        lines.push_back(set_buffer(7)[DEF_LINE] | (set_buffer(7)[DEF_LINE + 1] << 8));
    EXPECT_EQ(lines, (std::vector<uint32_t>{1, 1, 20, 300, 5}));
}

// Line synchronisation walks each set by its module key, rewriting the
// line of every record on the way: each record must be met exactly once.
TEST_F(SuiteDictionaryTest, ModuleKeysSurviveLineRewrites) {
    struct Case {
        int set_number, key, module_offset, line_offset;
    } cases[] = {{5, 2, CALL_MODULE, CALL_LINE}, {4, 2, FUNC_MODULE, FUNC_LINE}, {7, 3, DEF_MODULE, DEF_LINE},
                 {6, 2, EXT_MODULE, EXT_LINE}};
    for (const Case& c : cases) {
        ASSERT_NE(set_open(c.set_number), nullptr);
        uint8_t* b = set_buffer(c.set_number);
        for (uint32_t line : {40u, 10u, 30u, 20u}) {
            rec_clear(c.set_number);
            put32(b + REC_ANALYSIS, 3);
            std::memcpy(b + c.module_offset, "M.C", 3);
            put32(b + c.line_offset, line);
            ASSERT_EQ(rec_add(c.set_number), 1);
        }
        set_select_key(c.set_number, c.key);
        // The search value is built in the record buffer itself, so the buffer is cleared first of
        // the last record added; the line stays zero.
        rec_clear(c.set_number);
        put32(b + REC_ANALYSIS, 3);
        std::memcpy(b + c.module_offset, "M.C", 3);
        rec_set_position(c.set_number, 0);
        int visits = 0;
        // Any answer but 0 starts the walk, whereas find_number in the sharing tests asks for at
        // least 2. The limit of 10 ends a walk that keeps meeting its own rewritten records, so
        // the test fails by its count instead of hanging.
        for (int r = rec_find(c.set_number); r && visits < 10; r = rec_next(c.set_number)) {
            put32(b + c.line_offset, b[c.line_offset] + 15u);
            ASSERT_EQ(rec_update(c.set_number), 1);
            ++visits;
        }
        EXPECT_EQ(visits, 4) << "set " << c.set_number;
        std::vector<int> lines;
        for (int r = rec_first(c.set_number); r; r = rec_next(c.set_number))
            lines.push_back(b[c.line_offset]);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<int>{25, 35, 45, 55})) << "set " << c.set_number;
        set_close(c.set_number);
    }
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace db_test
