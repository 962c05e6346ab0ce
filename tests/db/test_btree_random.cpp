// Long random runs of inserts and deletes against an ordered model, with
// fixed seeds: every walk, both ways, and probing finds must agree with the
// model, also after the file is closed and opened again.
#include <set>

#include "tests/db/test_index_fixture.h"
#include "tests/support/test_random.h"

namespace {

using namespace index_test;

// Record: status word, 80-byte text at 2, 16-bit word at 82.
constexpr int kRecordLength = 84;

// One parameter set. `distinct` against `operations` decides how often a value is drawn again, and
// so how many duplicates or refused inserts a run meets.
struct RandomCase {
    const char* name;
    IndexSegmentDefinition segment;
    uint8_t duplicates;
    int distinct;  // number of different key values drawn
    int operations;
    int min_height;  // the run must reach inner-page splits
};

class BtreeRandom : public IndexTest, public ::testing::WithParamInterface<RandomCase> {
protected:
    IndexControl ix;
    // Pairs of key bytes and record position, compared in that order, which is the order the index
    // must keep: duplicates of a key follow each other by position.
    std::set<std::pair<std::string, uint32_t>> model;
    TestRandom random{12345};
    // The record for value v, and the key bytes the model orders by.
    void make(int v, uint8_t* record, std::string* key) {
        std::memset(record, 0, kRecordLength);
        const IndexSegmentDefinition& s = GetParam().segment;
        if (s.type == 2) {
            // The record gets the word as a number, the model key gets it high byte first, so that
            // comparing bytes orders like comparing numbers: 300 is 01 2C and comes after 299, 01
            // 2B.
            set16(record + 82, unsigned(v));
            *key = std::string{char(v >> 8), char(v & 0xFF)};
            return;
        }
        char text[96];
        // The leading letter makes text order differ from number order: 3 gives "A0000003-tail",
        // which sorts before "B0000001-tail" for 1.
        int n = std::snprintf(text, sizeof text, "%c%07d-tail", 'A' + v % 3, v);
        // Copied before the folding below, so the record keeps its capital and the index has to
        // fold it by itself to match the model. The 13 characters are then padded with zeros to
        // the segment length, as in the cleared record.
        std::memcpy(record + 2, text, n);
        for (int i = 0; i < n; ++i)
            if (s.type == 1 && text[i] >= 'A' && text[i] <= 'Z') text[i] = char(text[i] + 32);
        *key = std::string(text, n) + std::string(s.length - n, '\0');
    }
    void check_walks() {
        std::vector<uint32_t> want;
        for (const auto& e : model) want.push_back(e.second);
        std::vector<uint32_t> fwd, back;
        uint32_t pos = 0;
        for (int r = index_first(&ix, &pos); r == 1; r = index_next(&ix, &pos)) fwd.push_back(pos);
        // Each position goes in at the front, so the backward walk can be compared with the same
        // ascending list.
        for (int r = index_last(&ix, &pos); r == 1; r = index_previous(&ix, &pos))
            back.insert(back.begin(), pos);
        ASSERT_EQ(fwd, want);
        ASSERT_EQ(back, want);
    }
};

TEST_P(BtreeRandom, AgreesWithAnOrderedModel) {
    const RandomCase& c = GetParam();
    create(&ix, "R.IDX", {IndexKeyDefinition{&c.segment, 1, c.duplicates, 0}});
    std::vector<std::pair<int, uint32_t>> live;  // value, position
    uint32_t next_position = 16;
    for (int op = 0; op < c.operations; ++op) {
        uint8_t record[kRecordLength];
        std::string key;
        // Six of ten draws insert, so the tree tends to grow while deletes keep hitting it; with
        // nothing live the step has to insert.
        if (live.empty() || random.below(10) < 6) {
            int v = int(random.below(c.distinct));
            make(v, record, &key);
            uint32_t pos = next_position;
            // Moves on even when the insert is refused, so a position is never used twice.
            next_position += kRecordLength;
            // Real positions start at 16, so a lower bound with position 0 lands on the first
            // entry of this key if there is one.
            bool taken = !c.duplicates && model.lower_bound({key, 0}) != model.end() &&
                         model.lower_bound({key, 0})->first == key;
            ASSERT_EQ(index_insert_keys(&ix, record, pos), taken ? 0 : 1) << op;
            if (!taken) {
                model.insert({key, pos});
                live.push_back({v, pos});
            }
        } else {
            size_t i = random.below(static_cast<uint32_t>(live.size()));
            auto [v, pos] = live[i];
            make(v, record, &key);
            uint32_t at = pos;
            // With duplicates the find matches key and position and returns 3; a unique key gives
            // 2 for the same exact hit.
            ASSERT_EQ(index_find(&ix, record, &at, 1), c.duplicates ? 3 : 2) << op;
            ASSERT_EQ(index_delete_keys(&ix, record, pos), 1) << op;
            model.erase({key, pos});
            // The last element fills the gap; the order of `live` does not matter, since victims
            // are drawn at random.
            live[i] = live.back();
            live.pop_back();
        }
        // Walking the whole index at each step would be slow, so it is done at steps 0, 997, 1994
        // and so on, and once more after the loop.
        if (op % 997 == 0) check_walks();
    }
    check_walks();
    EXPECT_GE(ix.header[IXH_DESCRIPTORS + KD_HEIGHT], c.min_height);

    // Probing finds with position 0: the first entry at or after the value.
    for (int probe = 0; probe < 300; ++probe) {
        int v = int(random.below(c.distinct));
        uint8_t record[kRecordLength];
        std::string key;
        make(v, record, &key);
        uint32_t pos = 0;
        int r = index_find(&ix, record, &pos, 1);
        auto it = model.lower_bound({key, 0});
        // The value lies beyond the last entry, so there is no position to compare.
        if (it == model.end()) {
            ASSERT_EQ(r, 0) << v;
            continue;
        }
        ASSERT_EQ(pos, it->second) << v;
        ASSERT_EQ(r, it->first == key ? 2 : 1) << v;
    }

    index_close_chain(&ix);
    load_keys(&ix, {IndexKeyDefinition{&c.segment, 1, c.duplicates, 0}});
    ASSERT_EQ(index_open(&ix, scratch.path("R.IDX").c_str(), 0, 3), 1);
    check_walks();
    EXPECT_TRUE(reported().empty());
}

// Entry sizes are 8, 86 and 26 bytes, so a page holds 126, 11 or 39 entries. The long text
// therefore reaches the greatest height with the fewest entries per page.
INSTANTIATE_TEST_SUITE_P(Keys, BtreeRandom,
                         ::testing::Values(RandomCase{"word_duplicates", {82, 2, 0}, 1, 300, 8000, 2},
                                           RandomCase{"long_text_unique", {2, 0, 80}, 0, 4000, 6000, 4},
                                           RandomCase{"folded_text_duplicates", {2, 1, 20}, 1, 50, 6000, 3}),
                         [](const ::testing::TestParamInfo<RandomCase>& p) {
                             // Becomes part of the test's name, so it must be unique and made of
                             // letters, digits and underscores.
                             return std::string(p.param.name);
                         });

}  // namespace
