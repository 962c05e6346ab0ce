// Navigation and key updates over a damaged index file. A valid index of a
// few hundred keys is built once; each input patches bytes of it (groups of
// offset low, offset high, value), and the patched file is opened and walked,
// searched, changed and closed. Errors are recorded, never fatal: the only
// failures are crashes, hangs and sanitizer reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/index_file.h"
#include "fuzz/fuzz_scratch.h"
#include "screen/error_hook.h"

namespace {

const IndexSegmentDefinition kText[] = {{2, 0, 10}};
const IndexSegmentDefinition kWord[] = {{12, 3, 0}};
const IndexKeyDefinition kKeys[] = {{kText, 1, 0, 0}, {kWord, 1, 1, 0}};

int g_errors = 0;
void count_error(int, const char*) { ++g_errors; }

struct Record {
    uint8_t bytes[16] = {};
    explicit Record(int n) {
        char key[16];
        std::snprintf(key, sizeof key, "K%09d", n % 1000000);
        std::memcpy(bytes + 2, key, 10);
        bytes[12] = uint8_t(n * 7);
        bytes[13] = uint8_t(n >> 5);
    }
};

uint32_t position_of(int n) { return 16 + 16u * uint32_t(n); }

bool load(IndexControl* ix) {
    uint8_t image[512];
    uint32_t size = index_image_build(kKeys, 2, image, sizeof image);
    return size && index_load_image(ix, image, size);
}

std::string g_dir;
std::string g_path;  // the host path of C:\F.IDX
std::vector<uint8_t> g_base;

// Builds the valid file once and keeps its bytes.
void build_base() {
    g_dir = fuzz_scratch_dir();
    g_path = g_dir + "/F.IDX";
    static IndexControl ix;
    if (!load(&ix) || !index_create(&ix, "C:\\F.IDX", 0, 3)) std::abort();
    for (int n = 0; n < 400; ++n) {
        Record r((n * 131) % 400);
        index_insert_keys(&ix, r.bytes, position_of((n * 131) % 400));
    }
    index_close_chain(&ix);
    FILE* f = std::fopen(g_path.c_str(), "rb");
    uint8_t buf[1024];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) g_base.insert(g_base.end(), buf, buf + got);
    std::fclose(f);
}

void walk(IndexControl* ix, int key) {
    index_select_key(ix, key);
    uint32_t pos = 0;
    for (int i = 0, r = index_first(ix, &pos); r == 1 && i < 1000; ++i) r = index_next(ix, &pos);
    for (int i = 0, r = index_last(ix, &pos); r == 1 && i < 1000; ++i) r = index_previous(ix, &pos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_base.empty()) {
        set_error_hook(count_error);
        build_base();
    }
    std::vector<uint8_t> file = g_base;
    for (size_t i = 0; i + 2 < size; i += 3) file[(data[i] | (data[i + 1] << 8)) % file.size()] = data[i + 2];
    FILE* f = std::fopen(g_path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    static IndexControl ix;
    if (!load(&ix)) return 0;
    if (index_open(&ix, "C:\\F.IDX", 0, 3)) {
        walk(&ix, 0);
        walk(&ix, 1);
        index_select_key(&ix, 0);
        for (int n : {0, 57, 199, 398}) {
            Record r(n);
            uint32_t pos = 0;
            if (index_find(&ix, r.bytes, &pos, 1) >= 2) index_delete_keys(&ix, r.bytes, pos);
            Record again(n);
            uint32_t exact = position_of(n);
            index_find(&ix, again.bytes, &exact, -1);
            uint32_t cur = 0;
            index_current(&ix, &cur);
            index_update_keys(&ix, Record(n + 1000).bytes, pos, r.bytes);
        }
        for (int n = 400; n < 480; ++n) index_insert_keys(&ix, Record(n).bytes, position_of(n));
        walk(&ix, 1);
        index_close_chain(&ix);
    }
    return 0;
}
