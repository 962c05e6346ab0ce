// Maintenance of every key of a record: insertion with the refusal of
// duplicates and its undo, deletion, updates and their undo, across a chain
// of two index files.
#include "db/db_error.h"
#include "tests/db/test_index_fixture.h"

namespace {

using namespace index_test;

const IndexSegmentDefinition kWord[] = {{12, 2, 0}};

class IndexKeys : public IndexTest {
public:
    // Key 0: the 16-bit word (duplicates allowed); key 1: the text (unique).
    // With `chained`, key 1 lives in a second file of the chain.
    IndexControl first;
    IndexControl second;
    IndexControl* chain = &first;

    void open_keys(bool chained) {
        IndexKeyDefinition word{kWord, 1, 1, 0};
        if (!chained) {
            create(&first, "K.IDX", {word, text10_key()});
            return;
        }
        create(&first, "K.IDX", {word});
        create(&second, "K2.IDX", {text10_key()});
        second.first_key = 1;
        first.next = &second;
    }
    void TearDown() override {
        index_close_chain(chain);
        IndexTest::TearDown();
    }
    int add(const char* text, unsigned word, uint32_t pos) {
        Rec r(text, word);
        return index_insert_keys(chain, r.data(), pos);
    }
    // Positions of a full walk of key k.
    std::vector<uint32_t> walk(int k) {
        chain = index_select_key(chain, k);
        std::vector<uint32_t> out;
        uint32_t pos = 0;
        for (int r = index_first(chain, &pos); r == 1; r = index_next(chain, &pos)) out.push_back(pos);
        return out;
    }
    void position_on(const Rec& r, uint32_t pos) {
        uint32_t at = pos;
        ASSERT_GE(index_find(chain, r.data(), &at, 1), 2);
        ASSERT_EQ(at, pos);
    }
};

class IndexKeysChained : public IndexKeys, public ::testing::WithParamInterface<bool> {};

TEST_P(IndexKeysChained, UniqueRefusalUndoesTheOtherKeys) {
    open_keys(GetParam());
    ASSERT_EQ(add("A", 5, 16), 1);
    ASSERT_EQ(add("B", 7, 48), 1);
    EXPECT_EQ(add("A", 6, 80), 0);
    EXPECT_EQ(walk(0), (std::vector<uint32_t>{16, 48}));
    EXPECT_EQ(walk(1), (std::vector<uint32_t>{16, 48}));
    EXPECT_TRUE(reported().empty());
    // The refused record can go in under another text.
    EXPECT_EQ(add("C", 6, 80), 1);
    EXPECT_EQ(walk(0), (std::vector<uint32_t>{16, 80, 48}));
}

TEST_P(IndexKeysChained, UpdateMovesChangedKeysAndUndoesOnDuplicates) {
    open_keys(GetParam());
    ASSERT_EQ(add("A", 5, 16), 1);
    ASSERT_EQ(add("B", 7, 48), 1);
    ASSERT_EQ(add("C", 9, 80), 1);

    // No current entry yet in the selected key.
    chain = index_select_key(chain, 0);
    Rec old_a("A", 5), new_a("D", 8);
    EXPECT_EQ(index_update_keys(chain, new_a.data(), 16, old_a.data()), -1);

    position_on(old_a, 16);
    EXPECT_EQ(index_update_keys(chain, new_a.data(), 16, old_a.data()), 1);
    EXPECT_EQ(walk(0), (std::vector<uint32_t>{48, 16, 80}));
    EXPECT_EQ(walk(1), (std::vector<uint32_t>{48, 80, 16}));

    // Changing B to the text of C is refused; its word change is undone.
    chain = index_select_key(chain, 0);
    Rec old_b("B", 7), bad_b("C", 1);
    position_on(old_b, 48);
    EXPECT_EQ(index_update_keys(chain, bad_b.data(), 48, old_b.data()), 0);
    EXPECT_EQ(walk(0), (std::vector<uint32_t>{48, 16, 80}));
    EXPECT_EQ(walk(1), (std::vector<uint32_t>{48, 80, 16}));
    EXPECT_TRUE(reported().empty());
}

// A file without room for the split of the text key refuses the record
// after its word key went in: the word key is taken out again before the
// full file is reported, so both trees are as before.
TEST_P(IndexKeysChained, FullFileUndoesTheOtherKeysBeforeReporting) {
    open_keys(GetParam());
    for (int n = 1; n <= 63; ++n)  // the text leaf is full
        ASSERT_EQ(add(key_text(n).c_str(), 5, 16 + 32u * n), INDEX_KEYS_DONE);
    IndexControl* text_file = GetParam() ? &second : &first;
    set16(text_file->header + IXH_NEXT_PAGE, INDEX_MAX_PAGES + 1);
    std::vector<uint32_t> words = walk(0);
    std::vector<uint32_t> texts = walk(1);

    // The report may end the program: the hook sees the undone trees.
    static IndexKeys* self;
    static std::vector<uint32_t> words_at_report;
    self = this;
    set_error_hook([](int code, const char*) {
        record_error(code);
        words_at_report = self->walk(0);
    });
    EXPECT_EQ(add(key_text(64).c_str(), 5, 16 + 32u * 64), INDEX_KEYS_FAILED);
    EXPECT_EQ(reported(), (std::vector<int>{DBE_INDEX_FULL}));
    EXPECT_EQ(words_at_report, words);
    EXPECT_EQ(walk(0), words);
    EXPECT_EQ(walk(1), texts);
}

INSTANTIATE_TEST_SUITE_P(OneFileAndChain, IndexKeysChained, ::testing::Bool());

TEST_F(IndexKeys, InsertAndUpdateMoveTheCurrentEntry) {
    open_keys(false);
    ASSERT_EQ(add("A", 5, 16), 1);
    ASSERT_EQ(add("C", 9, 80), 1);
    uint32_t pos = 0;
    ASSERT_EQ(index_current(chain, &pos), 1);
    EXPECT_EQ(pos, 80u);
    ASSERT_EQ(add("B", 7, 48), 1);
    ASSERT_EQ(index_next(chain, &pos), 1);
    EXPECT_EQ(pos, 80u);

    // Updating the current record in its own key keeps it current there.
    Rec old_c("C", 9), new_c("C", 1);
    ASSERT_EQ(index_update_keys(chain, new_c.data(), 80, old_c.data()), 1);
    ASSERT_EQ(index_current(chain, &pos), 1);
    EXPECT_EQ(pos, 80u);
    ASSERT_EQ(index_next(chain, &pos), 1);
    EXPECT_EQ(pos, 16u);
}

TEST_F(IndexKeys, DeleteNeedsACurrentEntryAndReportsMissingEntries) {
    open_keys(false);
    ASSERT_EQ(add("A", 5, 16), 1);
    Rec a("A", 5);
    chain = index_select_key(chain, 0);
    EXPECT_EQ(index_delete_keys(chain, a.data(), 16), 0);

    // The index disagrees with the record: its text key is not there.
    position_on(a, 16);
    Rec other("Z", 5);
    EXPECT_EQ(index_delete_keys(chain, other.data(), 16), 1);
    EXPECT_EQ(reported(), (std::vector<int>{175}));
    EXPECT_EQ(walk(0).size(), 0u);
    EXPECT_EQ(walk(1), (std::vector<uint32_t>{16}));
}

TEST_F(IndexTest, ClosingAChainDeletesWorkIndexes) {
    IndexControl& dict = *block();
    create(&dict, "W.IDX", {text10_key()});
    IndexControl* work = new IndexControl;
    load_keys(work, {text10_key()});
    ASSERT_EQ(index_create(work, scratch.path("W.ID0").c_str(), 0, 3), 1);
    work->work_number = 1;
    work->owned = 1;
    work->first_key = 1;
    work->next = &dict;

    Rec r("A");
    ASSERT_EQ(index_insert_keys(work, r.data(), 16), 1);
    EXPECT_EQ(index_close_chain(work), &dict);
    EXPECT_TRUE(file_bytes(scratch.path("W.ID0")).empty());
    EXPECT_EQ(file_bytes(scratch.path("W.IDX")).size(), 2048u);
    EXPECT_EQ(dict.handle, -1);
    EXPECT_EQ(dict.next, nullptr);
}

}  // namespace
