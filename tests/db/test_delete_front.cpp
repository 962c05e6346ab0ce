// rec_delete_front against rec_delete one record after the other: the same
// files, byte for byte, through many rounds of a set that drops its oldest
// batch and adds a new one, with the trees whole and the files agreeing by
// a reader that knows only their formats; and damage found before anything
// changes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "db/btree.h"
#include "db/db_bytes.h"
#include "tests/db/db_files_reader.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

constexpr int kSet = 3;
constexpr uint32_t kLength = 60;

// Record: batch (32-bit at 2), line (32-bit at 6), name (20 bytes at 10),
// text (30 bytes at 30).
std::string dictionary(const char* keys) {
    return std::string("database ZAV version 1\n"
                       "set 3 length 60\n"
                       "field 0 batch 2 4 int32\n"
                       "field 1 line 6 4 int32\n"
                       "field 2 name 10 20 text\n"
                       "field 3 text 30 30 text\n") +
           keys;
}

struct Layout {
    const char* name;
    const char* keys;
};

const Layout kLayouts[] = {
    // As the kept search results: every key leads with the batch.
    {"every key leads with the batch",
     "key 0 duplicates batch line\n"
     "key 1 duplicates batch name line\n"},
    // The second key orders the records another way: its entries of the
    // oldest batch lie all over its tree.
    {"a key that does not lead with the batch",
     "key 0 unique batch line\n"
     "key 1 duplicates name line\n"},
};

enum Way { ONE_BY_ONE, AT_ONCE };

class DeleteFront : public DbFixture, public ::testing::WithParamInterface<Layout> {
protected:
    void TearDown() override {
        rec_delete_front_batch(0);
        DbFixture::TearDown();
    }

    void open_in(const std::string& dir) {
        mkdir(host(dir).c_str(), 0755);
        write_dictionary(dictionary(GetParam().keys), dir + "/ZAV.DB");
        ASSERT_EQ(db_open(("C:\\" + dir + "\\ZAV").c_str(), 1, 0, 0), 0);
        set_error_hook(record_report);
    }

    // Batch b of `count` records: lines in order, names in an order of
    // their own.
    void add_batch(uint32_t b, uint32_t count) {
        uint8_t* r = set_buffer(kSet);
        for (uint32_t line = 1; line <= count; ++line) {
            rec_clear(kSet);
            put32(r + 2, b);
            put32(r + 6, line);
            std::snprintf(reinterpret_cast<char*>(r + 10), 20, "file%03u.c", (line * 7919u + b * 31u) % 89u);
            std::snprintf(reinterpret_cast<char*>(r + 30), 30, "text of %u:%u", b, line);
            ASSERT_EQ(rec_add(kSet), 1);
        }
    }

    // Deletes the batches below `keep_from`; the number deleted.
    int drop_below(uint32_t keep_from, Way way) {
        uint8_t* r = set_buffer(kSet);
        set_select_key(kSet, 0);
        if (way == AT_ONCE) {
            rec_clear(kSet);
            put32(r + 2, keep_from);
            put32(r + 6, 0x80000000u);  // the smallest line
            rec_set_position(kSet, 0);
            return rec_delete_front(kSet);
        }
        std::vector<uint32_t> positions;
        for (int found = rec_first(kSet); found == 1 && number_of(kSet) < keep_from; found = rec_next(kSet))
            positions.push_back(rec_position(kSet));
        std::sort(positions.begin(), positions.end(), [](uint32_t a, uint32_t b) { return a > b; });
        for (uint32_t p : positions) {
            EXPECT_EQ(rec_goto(kSet, p), 1);
            rec_delete(kSet);
        }
        return static_cast<int>(positions.size());
    }

    // Rounds of a set that keeps three batches, in directory `dir`; the
    // batch sizes vary, so that slots and pages are taken again unevenly.
    void rounds(const std::string& dir, Way way) {
        open_in(dir);
        ASSERT_NE(set_create(kSet), nullptr);
        const uint32_t sizes[] = {700, 310, 1200, 45, 900, 1, 640, 820};
        for (uint32_t b = 1; b <= 8; ++b) {
            add_batch(b, sizes[b - 1]);
            if (b <= 3) continue;
            EXPECT_EQ(drop_below(b - 2, way), static_cast<int>(sizes[b - 4])) << "batch " << b;
            EXPECT_GE(set_reclaim_index_pages(kSet), 0);
        }
        IndexControl* ix = db_set_for_operation(kSet)->index;
        for (int k = 0; k < 2; ++k) EXPECT_TRUE(btree_check_key(ix, k)) << dir << " key " << k;
        db_close();
        EXPECT_EQ(db_files::check_set(host(dir + "/ZAV03.DAT"), host(dir + "/ZAV03.IDX"), kLength), "") << dir;
    }

    void expect_same_files(const std::string& a, const std::string& b) {
        for (const char* name : {"/ZAV03.DAT", "/ZAV03.IDX"}) {
            std::vector<uint8_t> x = file_bytes(a + name), y = file_bytes(b + name);
            ASSERT_FALSE(x.empty()) << name;
            EXPECT_TRUE(x == y) << name << " differs";
        }
    }
};

TEST_P(DeleteFront, LeavesTheFilesTheDeletesOneByOneLeave) {
    rounds("ONE", ONE_BY_ONE);
    rounds("ONCE", AT_ONCE);
    EXPECT_TRUE(reports().empty());
    expect_same_files("ONE", "ONCE");
}

// A front larger than one part goes in parts: the same files still.
TEST_P(DeleteFront, AFrontInPartsLeavesTheSameFiles) {
    rounds("ONE", ONE_BY_ONE);
    rec_delete_front_batch(97);
    rounds("PARTS", AT_ONCE);
    EXPECT_TRUE(reports().empty());
    expect_same_files("ONE", "PARTS");
}

INSTANTIATE_TEST_SUITE_P(Layouts, DeleteFront, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& p) {
                             std::string n = p.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// Damage met on the way is reported before anything changes: a record the
// index leads to that is free, or that carries another key, or no slot of
// the file at all.
class DeleteFrontDamage : public DbFixture {};

TEST_F(DeleteFrontDamage, IsReportedBeforeAnythingChanges) {
    struct Case {
        const char* name;
        long offset;  // from the start of the second record of the front
        std::vector<uint8_t> bytes;
        int code;
    };
    const Case cases[] = {
        {"a free slot", 0, {0xFF, 0xFF}, DBE_RECORD_DELETED},
        {"a status word neither live nor free", 0, {0x01, 0x00}, DBE_RECORD_READ},
        {"another key", 6, {0x7F}, DBE_FILE_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports().clear();
        db_close();
        open_database(dictionary(kLayouts[0].keys), {kSet});
        ASSERT_NE(set_open(kSet), nullptr);
        uint8_t* r = set_buffer(kSet);
        for (uint32_t b = 1; b <= 2; ++b) {
            for (uint32_t line = 1; line <= 50; ++line) {
                rec_clear(kSet);
                put32(r + 2, b);
                put32(r + 6, line);
                std::snprintf(reinterpret_cast<char*>(r + 10), 20, "f%u.c", line % 7);
                ASSERT_EQ(rec_add(kSet), 1);
            }
        }
        set_close(kSet);
        std::vector<uint8_t> data = file_bytes("ZAV03.DAT"), index = file_bytes("ZAV03.IDX");
        std::vector<uint8_t> damaged = data;
        std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + 16 + kLength + c.offset);
        write_file("ZAV03.DAT", damaged);
        r = set_open(kSet);
        ASSERT_NE(r, nullptr);
        rec_clear(kSet);
        put32(r + 2, 2);
        put32(r + 6, 0x80000000u);
        EXPECT_EQ(rec_delete_front(kSet), -1);
        EXPECT_EQ(codes().front(), c.code);
        set_close(kSet);
        EXPECT_EQ(file_bytes("ZAV03.DAT"), damaged);
        EXPECT_EQ(file_bytes("ZAV03.IDX"), index);
    }
}

TEST_F(DeleteFrontDamage, NothingBelowTheValueChangesNothing) {
    open_database(dictionary(kLayouts[0].keys), {kSet});
    ASSERT_NE(set_open(kSet), nullptr);
    uint8_t* r = set_buffer(kSet);
    rec_clear(kSet);
    put32(r + 2, 5);
    put32(r + 6, 1);
    ASSERT_EQ(rec_add(kSet), 1);
    set_close(kSet);
    std::vector<uint8_t> data = file_bytes("ZAV03.DAT");
    r = set_open(kSet);
    ASSERT_NE(r, nullptr);
    rec_clear(kSet);
    put32(r + 2, 5);
    EXPECT_EQ(rec_delete_front(kSet), 0);
    set_close(kSet);
    EXPECT_EQ(file_bytes("ZAV03.DAT"), data);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace db_test
