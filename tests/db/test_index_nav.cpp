// Searching and walking the current key: find results and modes, duplicates
// ordered by position, stepping around deleted entries and empty leaves,
// filters.
#include "tests/db/test_index_fixture.h"

namespace {

using namespace index_test;

class IndexNav : public IndexTest {
protected:
    IndexControl ix;

    void add(const char* text, uint32_t pos, unsigned word = 0) {
        Rec r(text, word);
        ASSERT_EQ(index_insert_keys(&ix, r.data(), pos), 1) << text << "@" << pos;
    }
    int find(const char* text, uint32_t* pos, int mode = 1) {
        Rec r(text);
        return index_find(&ix, r.data(), pos, mode);
    }
    // Positions on (text, pos) and deletes its keys.
    void remove(const char* text, uint32_t pos) {
        uint32_t at = pos;
        ASSERT_GE(find(text, &at), 2) << text;
        ASSERT_EQ(at, pos);
        Rec r(text);
        ASSERT_EQ(index_delete_keys(&ix, r.data(), pos), 1) << text;
    }
    std::vector<uint32_t> walk_forward() {
        std::vector<uint32_t> out;
        uint32_t pos = 0;
        for (int r = index_first(&ix, &pos); r == 1; r = index_next(&ix, &pos)) out.push_back(pos);
        return out;
    }
    std::vector<uint32_t> walk_backward() {
        std::vector<uint32_t> out;
        uint32_t pos = 0;
        for (int r = index_last(&ix, &pos); r == 1; r = index_previous(&ix, &pos)) out.push_back(pos);
        return out;
    }
};

TEST_F(IndexNav, DuplicatesAreOrderedByPosition) {
    create(&ix, "D.IDX", {text10_key(1)});
    add("B", 70);
    add("A", 100);
    add("A", 50);
    EXPECT_EQ(walk_forward(), (std::vector<uint32_t>{50, 100, 70}));
    EXPECT_EQ(walk_backward(), (std::vector<uint32_t>{70, 100, 50}));

    struct Case {
        const char* text;
        uint32_t pos_in;
        int result;
        uint32_t pos_out;
    } cases[] = {
        {"A", 0, 2, 50},     // position 0 lands on the first of the run
        {"A", 100, 3, 100},  // exact key and position
        {"A", 60, 2, 100},   // equal key, next position
        {"A", 200, 1, 70},   // past the run: the next greater key
        {"AA", 0, 1, 70},   {"C", 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t pos = c.pos_in;
        EXPECT_EQ(find(c.text, &pos), c.result) << c.text << "@" << c.pos_in;
        if (c.result) {
            EXPECT_EQ(pos, c.pos_out) << c.text << "@" << c.pos_in;
        }
    }
    // A duplicate (key, position) pair is refused.
    Rec again("A");
    EXPECT_EQ(index_insert_keys(&ix, again.data(), 100), 0);
    EXPECT_EQ(walk_forward().size(), 3u);
}

TEST_F(IndexNav, UniqueFindModes) {
    create(&ix, "U.IDX", {text10_key()});
    add("B", 20);
    add("D", 40);
    add("F", 60);
    uint32_t pos = 12345;
    EXPECT_EQ(find("D", &pos), 2);
    EXPECT_EQ(pos, 40u);
    EXPECT_EQ(find("C", &pos), 1);
    EXPECT_EQ(pos, 40u);

    // Mode -1 without a match leaves the position between B and D.
    pos = 777;
    EXPECT_EQ(find("C", &pos, -1), 1);
    EXPECT_EQ(pos, 777u);
    EXPECT_EQ(index_current(&ix, &pos), 0);
    EXPECT_EQ(index_next(&ix, &pos), 1);
    EXPECT_EQ(pos, 40u);
    EXPECT_EQ(find("C", &pos, -1), 1);
    EXPECT_EQ(index_previous(&ix, &pos), 1);
    EXPECT_EQ(pos, 20u);

    // Running off the end clears the current entry: next starts over.
    EXPECT_EQ(find("G", &pos), 0);
    EXPECT_EQ(index_next(&ix, &pos), 1);
    EXPECT_EQ(pos, 20u);
}

TEST_F(IndexNav, DeletedCurrentEntryStepsToItsNeighbours) {
    create(&ix, "N.IDX", {text10_key()});
    add("A", 16);
    add("B", 48);
    add("C", 80);
    uint32_t pos = 0;
    remove("B", 48);
    EXPECT_EQ(index_current(&ix, &pos), 0);
    EXPECT_EQ(index_next(&ix, &pos), 1);
    EXPECT_EQ(pos, 80u);

    add("B", 48);
    remove("B", 48);
    EXPECT_EQ(index_previous(&ix, &pos), 1);
    EXPECT_EQ(pos, 16u);

    // Deleting the last entry leaves nothing after it, the one before it
    // still reachable.
    remove("C", 80);
    EXPECT_EQ(index_next(&ix, &pos), 0);
    EXPECT_EQ(index_previous(&ix, &pos), 1);
    EXPECT_EQ(pos, 16u);
    EXPECT_EQ(walk_forward(), (std::vector<uint32_t>{16}));
}

TEST_F(IndexNav, EmptiedLeavesAreSkipped) {
    create(&ix, "E.IDX", {text10_key()});
    // Ascending: leaves of 63, 63 and 4 entries.
    for (int n = 1; n <= 130; ++n) add(key_text(n).c_str(), 16 + 32u * n);
    for (int n = 64; n <= 126; ++n) remove(key_text(n).c_str(), 16 + 32u * n);

    uint32_t pos = 0;
    ASSERT_EQ(find(key_text(63).c_str(), &pos), 2);
    EXPECT_EQ(index_next(&ix, &pos), 1);
    EXPECT_EQ(pos, 16 + 32u * 127);
    EXPECT_EQ(index_previous(&ix, &pos), 1);
    EXPECT_EQ(pos, 16 + 32u * 63);

    // A search that lands in the empty leaf moves on to the next one.
    EXPECT_EQ(find(key_text(100).c_str(), &pos), 1);
    EXPECT_EQ(pos, 16 + 32u * 127);

    std::vector<uint32_t> fwd = walk_forward(), back = walk_backward();
    EXPECT_EQ(fwd.size(), 130u - 63);
    EXPECT_EQ(std::vector<uint32_t>(back.rbegin(), back.rend()), fwd);

    // New entries go back into the emptied leaf.
    add(key_text(90).c_str(), 16 + 32u * 90);
    ASSERT_EQ(find(key_text(63).c_str(), &pos), 2);
    EXPECT_EQ(index_next(&ix, &pos), 1);
    EXPECT_EQ(pos, 16 + 32u * 90);
}

// A record moved back to the front during a walk is walked past again; the
// second pass over the leaves is no sign of links running in a circle.
TEST_F(IndexNav, WalkingOnAfterAnUpdateMovedTheEntryBack) {
    create(&ix, "W.IDX", {text10_key()});
    for (int n = 1; n <= 400; ++n) add(key_text(n).c_str(), 16 + 32u * n);
    uint32_t pos = 0;
    int r = index_first(&ix, &pos);
    while (r == 1 && pos != 16 + 32u * 400) r = index_next(&ix, &pos);
    ASSERT_EQ(pos, 16 + 32u * 400);
    Rec old_rec(key_text(400).c_str()), new_rec("A");
    ASSERT_EQ(index_update_keys(&ix, new_rec.data(), pos, old_rec.data()), 1);
    int seen = 0;
    while (index_next(&ix, &pos) == 1) ++seen;
    EXPECT_EQ(seen, 399);
    EXPECT_TRUE(reported().empty());
}

int skip_dead(const uint8_t* record, uint32_t arg) { return le16(record + 12) != arg; }

TEST_F(IndexNav, FilterKeepsARecordOutOfItsKey) {
    const IndexSegmentDefinition word[] = {{12, 2, 0}};
    IndexKeyDefinition filtered = text10_key();
    filtered.filtered = 1;
    create(&ix, "F.IDX", {filtered, IndexKeyDefinition{word, 1, 1, 0}});
    // The dictionary leaves the routine address 0; the argument is stored.
    uint8_t* d = ix.header + IXH_DESCRIPTORS;
    ASSERT_EQ(d[KD_FIXED_SIZE], KD_FILTER_SIZE);
    d[KD_FILTER_ARG] = 0xAD;
    d[KD_FILTER_ARG + 1] = 0xDE;
    index_set_filter(&ix, 0, skip_dead);

    add("A", 16, 1);
    add("B", 48, 0xDEAD);
    add("C", 80, 2);
    EXPECT_EQ(walk_forward(), (std::vector<uint32_t>{16, 80}));
    // A search never applies the filter, and finds nothing for B.
    uint32_t pos = 0;
    EXPECT_EQ(find("B", &pos), 1);
    EXPECT_EQ(pos, 80u);

    ASSERT_EQ(index_select_key(&ix, 1), &ix);
    EXPECT_EQ(index_current_key_number(&ix), 1);
    EXPECT_EQ(walk_forward(), (std::vector<uint32_t>{16, 80, 48}));

    // Deleting the excluded record skips the key it is not in.
    pos = 48;
    Rec dead("B", 0xDEAD);
    ASSERT_EQ(index_find(&ix, dead.data(), &pos, 1), 3);
    EXPECT_EQ(index_delete_keys(&ix, dead.data(), 48), 1);
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(walk_forward(), (std::vector<uint32_t>{16, 80}));
}

}  // namespace
