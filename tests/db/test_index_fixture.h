// Shared scaffolding of the index tests: a scratch directory, an error hook
// that records codes instead of ending the test, records with fixed field
// layouts, and a small IndexControl built from key definitions.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/index_file.h"
#include "db/page_cache.h"
#include "platform/disk_buffer.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"
#include "tests/support/scratch_dir.h"

namespace index_test {

inline std::vector<int>& reported() {
    static std::vector<int> codes;
    return codes;
}
inline void record_error(int code, const char* = nullptr) { reported().push_back(code); }

// Little-endian field helpers for record buffers and raw file bytes.
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) { return uint32_t(le16(p)) | (uint32_t(le16(p + 2)) << 16); }
inline void set16(uint8_t* p, unsigned v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

struct Scratch {
    ScratchDir dir{"zavidx"};
    std::string root = dir.path().string();
    std::string path(const std::string& name) const { return root + "/" + name; }
};

// Reads a whole host file.
inline std::vector<uint8_t> file_bytes(const std::string& path) {
    disk_buffer_release_all();  // the bytes behind the DOS handles
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

inline void patch_file(const std::string& path, long offset, const void* bytes, size_t n) {
    disk_buffer_release_all();  // so that the handles read the patch
    FILE* f = fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    fseek(f, offset, SEEK_SET);
    fwrite(bytes, 1, n, f);
    fclose(f);
}

// Builds a block holding the given keys, as the dictionary would store it.
inline void load_keys(IndexControl* ix, const std::vector<IndexKeyDefinition>& keys) {
    uint8_t image[2048];
    uint32_t size = index_image_build(keys.data(), int(keys.size()), image, sizeof image);
    ASSERT_GT(size, 0u);
    ASSERT_EQ(index_load_image(ix, image, size), 1);
}

// Base fixture: error capture and one scratch directory.
class IndexTest : public ::testing::Test {
protected:
    Scratch scratch;
    ErrorHook saved_hook = nullptr;
    std::vector<IndexControl*> created;
    std::vector<std::unique_ptr<IndexControl>> blocks;

    // A block that lives as long as the test, for tests that need more than
    // the fixture's own.
    IndexControl* block() {
        blocks.push_back(std::make_unique<IndexControl>());
        return blocks.back().get();
    }

    void SetUp() override {
        saved_hook = get_error_hook();
        set_error_hook(record_error);
        reported().clear();
    }
    void TearDown() override {
        // Blocks still open are closed, so that no cache slot outlives them.
        for (IndexControl* ix : created) {
            if (ix->handle >= 0) {
                ix->next = nullptr;
                index_close_chain(ix);
            }
        }
        dos_fail_after('r', -1, 0);
        dos_fail_after('w', -1, 0);
        dos_fail_after('o', -1, 0);
        dos_fail_after('s', -1, 0);
        set_error_hook(saved_hook);
    }

    // Creates an index file with the keys and leaves it open in `ix`.
    void create(IndexControl* ix, const std::string& name, const std::vector<IndexKeyDefinition>& keys,
                int8_t sharing = 0) {
        load_keys(ix, keys);
        created.push_back(ix);
        ASSERT_EQ(index_create(ix, scratch.path(name).c_str(), sharing, 3), 1);
    }
};

// A 10-byte text key at offset 2: E = 16, 63 entries per page.
inline const IndexSegmentDefinition kText10[] = {{2, 0, 10}};
inline IndexKeyDefinition text10_key(uint8_t duplicates = 0) {
    return IndexKeyDefinition{kText10, 1, duplicates, 0};
}

// Record with a 10-byte text field at offset 2 and a 16-bit word at 12.
struct Rec {
    uint8_t bytes[32] = {};
    explicit Rec(const char* text = "", unsigned word = 0) {
        std::strncpy(reinterpret_cast<char*>(bytes + 2), text, 10);
        set16(bytes + 12, word);
    }
    const uint8_t* data() const { return bytes; }
};

// Ten-character key text for number n ("K000000042").
inline std::string key_text(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%09d", n);
    return buf;
}

}  // namespace index_test
