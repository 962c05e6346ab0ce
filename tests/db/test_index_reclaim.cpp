// The pages that deletes empty at the front of a tree go to the free-page
// list and serve the next insertions: a set that drops its oldest batch and
// adds a new one at the end of every key, as the kept search results do,
// keeps an index file of one size.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "db/btree.h"
#include "db/index_reclaim.h"
#include "tests/db/db_files_reader.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// Set 3 as the results are kept: every key leads with the batch number.
const char kDictionary[] =
    "database ZAV version 1\n"
    "set 3 length 40\n"
    "field 0 batch 2 4 int32\n"
    "field 1 line 6 4 int32\n"
    "field 2 name 10 20 text\n"
    "key 0 duplicates batch line\n"
    "key 1 duplicates batch name line\n";

constexpr int kSet = 3;
constexpr int kPerBatch = 700;

class IndexReclaim : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        open_database(kDictionary, {kSet});
        ASSERT_NE(set_open(kSet), nullptr);
    }

    void add_batch(uint32_t batch) {
        uint8_t* b = set_buffer(kSet);
        for (uint32_t line = 1; line <= kPerBatch; ++line) {
            rec_clear(kSet);
            put32(b + 2, batch);
            put32(b + 6, line);
            std::snprintf(reinterpret_cast<char*>(b + 10), 20, "file%03u.c", (line * 7919u) % 97u);
            ASSERT_EQ(rec_add(kSet), 1);
        }
    }

    // Deletes every record of `batch` (the oldest: the first of key 0).
    void drop_batch(uint32_t batch) {
        set_select_key(kSet, 0);
        std::vector<uint32_t> positions;
        for (int found = rec_first(kSet); found == 1 && number_of(kSet) == batch; found = rec_next(kSet))
            positions.push_back(rec_position(kSet));
        ASSERT_EQ(positions.size(), static_cast<size_t>(kPerBatch));
        for (uint32_t p : positions) {
            ASSERT_EQ(rec_goto(kSet, p), 1);
            rec_delete(kSet);
        }
    }

    // The batches key k walks through, in order, each once.
    std::vector<uint32_t> batches_in_key(int k) {
        set_select_key(kSet, k);
        std::vector<uint32_t> seen;
        size_t records = 0;
        for (int found = rec_first(kSet); found == 1; found = rec_next(kSet)) {
            ++records;
            if (seen.empty() || seen.back() != number_of(kSet)) seen.push_back(number_of(kSet));
        }
        EXPECT_EQ(records, seen.size() * kPerBatch);
        return seen;
    }

    // Both keys' trees whole by the repair's check, and the files on the
    // disk agreeing by a reader that knows only their formats.
    void expect_sound() {
        IndexControl* ix = db_set_for_operation(kSet)->index;
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(btree_check_key(ix, k)) << "key " << k;
        set_close(kSet);
        EXPECT_EQ(db_files::check_set(host("ZAV03.DAT"), host("ZAV03.IDX"), 40), "");
        ASSERT_NE(set_open(kSet), nullptr);
    }

    long index_bytes() {
        set_close(kSet);
        long size = static_cast<long>(file_bytes("ZAV03.IDX").size());
        EXPECT_NE(set_open(kSet), nullptr);
        return size;
    }
};

TEST_F(IndexReclaim, TheOldestBatchGoneTheIndexStopsGrowing) {
    for (uint32_t batch = 1; batch <= 3; ++batch) add_batch(batch);
    long steady = 0;
    for (uint32_t batch = 4; batch <= 30; ++batch) {
        drop_batch(batch - 3);
        int freed = set_reclaim_index_pages(kSet);
        EXPECT_GT(freed, 0) << "batch " << batch;
        add_batch(batch);
        if (batch == 5) steady = index_bytes();
    }
    EXPECT_TRUE(reports().empty());
    expect_sound();
    EXPECT_EQ(batches_in_key(0), (std::vector<uint32_t>{28, 29, 30}));
    EXPECT_EQ(batches_in_key(1), (std::vector<uint32_t>{28, 29, 30}));
    // Within two pages of the size the second round left.
    EXPECT_LE(index_bytes(), steady + 2 * INDEX_PAGE_SIZE);
}

TEST_F(IndexReclaim, EveryRecordGoneLeavesOneEmptyLeafThatTakesNewOnes) {
    add_batch(1);
    add_batch(2);
    drop_batch(1);
    drop_batch(2);
    EXPECT_GT(set_reclaim_index_pages(kSet), 0);
    IndexControl* ix = db_set_for_operation(kSet)->index;
    for (int k = 0; k < 2; ++k) {
        const uint8_t* d = index_descriptor(ix, k);
        EXPECT_EQ(desc_height(d), 1) << "key " << k;
        EXPECT_EQ(desc_first(d), desc_root(d));
        EXPECT_EQ(desc_last(d), desc_root(d));
    }
    // Nothing more to give back; then the tree takes records again.
    EXPECT_EQ(set_reclaim_index_pages(kSet), 0);
    add_batch(3);
    expect_sound();
    EXPECT_EQ(batches_in_key(1), (std::vector<uint32_t>{3}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(IndexReclaim, ASetWithNothingToGiveBackIsLeftUntouched) {
    add_batch(1);
    set_close(kSet);
    std::vector<uint8_t> before = file_bytes("ZAV03.IDX");
    ASSERT_NE(set_open(kSet), nullptr);
    EXPECT_EQ(set_reclaim_index_pages(kSet), 0);
    set_close(kSet);
    EXPECT_EQ(file_bytes("ZAV03.IDX"), before);
    ASSERT_NE(set_open(kSet), nullptr);
}

}  // namespace
}  // namespace db_test
