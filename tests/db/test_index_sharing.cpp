// When index files reach the disk: exclusive files at eviction and close,
// shared files at every flush with the update counter, committing files
// with the header only when it changed; and how a second user of a shared
// file follows the changes.
#include "tests/db/test_index_fixture.h"

namespace {

using namespace index_test;

class IndexSharing : public IndexTest {
protected:
    IndexControl a;
    IndexControl b;
    std::string path;

    void make(int8_t sharing) {
        create(&a, "S.IDX", {text10_key()}, sharing);
        path = scratch.path("S.IDX");
    }
    void open_second(int8_t sharing) {
        load_keys(&b, {text10_key()});
        created.push_back(&b);
        ASSERT_EQ(index_open(&b, path.c_str(), sharing, 3), 1);
    }
    int add(IndexControl* ix, int n) {
        Rec r(key_text(n).c_str());
        return index_insert_keys(ix, r.data(), 16 + 32u * n);
    }
    uint32_t counter_on_disk() { return le32(&file_bytes(path)[4]); }
};

TEST_F(IndexSharing, ExclusiveFilesAreWrittenAtClose) {
    make(0);
    for (int n = 1; n <= 100; ++n) ASSERT_EQ(add(&a, n), 1);
    EXPECT_EQ(file_bytes(path).size(), 1024u);  // only the header page so far
    EXPECT_EQ(le16(&file_bytes(path)[14]), 2);  // and its header as created
    index_close_chain(&a);
    std::vector<uint8_t> file = file_bytes(path);
    EXPECT_EQ(file.size(), 4 * 1024u);
    EXPECT_EQ(le16(&file[14]), 4);
    EXPECT_EQ(counter_on_disk(), 0u);
}

TEST_F(IndexSharing, EvictionWritesExclusivePagesEarly) {
    make(0);
    // 2000 keys need far more than 12 pages: evicted pages reach the file.
    for (int n = 0; n < 2000; ++n) ASSERT_EQ(add(&a, (n * 37) % 2000), 1);
    EXPECT_GT(file_bytes(path).size(), 12 * 1024u);
    EXPECT_EQ(counter_on_disk(), 0u);
}

TEST_F(IndexSharing, SharedUsersFollowTheUpdateCounter) {
    make(1);
    EXPECT_EQ(file_bytes(path).size(), 2048u);  // the root is on disk at once
    open_second(1);
    ASSERT_EQ(add(&a, 2), 1);
    EXPECT_EQ(counter_on_disk(), 1u);
    ASSERT_EQ(add(&a, 4), 1);
    EXPECT_EQ(counter_on_disk(), 2u);

    uint32_t pos = 0;
    ASSERT_EQ(index_first(&b, &pos), 1);
    EXPECT_EQ(pos, 16 + 32u * 2);

    // a deletes the entry b stands on and adds one before it: b finds its
    // place again and steps to the entry after the vanished one.
    uint32_t at = 16 + 32u * 2;
    Rec two(key_text(2).c_str());
    ASSERT_EQ(index_find(&a, two.data(), &at, 1), 2);
    ASSERT_EQ(index_delete_keys(&a, two.data(), at), 1);
    ASSERT_EQ(add(&a, 1), 1);
    EXPECT_EQ(counter_on_disk(), 4u);
    EXPECT_EQ(index_current(&b, &pos), 0);
    ASSERT_EQ(index_next(&b, &pos), 1);
    EXPECT_EQ(pos, 16 + 32u * 4);
    ASSERT_EQ(index_previous(&b, &pos), 1);
    EXPECT_EQ(pos, 16 + 32u * 1);

    // b's delete of a record a has deleted already finds no current entry.
    at = 16 + 32u * 1;
    Rec one(key_text(1).c_str());
    ASSERT_EQ(index_find(&b, one.data(), &at, 1), 2);
    ASSERT_EQ(index_find(&a, one.data(), &at, 1), 2);
    ASSERT_EQ(index_delete_keys(&a, one.data(), at), 1);
    EXPECT_EQ(index_delete_keys(&b, one.data(), at), 0);
    EXPECT_TRUE(reported().empty());

    // Many changes by a: b sees them all in order.
    for (int n = 10; n < 300; ++n) ASSERT_EQ(add(&a, n), 1);
    int seen = 0;
    for (int r = index_first(&b, &pos); r == 1; r = index_next(&b, &pos)) ++seen;
    EXPECT_EQ(seen, 1 + 290);
}

// The pages a second user has let go into the store are as stale as those
// in its slots once the counter moves: a walk sees every change.
TEST_F(IndexSharing, ASecondUserForgetsItsStoredPagesWhenTheCounterMoves) {
    make(1);
    open_second(1);
    for (int n = 0; n < 2000; n += 2) ASSERT_EQ(add(&a, n), 1);
    uint32_t pos = 0;
    int seen = 0;
    for (int r = index_first(&b, &pos); r == 1; r = index_next(&b, &pos)) ++seen;
    ASSERT_EQ(seen, 1000);
    for (int n = 1; n < 2000; n += 2) ASSERT_EQ(add(&a, n), 1);
    std::vector<uint32_t> walked;
    for (int r = index_first(&b, &pos); r == 1; r = index_next(&b, &pos)) walked.push_back(pos);
    std::vector<uint32_t> expected;
    for (int n = 0; n < 2000; ++n) expected.push_back(16 + 32u * n);
    EXPECT_EQ(walked, expected);
    EXPECT_TRUE(reported().empty());
}

TEST_F(IndexSharing, CommittingFilesWriteTheHeaderOnlyWhenItChanged) {
    make(-1);
    ASSERT_EQ(add(&a, 1), 1);  // pages only
    EXPECT_EQ(counter_on_disk(), 0u);
    EXPECT_EQ(file_bytes(path).size(), 2048u);
    for (int n = 2; n <= 64; ++n)  // the split allocates pages
        ASSERT_EQ(add(&a, n), 1);
    EXPECT_EQ(counter_on_disk(), 1u);
    EXPECT_EQ(le16(&file_bytes(path)[16 + 4]), 2);  // height on disk
}

TEST_F(IndexSharing, FailedFlushesAreReported) {
    make(1);
    dos_fail_after('w', 0, 5);
    EXPECT_EQ(add(&a, 1), INDEX_KEYS_FAILED);
    EXPECT_EQ(reported(), (std::vector<int>{9}));
    reported().clear();
    dos_fail_after('w', 1, 5);  // the page goes, the header not
    EXPECT_EQ(add(&a, 2), INDEX_KEYS_FAILED);
    EXPECT_EQ(reported(), (std::vector<int>{7}));
}

}  // namespace
