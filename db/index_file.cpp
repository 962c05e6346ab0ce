#include "db/index_file.h"

#include <cstdio>
#include <cstring>

#include "db/btree.h"
#include "db/db_files.h"
#include "db/key_encoding.h"
#include "db/page_cache.h"

static uint16_t header_length(const IndexControl* ix) { return get16(ix->header + IXH_LENGTH); }

// ---- Stored image -----------------------------------------------------------

uint32_t index_image_size(const uint8_t* image, uint32_t available) {
    if (available < INDEX_IMAGE_HEADER_OFFSET + IXH_DESCRIPTORS) return 0;
    uint16_t length = get16(image + INDEX_IMAGE_HEADER_OFFSET + IXH_LENGTH);
    if (length < IXH_DESCRIPTORS || length > INDEX_MAX_HEADER_LENGTH) return 0;
    return INDEX_IMAGE_HEADER_OFFSET + length;
}

int index_check_descriptors(const IndexControl* ix) {
    int length = header_length(ix);
    int keys = ix->header[IXH_KEYS];
    if (length < IXH_DESCRIPTORS || length > INDEX_MAX_HEADER_LENGTH || keys == 0) return 0;
    int at = IXH_DESCRIPTORS;
    for (int k = 0; k < keys; ++k) {
        if (at + KD_PLAIN_SIZE > length) return 0;
        const uint8_t* d = ix->header + at;
        int fixed = d[KD_FIXED_SIZE];
        int segments = d[KD_SEGMENTS];
        if ((fixed != KD_PLAIN_SIZE && fixed != KD_FILTER_SIZE) || segments == 0 ||
            at + fixed + 4 * segments > length)
            return 0;
        int sum = 0;
        for (int i = 0; i < segments; ++i) {
            const uint8_t* seg = d + fixed + 4 * i;
            int size = key_segment_size(seg[2], seg[3]);
            if (size == 0) return 0;
            sum += size;
        }
        if (sum != d[KD_KEY_LENGTH] || sum > INDEX_MAX_KEY_LENGTH) return 0;
        at += fixed + 4 * segments;
    }
    return at == length;
}

// The tree fields of a persistent header: next page within 1..32768, the
// free-page head and every key's root and leaves inside the file, heights
// 1..16. REQUIRES: sound descriptors.
static int trees_sound(const uint8_t* header) {
    uint16_t next = get16(header + IXH_NEXT_PAGE);
    if (next < 1 || next > INDEX_MAX_PAGES + 1 || get16(header + IXH_FREE_HEAD) >= next) return 0;
    const uint8_t* d = header + IXH_DESCRIPTORS;
    for (int k = 0; k < header[IXH_KEYS]; ++k, d += desc_size(d)) {
        int height = desc_height(d);
        uint16_t pages[3] = {desc_root(d), desc_first(d), desc_last(d)};
        if (height < 1 || height > INDEX_MAX_LEVELS) return 0;
        for (uint16_t p : pages)
            if (p < 1 || p >= next) return 0;
    }
    return 1;
}

int index_take_header(IndexControl* ix, const uint8_t* got) {
    const uint8_t* h = ix->header;
    uint16_t length = get16(h + IXH_LENGTH);
    if (get16(got + IXH_LENGTH) != length || got[IXH_KEYS] != h[IXH_KEYS]) return 0;
    // Each key must be the one the dictionary describes: everything but
    // height, root and leaves must match.
    int at = IXH_DESCRIPTORS;
    for (int k = 0; k < h[IXH_KEYS]; ++k) {
        int size = desc_size(h + at);
        if (std::memcmp(got + at, h + at, KD_HEIGHT) != 0 ||
            std::memcmp(got + at + KD_PLAIN_SIZE, h + at + KD_PLAIN_SIZE, size - KD_PLAIN_SIZE) != 0)
            return 0;
        at += size;
    }
    if (!trees_sound(got)) return 0;
    std::memcpy(ix->header, got, length);
    return 1;
}

int index_fits_record(const IndexControl* ix, uint32_t record_length) {
    const uint8_t* d = ix->header + IXH_DESCRIPTORS;
    for (int k = 0; k < ix->header[IXH_KEYS]; ++k, d += desc_size(d)) {
        for (int i = 0; i < d[KD_SEGMENTS]; ++i) {
            const uint8_t* seg = d + d[KD_FIXED_SIZE] + 4 * i;
            uint32_t end = get16(seg) + uint32_t(key_segment_source_size(seg[2], seg[3]));
            if (end > record_length) return 0;
        }
    }
    return 1;
}

// Resets every run-time field; the current key becomes key 0.
static void reset_runtime(IndexControl* ix) {
    ix->dirty = 0;
    ix->current_key = 0;
    ix->descriptor = ix->header + IXH_DESCRIPTORS;
    ix->key_length = ix->descriptor[KD_KEY_LENGTH];
    std::memset(ix->current_value, 0, sizeof ix->current_value);
    std::memset(ix->checked_last, 0, sizeof ix->checked_last);
    index_clear_current(ix);
}

int index_load_image(IndexControl* ix, const uint8_t* image, uint32_t size) {
    uint32_t need = index_image_size(image, size);
    if (need == 0 || need > size) return 0;
    *ix = IndexControl{};
    std::memcpy(ix->header, image + INDEX_IMAGE_HEADER_OFFSET, need - INDEX_IMAGE_HEADER_OFFSET);
    if (!index_check_descriptors(ix)) return 0;
    reset_runtime(ix);
    return 1;
}

uint32_t index_image_build(const IndexKeyDefinition* keys, int count, uint8_t* out, uint32_t cap) {
    if (count < 1 || count > INDEX_MAX_KEYS) return 0;
    uint32_t length = IXH_DESCRIPTORS;
    for (int k = 0; k < count; ++k)
        length += (keys[k].filtered ? KD_FILTER_SIZE : KD_PLAIN_SIZE) + 4u * keys[k].segment_count;
    if (length > INDEX_MAX_HEADER_LENGTH || INDEX_IMAGE_HEADER_OFFSET + length > cap) return 0;
    std::memset(out, 0, INDEX_IMAGE_HEADER_OFFSET + length);
    uint8_t* h = out + INDEX_IMAGE_HEADER_OFFSET;
    put16(h + IXH_LENGTH, length);
    h[IXH_KEYS] = uint8_t(count);
    uint8_t* d = h + IXH_DESCRIPTORS;
    for (int k = 0; k < count; ++k) {
        const IndexKeyDefinition& key = keys[k];
        int fixed = key.filtered ? KD_FILTER_SIZE : KD_PLAIN_SIZE;
        int sum = 0;
        for (int i = 0; i < key.segment_count; ++i) {
            const IndexSegmentDefinition& s = key.segments[i];
            int size = key_segment_size(s.type, s.length);
            if (size == 0) return 0;
            sum += size;
            uint8_t* seg = d + fixed + 4 * i;
            put16(seg, s.field_offset);
            seg[2] = s.type;
            seg[3] = s.length;
        }
        if (key.segment_count == 0 || sum > INDEX_MAX_KEY_LENGTH) return 0;
        d[KD_FIXED_SIZE] = uint8_t(fixed);
        d[KD_SEGMENTS] = key.segment_count;
        d[KD_KEY_LENGTH] = uint8_t(sum);
        d[KD_DUPLICATES] = key.duplicates ? 1 : 0;
        d += fixed + 4 * key.segment_count;
    }
    return INDEX_IMAGE_HEADER_OFFSET + length;
}

void index_set_filter(IndexControl* ix, int key, IndexFilter filter) {
    if (key >= 0 && key < INDEX_MAX_KEYS) ix->filters[key] = filter;
}

// ---- Files ------------------------------------------------------------------

static void set_path(IndexControl* ix, const char* path) {
    std::snprintf(ix->path, sizeof ix->path, "%s", path);
}

// Writes the header block (L bytes at offset 4). 1, or 0 when short.
static int write_header(IndexControl* ix) {
    uint16_t length = header_length(ix);
    return index_file_write(ix, 4, ix->header, length);
}

// Gives up on a file being created or opened: closes its handle.
static int fail_file(IndexControl* ix, int code) {
    if (code == DBE_FILE_READ)
        btree_corrupt(ix);
    else
        report_index_error(code, ix);
    if (ix->handle >= 0) dos_close(ix->handle);
    ix->handle = -1;
    ix->file_offset = -1;
    return 0;
}

// fail_file for damage found in an existing file: the database is marked
// first.
static int fail_damaged(IndexControl* ix, int code) {
    db_mark_corrupt();
    return fail_file(ix, code);
}

// Bytes from the start of the persistent header to the end of the last
// descriptor.
static uint16_t descriptors_end(IndexControl* ix) {
    const uint8_t* last = index_descriptor(ix, index_key_count(ix) - 1);
    return uint16_t(last + desc_size(last) - ix->header);
}

int index_create(IndexControl* ix, const char* path, int8_t sharing_mode, uint8_t set_number) {
    set_path(ix, path);
    ix->sharing_mode = sharing_mode;
    page_cache_drop(ix);
    if (!index_check_descriptors(ix)) return fail_file(ix, DBE_FILE_CREATE);
    ix->handle = db_file_create(path, sharing_mode);
    if (ix->handle < 0) return fail_file(ix, DBE_FILE_CREATE);
    uint8_t page0[INDEX_PAGE_SIZE] = {'L', 'N', 'I', '4'};
    ix->file_offset = 0;
    if (!index_file_write(ix, 0, page0, INDEX_PAGE_SIZE)) return fail_file(ix, DBE_HEADER_WRITE);
    uint8_t* h = ix->header;
    put32(h + IXH_COUNTER, 0);
    h[IXH_SET] = set_number;
    put16(h + IXH_FREE_HEAD, 0);
    put16(h + IXH_NEXT_PAGE, 1);
    uint8_t root[INDEX_PAGE_SIZE] = {};
    for (int k = 0; k < index_key_count(ix); ++k) {
        uint8_t* d = index_descriptor(ix, k);
        uint16_t page = index_next_page(ix);
        put16(h + IXH_NEXT_PAGE, page + 1);
        put16(d + KD_HEIGHT, 1);
        put16(d + KD_ROOT, page);
        put16(d + KD_FIRST_LEAF, page);
        put16(d + KD_LAST_LEAF, page);
        if (!page_cache_write(ix, page, root)) return fail_file(ix, DBE_FILE_WRITE);
    }
    put16(h + IXH_LENGTH, descriptors_end(ix));
    if (!write_header(ix)) return fail_file(ix, DBE_HEADER_WRITE);
    // Exclusive files get their empty roots on eviction or close; a file
    // other programs may open needs them on disk now.
    if (sharing_mode != 0 && !page_cache_write_back(ix)) return fail_file(ix, DBE_FILE_WRITE);
    reset_runtime(ix);
    return 1;
}

int index_open(IndexControl* ix, const char* path, int8_t sharing_mode, uint8_t set_number) {
    set_path(ix, path);
    ix->sharing_mode = sharing_mode;
    page_cache_drop(ix);
    ix->handle = db_file_open(path, sharing_mode);
    if (ix->handle < 0) return fail_file(ix, DBE_FILE_OPEN);
    uint8_t magic[4] = {};
    ix->file_offset = 0;
    // A set's index file whose header cannot be read or is not an index
    // header is damaged, as one cut short is: the database is marked, so
    // that the repair rebuilds it (the report alone would stop every use
    // of the set with nothing to mend it).
    if (!index_file_read(ix, 0, magic, 4)) return fail_damaged(ix, DBE_HEADER_READ);
    if (std::memcmp(magic, "LNI4", 4) != 0) return fail_damaged(ix, DBE_FILE_ID);
    if (!index_check_descriptors(ix)) return fail_file(ix, DBE_FILE_READ);
    uint16_t length = header_length(ix);
    uint8_t got[INDEX_MAX_HEADER_LENGTH];
    if (!index_file_read(ix, 4, got, length)) return fail_damaged(ix, DBE_HEADER_READ);
    if (!index_take_header(ix, got)) return fail_file(ix, DBE_FILE_READ);
    // Every page the header counts lies in the file: one cut short, or left
    // by a program that died before its pages were written, is damaged.
    int32_t size = db_file_length(ix->handle);
    ix->file_offset = -1;
    if (size < static_cast<int32_t>(index_next_page(ix)) * INDEX_PAGE_SIZE)
        return fail_file(ix, DBE_FILE_READ);
    ix->header[IXH_SET] = set_number;
    reset_runtime(ix);
    return 1;
}

int index_flush(IndexControl* ix) {
    if (ix->sharing_mode == 0 || ix->dirty == 0 || ix->held) return 1;
    if (!page_cache_write_back(ix)) return 0;
    if (ix->sharing_mode > 0 || (ix->dirty & INDEX_DIRTY_HEADER)) {
        put32(ix->header + IXH_COUNTER, get32(ix->header + IXH_COUNTER) + 1);
        if (!write_header(ix)) {
            report_index_error(DBE_HEADER_WRITE, ix);
            return 0;
        }
    }
    if (ix->sharing_mode < 0 && dos_commit(ix->handle) != 0) {
        report_index_error(DBE_FILE_WRITE, ix);
        return 0;
    }
    ix->dirty = 0;
    return 1;
}

// Writes an exclusive file's dirty pages and, when it changed, its header
// (the update counter stays). 1, or 0 after reporting 9 or 7.
static int write_back(IndexControl* ix) {
    if (!page_cache_write_back(ix)) return 0;
    if ((ix->dirty & INDEX_DIRTY_HEADER) && !write_header(ix)) {
        report_index_error(DBE_HEADER_WRITE, ix);
        return 0;
    }
    ix->dirty = 0;
    return 1;
}

int index_commit_chain(IndexControl* first) {
    for (IndexControl* ix = first; ix; ix = ix->next) {
        if (ix->handle < 0) continue;
        if (!(ix->sharing_mode != 0 ? index_flush(ix) : write_back(ix))) return 0;
        if (dos_commit(ix->handle) != 0) {
            report_index_error(DBE_FILE_WRITE, ix);
            return 0;
        }
    }
    return 1;
}

// Closes one file. Returns 1 when the block is to be kept (the
// dictionary's), 0 when it was a work index and has been freed.
static int close_file(IndexControl* ix) {
    if (ix->handle >= 0) {
        if (ix->sharing_mode != 0)
            index_flush(ix);
        else
            write_back(ix);
        ix->dirty = 0;
        page_cache_drop(ix);
        dos_close(ix->handle);
        ix->handle = -1;
        ix->file_offset = -1;
    }
    index_clear_current(ix);
    if (ix->work_number == 0) return 1;
    dos_delete(ix->path);
    if (ix->owned) delete ix;
    return 0;
}

IndexControl* index_close_chain(IndexControl* first) {
    IndexControl* keep = nullptr;
    for (IndexControl* ix = first; ix;) {
        IndexControl* next = ix->next;
        if (close_file(ix)) {
            keep = ix;
            ix->next = nullptr;
        }
        ix = next;
    }
    return keep;
}

// ---- Keys -------------------------------------------------------------------

IndexControl* index_select_key(IndexControl* chain, int k) {
    IndexControl** link = &chain;
    for (; *link; link = &(*link)->next) {
        IndexControl* ix = *link;
        int first = ix->first_key;
        if (k >= first && k < first + index_key_count(ix)) break;
    }
    IndexControl* ix = *link;
    if (!ix) return chain;
    if (ix != chain) {
        *link = ix->next;
        ix->next = chain;
    }
    ix->current_key = uint16_t(k - ix->first_key);
    ix->descriptor = index_descriptor(ix, ix->current_key);
    ix->key_length = ix->descriptor[KD_KEY_LENGTH];
    index_clear_current(ix);
    return ix;
}

int index_current_key_number(const IndexControl* ix) { return ix->first_key + ix->current_key; }
