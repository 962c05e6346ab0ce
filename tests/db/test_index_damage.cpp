// Damaged index files: every operation stays inside its buffers, ends, and
// reports the file as unreadable.
#include "db/db_error.h"
#include "tests/db/test_index_fixture.h"

namespace {

using namespace index_test;

// One damage case: the bytes overwrite a healthy index file at the offset, and the rest of the
// file stays as it was written.
struct Damage {
    const char* name;
    // Counted from the start of the file. Page n begins at n * 1024 and page 0 is the header, so 3
    // * 1024 + 2 is byte 2 of the root, page 3.
    long offset;
    std::vector<uint8_t> bytes;
    int open_code;  // code reported by the open, 0 = it opens
};

// 200 ascending keys: leaves 1, 2, 4, 5 (first 1, last 5), root 3, next
// never-allocated page 6.
const Damage kDamages[] = {
    {"leaf count above the maximum", 1024 + 2, {64, 0}, 0},
    {"root count above the maximum", 3 * 1024 + 2, {0xFF, 0x7F}, 0},
    {"child beyond the file", 3 * 1024 + 8, {0xF4, 0x01}, 0},
    {"child is the header page", 3 * 1024 + 8, {0, 0}, 0},
    {"leaf with an inner level", 1024, {1, 0}, 0},
    {"root with a leaf level", 3 * 1024, {0, 0}, 0},
    {"leaf links in a circle", 5 * 1024 + 6, {1, 0}, 0},
    {"leaf linked to itself", 2 * 1024 + 6, {2, 0}, 0},
    {"previous link beyond the file", 5 * 1024 + 4, {0xE7, 0x03}, 0},
    {"next link to the root", 4 * 1024 + 6, {3, 0}, 0},
    {"file beyond 32767 pages", 14, {0x40, 0x9C}, 8},
    {"root beyond the next page", 16 + 6, {48, 0}, 8},
    {"first leaf 0", 16 + 8, {0, 0}, 8},
    {"height 0", 16 + 4, {0, 0}, 8},
    {"height above the path", 16 + 4, {17, 0}, 8},
    {"key length above 80", 16 + 2, {81}, 8},
    {"segments do not add up", 16 + 2, {9}, 8},
    {"header length changed", 8, {40, 0}, 8},
    {"segment moved outside the record", 16 + 12 + 1, {0x8E}, 8},
    {"unique key made a duplicates key", 16 + 3, {1}, 8},
    {"magic", 0, {'L', 'N', 'I', '5'}, 4},
};

class IndexDamage : public IndexTest, public ::testing::WithParamInterface<Damage> {
protected:
    IndexControl ix;

    // Every navigation and update, each bounded; returns the codes seen.
    void exercise() {
        uint32_t pos = 0;
        // The walk has 200 entries at most in a healthy file, so 1000 steps never cut it short,
        // yet they end it if the links run in a circle.
        for (int i = 0, r = index_first(&ix, &pos); r == 1 && i < 1000; ++i) r = index_next(&ix, &pos);
        for (int i = 0, r = index_last(&ix, &pos); r == 1 && i < 1000; ++i) r = index_previous(&ix, &pos);
        // Leaves filled in ascending order hold 63 keys, so 1, 70, 150 and 199 fall in pages 1, 2,
        // 4 and 5, one for each leaf; 500 lies past the last key.
        for (int n : {1, 70, 150, 199, 500}) {
            Rec r(key_text(n).c_str());
            pos = 0;
            // Only 2 and 3 mean that the key itself was found. With 1 the position belongs to the
            // next greater key and must not be used for the deletion.
            if (index_find(&ix, r.data(), &pos, 1) >= 2) index_delete_keys(&ix, r.data(), pos);
        }
        // These keys sort after all the others and go to the last leaf. It starts with about 11
        // entries of 63, so 200 more force splits and page allocation in the damaged tree.
        for (int n = 1000; n < 1200; ++n) {
            Rec r(key_text(n).c_str());
            index_insert_keys(&ix, r.data(), 16 + 32u * n);
        }
        index_current(&ix, &pos);
    }
};

TEST_P(IndexDamage, IsReportedAsAReadError) {
    const Damage& d = GetParam();
    create(&ix, "X.IDX", {text10_key()});
    for (int n = 1; n <= 200; ++n) {
        Rec r(key_text(n).c_str());
        ASSERT_EQ(index_insert_keys(&ix, r.data(), 16 + 32u * n), 1);
    }
    // The tree must be completely in the file before the patch; a page written later could cover
    // the damage.
    index_close_chain(&ix);
    std::string path = scratch.path("X.IDX");
    patch_file(path, d.offset, d.bytes.data(), d.bytes.size());

    load_keys(&ix, {text10_key()});
    int opened = index_open(&ix, path.c_str(), 0, 3);
    // Damage to the header is caught by the open itself, with a single report and no handle left.
    // Damage inside a page shows only when that page is read, so those cases open normally.
    if (d.open_code) {
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(reported(), (std::vector<int>{d.open_code}));
        EXPECT_LT(ix.handle, 0);
        return;
    }
    ASSERT_EQ(opened, 1);
    exercise();
    // The results of the single calls do not matter here: some operation must have met the damage,
    // and every report must be 8.
    ASSERT_FALSE(reported().empty());
    for (int code : reported()) EXPECT_EQ(code, 8);
}

// Test names may hold only letters, digits and underscores, so "height 0" becomes "height_0". Two
// cases must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Files, IndexDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& p) {
                             std::string name;
                             for (const char* c = p.param.name; *c; ++c)
                                 name += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return name;
                         });

// A file without the pages that a split needs refuses the insertion before
// anything changes: the tree, its page counters and its free list stay as
// they were, and the file is not taken for damaged. A root leaf that
// splits needs two pages (the new leaf and a new root); the cases leave one,
// never allocated or on the free list.
struct Room {
    const char* name;
    // The number the next newly allocated page would get; it is stored at byte 14 of the header.
    uint16_t next_page;
    // First page of the free list, 0 when the list is empty; it is stored at byte 12.
    uint16_t free_head;
};

class IndexRoom : public IndexTest, public ::testing::WithParamInterface<Room> {};

TEST_P(IndexRoom, FullFileRefusesSplitsAndKeepsItsTree) {
    const Room& room = GetParam();
    // The fixture keeps a pointer to each created block and looks at it in TearDown, so the block
    // must outlive the test body.
    IndexControl& ix = *block();
    create(&ix, "FULL.IDX", {text10_key()});
    // 63 entries fill the root leaf exactly, so the next insertion has to split it.
    for (int n = 1; n <= 63; ++n) {
        Rec r(key_text(n).c_str());
        ASSERT_EQ(index_insert_keys(&ix, r.data(), 16 + 32u * n), INDEX_KEYS_DONE);
    }
    index_close_chain(&ix);
    std::string path = scratch.path("FULL.IDX");
    uint8_t counters[4];
    set16(counters, room.free_head);
    set16(counters + 2, room.next_page);
    patch_file(path, 12, counters, 4);
    const uint8_t free_page[INDEX_PAGE_SIZE] = {};  // page 2, the list's end
    patch_file(path, 2 * INDEX_PAGE_SIZE, free_page, sizeof free_page);
    const uint8_t last = 0;  // the file holds its pages
    // One byte at the very end stretches the file to next_page * 1024 bytes, 33,553,408 for 32767,
    // to agree with the patched counter.
    patch_file(path, long(room.next_page) * INDEX_PAGE_SIZE - 1, &last, 1);

    load_keys(&ix, {text10_key()});
    ASSERT_EQ(index_open(&ix, path.c_str(), 0, 3), 1);
    Rec more(key_text(64).c_str());
    EXPECT_EQ(index_insert_keys(&ix, more.data(), 16 + 32u * 64), INDEX_KEYS_FAILED);
    EXPECT_EQ(reported(), (std::vector<int>{DBE_INDEX_FULL}));
    // A full walk shows that the refused split neither lost nor moved an entry.
    int count = 0;
    uint32_t pos = 0;
    for (int r = index_first(&ix, &pos); r == 1; r = index_next(&ix, &pos)) ++count;
    EXPECT_EQ(count, 63);
    // The header is compared in the file, so the block is closed first to have its counters
    // written.
    index_close_chain(&ix);
    std::vector<uint8_t> bytes = file_bytes(path);
    EXPECT_EQ(le16(&bytes[12]), room.free_head);
    EXPECT_EQ(le16(&bytes[14]), room.next_page);
    // Height 1 means that the root is still the leaf; no new root was put above it.
    EXPECT_EQ(le16(&bytes[16 + 4]), 1);  // height

    // A leaf with room still takes entries.
    ASSERT_EQ(index_open(&ix, path.c_str(), 0, 3), 1);
    Rec first(key_text(1).c_str());
    pos = 16 + 32;
    // Deleting needs a current entry, which this search sets. It leaves 62 entries, so key 64 now
    // fits without a split.
    ASSERT_EQ(index_find(&ix, first.data(), &pos, 1), 2);
    ASSERT_EQ(index_delete_keys(&ix, first.data(), pos), 1);
    EXPECT_EQ(index_insert_keys(&ix, more.data(), 16 + 32u * 64), INDEX_KEYS_DONE);
    EXPECT_EQ(reported(), (std::vector<int>{DBE_INDEX_FULL}));
}

// 32767 is the highest page number, so the first case can allocate one page more. In the second
// the counter is past the end and only page 2 can be had, from the free list.
const Room kRooms[] = {
    {"one_page_never_allocated", 32767, 0},
    {"one_page_on_the_free_list", 32768, 2},
};
INSTANTIATE_TEST_SUITE_P(Files, IndexRoom, ::testing::ValuesIn(kRooms),
                         [](const ::testing::TestParamInfo<Room>& p) { return std::string(p.param.name); });

// A missing file gives 2, a file that ends inside its header 3, and a file that cannot be created
// 6.
TEST_F(IndexTest, OpenFailuresAreReported) {
    IndexControl ix;
    load_keys(&ix, {text10_key()});
    EXPECT_EQ(index_open(&ix, scratch.path("NONE.IDX").c_str(), 0, 3), 0);
    std::string path = scratch.path("SHORT.IDX");
    FILE* f = fopen(path.c_str(), "wb");
    fwrite("LNI4\0\0", 1, 6, f);
    fclose(f);
    EXPECT_EQ(index_open(&ix, path.c_str(), 0, 3), 0);
    EXPECT_EQ(index_create(&ix, scratch.path("no/such/dir/X.IDX").c_str(), 0, 3), 0);
    EXPECT_EQ(reported(), (std::vector<int>{2, 3, 6}));
}

}  // namespace
