// Tree shape and bytes on disk: the header page, empty trees, the split
// rule at the ends and in the middle.
#include "tests/db/test_index_fixture.h"

namespace {

using namespace index_test;

// One 1024-byte page copied out of the file, so it stays readable whatever happens to the index.
// Four 16-bit words come first, then the entries from byte 8. E is the entry size: 2 bytes of
// child, 4 of record position, then the key, so 16 for a 10-byte key.
struct Page {
    std::vector<uint8_t> bytes;
    int level() const { return le16(&bytes[0]); }
    int count() const { return le16(&bytes[2]); }
    int prev() const { return le16(&bytes[4]); }
    int next() const { return le16(&bytes[6]); }
    const uint8_t* entry(int i, int E) const { return &bytes[8 + i * E]; }
    // An inner page has one child more than it has entries; the extra one, for keys beyond the
    // last separator, sits right after the last entry.
    int trailing(int E) const { return le16(&bytes[8 + count() * E]); }
};

// A page beyond the end of the file comes back filled with 0xEE, so its count reads 0xEEEE = 61166
// and matches no expected count.
Page page_of(const std::vector<uint8_t>& file, int n) {
    Page p;
    if (file.size() >= size_t(n + 1) * 1024)
        p.bytes.assign(file.begin() + n * 1024, file.begin() + (n + 1) * 1024);
    else
        p.bytes.assign(1024, 0xEE);
    return p;
}

class BtreeShape : public IndexTest {
protected:
    IndexControl ix;
    std::string path;

    void SetUp() override {
        IndexTest::SetUp();
        create(&ix, "T03.IDX", {text10_key()});
        path = scratch.path("T03.IDX");
    }
    // The position is derived from n (n = 1 gives 48), so a test can work out which record an
    // entry belongs to. Each n may be added once, since the key is unique and the insert must
    // return 1.
    void add(int n) {
        Rec r(key_text(n).c_str());
        ASSERT_EQ(index_insert_keys(&ix, r.data(), 16 + 32u * n), 1) << n;
    }
    // Closes the index before the bytes are read; a test that goes on using `ix` must load its
    // keys and open it again.
    std::vector<uint8_t> closed_file() {
        index_close_chain(&ix);
        return file_bytes(path);
    }
    const uint8_t* descriptor(const std::vector<uint8_t>& file) { return &file[16]; }
};

// The file is two pages: the header page and page 1, which is root, first leaf and last leaf at
// once. The failed walks must leave `pos` at its 99.
TEST_F(BtreeShape, NewIndexHasOneEmptyLeafPerKey) {
    uint32_t pos = 99;
    EXPECT_EQ(index_first(&ix, &pos), 0);
    EXPECT_EQ(index_last(&ix, &pos), 0);
    EXPECT_EQ(index_next(&ix, &pos), 0);
    EXPECT_EQ(pos, 99u);

    std::vector<uint8_t> file = closed_file();
    ASSERT_EQ(file.size(), 2048u);
    const uint8_t head[] = {'L', 'N', 'I', '4', 0, 0, 0, 0, 28, 0, 1, 3, 0, 0, 2, 0};
    EXPECT_EQ(0, std::memcmp(file.data(), head, sizeof head));
    const uint8_t desc[] = {12, 1, 10, 0, 1, 0, 1, 0, 1, 0, 1, 0, 2, 0, 0, 10};
    EXPECT_EQ(0, std::memcmp(descriptor(file), desc, sizeof desc));
    // The header and the one descriptor take 16 bytes each. All the rest is zero, because an empty
    // leaf has level 0, count 0 and no links.
    for (size_t i = 32; i < file.size(); ++i) ASSERT_EQ(file[i], 0) << i;
    EXPECT_TRUE(reported().empty());
}

// A descriptor is 12 bytes plus 4 per segment, so with one segment each the second key's starts at
// 16 + 16 = 32.
TEST_F(BtreeShape, TwoKeysGetTheirOwnRoots) {
    IndexControl& two = *block();
    const IndexSegmentDefinition word[] = {{12, 2, 0}};
    create(&two, "T04.IDX", {text10_key(), IndexKeyDefinition{word, 1, 1, 0}});
    index_close_chain(&two);
    std::vector<uint8_t> file = file_bytes(scratch.path("T04.IDX"));
    ASSERT_EQ(file.size(), 3 * 1024u);
    EXPECT_EQ(le16(&file[8]), 12 + 16 + 16);  // L
    EXPECT_EQ(le16(&file[14]), 3);            // next never-allocated page
    EXPECT_EQ(le16(&file[16 + 6]), 1);        // root of key 0
    EXPECT_EQ(le16(&file[32 + 6]), 2);        // root of key 1
    // The segment was defined with length 0; the key length of 2 comes from its type.
    EXPECT_EQ(file[32 + 2], 2);               // key length of key 1
    EXPECT_EQ(file[32 + 3], 1);               // duplicates
}

// A page holds (1024 - 8 - 2) / 16 = 63 entries, so the 64th insert forces the first split. Page 2
// becomes the right leaf and page 3 the new root.
TEST_F(BtreeShape, AscendingInsertsFillTheLeftPage) {
    for (int n = 1; n <= 64; ++n) add(n);
    std::vector<uint8_t> file = closed_file();
    ASSERT_EQ(file.size(), 4 * 1024u);
    const int E = 16;
    const uint8_t* d = descriptor(file);
    EXPECT_EQ(le16(d + 4), 2);   // height
    EXPECT_EQ(le16(d + 6), 3);   // root
    EXPECT_EQ(le16(d + 8), 1);   // first leaf
    EXPECT_EQ(le16(d + 10), 2);  // last leaf

    Page left = page_of(file, 1), right = page_of(file, 2), root = page_of(file, 3);
    EXPECT_EQ(left.count(), 63);
    EXPECT_EQ(left.next(), 2);
    EXPECT_EQ(left.prev(), 0);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(right.prev(), 1);
    EXPECT_EQ(right.next(), 0);
    EXPECT_EQ(0, std::memcmp(right.entry(0, E) + 6, key_text(64).data(), 10));

    EXPECT_EQ(root.level(), 1);
    EXPECT_EQ(root.count(), 1);
    // The separator is a copy of the left leaf's last entry, which also stays in the leaf; just
    // its child word differs.
    const uint8_t* sep = root.entry(0, E);
    EXPECT_EQ(le16(sep), 1);                  // child: the left page
    EXPECT_EQ(le32(sep + 2), 16 + 32u * 63);  // copied record position
    EXPECT_EQ(0, std::memcmp(sep + 6, key_text(63).data(), 10));
    EXPECT_EQ(root.trailing(E), 2);

    // Leaf entry bytes: child 0, position, key; zero after the last entry.
    const uint8_t* e = left.entry(0, E);
    EXPECT_EQ(le16(e), 0);
    EXPECT_EQ(le32(e + 2), 16 + 32u);
    EXPECT_EQ(0, std::memcmp(e + 6, key_text(1).data(), 10));
    // Entries end at 8 + 63 * 16 = 1016; the last 8 bytes, where an inner page would keep its
    // trailing child, must be zero in a leaf.
    for (int i = 8 + 63 * E; i < 1024; ++i) ASSERT_EQ(left.bytes[i], 0) << i;
}

// An insert before the first entry of a full leaf leaves the new entry alone on the left and 63 on
// the right. That happens at the 64th, 127th and 190th insert, which makes four leaves, the
// leftmost ending with 1 + 10 = 11 entries.
TEST_F(BtreeShape, DescendingInsertsKeepOneOnTheLeft) {
    for (int n = 200; n >= 1; --n) add(n);
    std::vector<uint8_t> file = closed_file();
    const uint8_t* d = descriptor(file);
    // Walk the leaves: the leftmost keeps what arrived after its last split,
    // every page split off it is full.
    std::vector<int> counts;
    for (int p = le16(d + 8); p; p = page_of(file, p).next()) counts.push_back(page_of(file, p).count());
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0], 200 - 3 * 63);
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(counts[i], 63);

    // The walk after reopening shows that the leaf links written to disk give ascending order,
    // though the keys arrived descending.
    load_keys(&ix, {text10_key()});
    ASSERT_EQ(index_open(&ix, path.c_str(), 0, 3), 1);
    uint32_t pos = 0;
    ASSERT_EQ(index_first(&ix, &pos), 1);
    for (int n = 1; n <= 200; ++n) {
        ASSERT_EQ(pos, 16 + 32u * n);
        ASSERT_EQ(index_next(&ix, &pos), n < 200 ? 1 : 0);
    }
}

// 7919 and 3000 share no factor, so the products modulo 3000 hit each number from 0 to 2999 once
// (0, 1919, 838 and so on) and no insert meets a taken key. A root page can point to 64 leaves at
// most, so height 3 means that an inner page has split too.
TEST_F(BtreeShape, MiddleSplitsHalveAndTheTreeGrowsLevels) {
    // Interleaved order: every insert lands inside a page.
    for (int n = 0; n < 3000; ++n) add((n * 7919) % 3000);
    std::vector<uint8_t> file = closed_file();
    const uint8_t* d = descriptor(file);
    EXPECT_EQ(le16(d + 4), 3);
    for (int p = le16(d + 8); p; p = page_of(file, p).next()) {
        Page leaf = page_of(file, p);
        // Half of a full leaf, 63 / 2 rounded down; a split that favoured one side, as at the
        // ends, would leave smaller leaves here.
        EXPECT_GE(leaf.count(), 31);
        EXPECT_LE(leaf.count(), 63);
    }
}

}  // namespace
