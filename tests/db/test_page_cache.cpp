// The 12-slot write-back cache: LRU order, what reaches the file and when,
// dropping, and failed host reads and writes; the store of the clean pages
// the slots let go.
#include <cstring>

#include "tests/db/test_index_fixture.h"

namespace {

using namespace index_test;

class PageCache : public IndexTest {
protected:
    IndexControl x;
    IndexControl y;

    // A file of `pages` pages, page n filled with the byte n.
    void open_raw(IndexControl* ix, const std::string& name, int pages) {
        std::string path = scratch.path(name);
        std::snprintf(ix->path, sizeof ix->path, "%s", path.c_str());
        ix->handle = dos_create(path.c_str(), 0);
        ASSERT_GE(ix->handle, 0);
        for (int n = 0; n < pages; ++n) {
            std::vector<uint8_t> page(1024, uint8_t(n));
            ASSERT_EQ(dos_write(ix->handle, page.data(), 1024), 1024);
        }
        page_cache_drop(ix);
    }
    void TearDown() override {
        for (IndexControl* ix : {&x, &y}) {
            page_cache_drop(ix);
            if (ix->handle >= 0) dos_close(ix->handle);
        }
        IndexTest::TearDown();
    }
    void put(IndexControl* ix, int n, uint8_t fill) {
        std::vector<uint8_t> page(1024, fill);
        ASSERT_EQ(page_cache_write(ix, uint16_t(n), page.data()), 1);
    }
    uint8_t get(IndexControl* ix, int n) {
        uint8_t page[1024];
        EXPECT_GT(page_cache_read(ix, uint16_t(n), page), 0);
        return page[0];
    }
    uint8_t on_disk(const IndexControl& ix, int n) { return file_bytes(ix.path)[n * 1024 + 1023]; }
    PageCacheStats since(PageCacheStats base) {
        PageCacheStats now = page_cache_stats();
        return PageCacheStats{now.reads - base.reads, now.writes - base.writes, now.stored - base.stored};
    }
};

TEST_F(PageCache, LeastRecentlyUsedSlotIsWrittenBackOnEviction) {
    open_raw(&x, "X.IDX", 20);
    PageCacheStats base = page_cache_stats();
    for (int n = 1; n <= 12; ++n) put(&x, n, uint8_t(0xA0 + n));
    EXPECT_EQ(since(base).writes, 0u);
    EXPECT_EQ(get(&x, 1), 0xA1);  // a hit moves page 1 to the front
    EXPECT_EQ(since(base).reads, 0u);

    put(&x, 13, 0xAD);  // evicts page 2, the oldest
    EXPECT_EQ(since(base).writes, 1u);
    EXPECT_EQ(on_disk(x, 2), 0xA2);
    EXPECT_EQ(on_disk(x, 1), 1);
    EXPECT_EQ(on_disk(x, 3), 3);

    EXPECT_EQ(get(&x, 3), 0xA3);  // still cached
    EXPECT_EQ(get(&x, 14), 14);   // miss: evicts page 4, reads 14
    EXPECT_EQ(since(base).reads, 1u);
    EXPECT_EQ(since(base).writes, 2u);
    EXPECT_EQ(on_disk(x, 4), 0xA4);
    EXPECT_EQ(get(&x, 2), 0xA2);  // back from the store, evicting 5
    EXPECT_EQ(since(base).reads, 1u);
    EXPECT_EQ(since(base).stored, 1u);
    EXPECT_EQ(since(base).writes, 3u);
    EXPECT_EQ(on_disk(x, 5), 0xA5);

    // Writing back takes every dirty slot of the file, once.
    ASSERT_EQ(page_cache_write_back(&x), 1);
    EXPECT_EQ(since(base).writes, 3u + 10);
    ASSERT_EQ(page_cache_write_back(&x), 1);
    EXPECT_EQ(since(base).writes, 3u + 10);
    for (int n = 1; n <= 13; ++n) EXPECT_EQ(on_disk(x, n), 0xA0 + n) << n;
}

TEST_F(PageCache, DroppedSlotsAreForgottenAndReusedFirst) {
    open_raw(&x, "X.IDX", 20);
    open_raw(&y, "Y.IDX", 20);
    for (int n = 1; n <= 11; ++n) put(&y, n, uint8_t(0xB0 + n));
    put(&x, 5, 0xEE);
    page_cache_drop(&x);
    PageCacheStats base = page_cache_stats();
    EXPECT_EQ(get(&x, 5), 5);           // the unwritten change is gone
    EXPECT_EQ(since(base).writes, 0u);  // and took the dropped slot
    EXPECT_EQ(get(&x, 6), 6);           // evicts y's oldest page into Y
    EXPECT_EQ(since(base).writes, 1u);
    EXPECT_EQ(on_disk(y, 1), 0xB1);
    EXPECT_EQ(on_disk(x, 1), 1);
}

// Pages the slots let go come back from the store, as the file holds them
// or as this program last wrote them; nothing the file may have changed
// behind the handle is kept.
TEST_F(PageCache, StoredPagesAreTheNewestAndGoWithTheFile) {
    open_raw(&x, "X.IDX", 40);
    open_raw(&y, "Y.IDX", 40);
    for (int n = 1; n <= 30; ++n) EXPECT_EQ(get(&x, n), n);
    put(&x, 3, 0xC3);  // a stored page written anew
    for (int n = 1; n <= 30; ++n) get(&y, n);
    PageCacheStats base = page_cache_stats();
    for (int n = 1; n <= 30; ++n) EXPECT_EQ(get(&x, n), n == 3 ? 0xC3 : n) << n;
    EXPECT_EQ(since(base).reads, 0u);
    EXPECT_EQ(since(base).stored, 30u);
    EXPECT_EQ(on_disk(x, 3), 0xC3);  // written back when its slot let it go

    // Dropping a file forgets its stored pages, not another file's.
    for (int n = 1; n <= 30; ++n) get(&y, n);
    uint8_t changed[1024];
    std::memset(changed, 0xEE, sizeof changed);
    patch_file(x.path, 5 * 1024, changed, sizeof changed);
    page_cache_drop(&x);
    base = page_cache_stats();
    EXPECT_EQ(get(&x, 5), 0xEE);
    EXPECT_EQ(since(base).reads, 1u);
    for (int n = 1; n <= 30; ++n) EXPECT_EQ(get(&y, n), n);
    EXPECT_EQ(since(base).reads, 1u);
}

// The store keeps the pages used last; one that failed its checks is read
// from the file again once its slot lets it go.
TEST_F(PageCache, TheStoreLetsTheOldestAndTheDistrustedGo) {
    const int pages = PAGE_STORE_PAGES + PAGE_CACHE_SLOTS + 10;
    open_raw(&x, "X.IDX", pages + 1);
    for (int n = 1; n <= pages; ++n) get(&x, n);
    PageCacheStats base = page_cache_stats();
    for (int n = pages; n > 10; --n) EXPECT_EQ(get(&x, n), uint8_t(n));
    EXPECT_EQ(since(base).reads, 0u);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(get(&x, n), uint8_t(n));
    EXPECT_EQ(since(base).reads, 10u);

    page_cache_distrust(&x, 10);
    for (int n = 11; n <= 11 + PAGE_CACHE_SLOTS; ++n) get(&x, n);
    base = page_cache_stats();
    get(&x, 9);
    get(&x, 10);
    EXPECT_EQ(since(base).reads, 1u);
    EXPECT_EQ(since(base).stored, 1u);
}

TEST_F(PageCache, FailedHostIoIsReported) {
    open_raw(&x, "X.IDX", 4);
    uint8_t page[1024];
    EXPECT_EQ(page_cache_read(&x, 9, page), 0);       // beyond the end
    EXPECT_EQ(page_cache_read(&x, 0x8001, page), 0);  // negative offset
    EXPECT_EQ(reported(), (std::vector<int>{8, 8}));

    reported().clear();
    for (int n = 1; n <= 12; ++n) put(&x, n, 0x11);
    dos_fail_after('w', 0, 5);
    std::vector<uint8_t> fill(1024, 0x22);
    EXPECT_EQ(page_cache_write(&x, 13, fill.data()), 0);
    EXPECT_EQ(reported(), (std::vector<int>{9}));
    EXPECT_EQ(get(&x, 3), 0x11);
}

}  // namespace
