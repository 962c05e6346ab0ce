// The bulk load of a set: records first, then each key in key order.
#include "db/bulk_load.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/btree.h"
#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_state.h"
#include "platform/dos_files.h"

namespace {

constexpr uint32_t kChunkRecords = 256;

// The entries of key k of index file ix for every live record of the set,
// in the order the key keeps them. 1, or 0 after a read error was reported.
int key_entries(SetControl* sc, IndexControl* ix, int k, std::vector<uint8_t>* out) {
    const BtreeWork& w = btree_use(ix, k);
    const int E = w.entry_size;
    const uint16_t length = sc->record_length;
    std::vector<uint8_t> chunk(static_cast<size_t>(length) * kChunkRecords);
    out->clear();
    for (uint32_t at = DATA_HEADER_SIZE;;) {
        if (dos_seek(sc->handle, static_cast<int32_t>(at), DOS_SEEK_SET) != static_cast<int32_t>(at)) {
            report_set_error(DBE_SEEK, sc->set_number);
            return 0;
        }
        int32_t got = dos_read(sc->handle, chunk.data(), static_cast<uint32_t>(chunk.size()));
        if (got < 0) {
            report_set_error(DBE_RECORD_READ, sc->set_number);
            return 0;
        }
        for (uint32_t i = 0; i + length <= static_cast<uint32_t>(got); i += length) {
            const uint8_t* record = chunk.data() + i;
            if (le16(record) == DATA_STATUS_FREE) continue;
            uint8_t entry[ENTRY_MAX_SIZE];
            if (!btree_build(w, entry, record, at + i, 1)) continue;
            out->insert(out->end(), entry, entry + E);
        }
        if (static_cast<uint32_t>(got) < chunk.size()) break;
        at += static_cast<uint32_t>(got);
    }
    // Sorted by the key's own order of entries.
    const size_t n = out->size() / static_cast<size_t>(E);
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i;
    const uint8_t* base = out->data();
    std::stable_sort(order.begin(), order.end(), [&w, base, E](uint32_t a, uint32_t b) {
        return btree_entry_order(w, base + static_cast<size_t>(a) * E, base + static_cast<size_t>(b) * E) < 0;
    });
    std::vector<uint8_t> sorted(out->size());
    for (size_t i = 0; i < n; ++i)
        std::memcpy(sorted.data() + i * E, base + static_cast<size_t>(order[i]) * E, static_cast<size_t>(E));
    out->swap(sorted);
    return 1;
}

// Inserts the sorted entries into key k. With `spare` (percent, below 100,
// for a key with duplicates), a place-holder follows every few entries,
// taken out again once all are in: the pages keep that share of their room
// free for entries that change later. A BULK_ result.
int insert_entries(IndexControl* ix, int k, const std::vector<uint8_t>& entries, int spare) {
    const int E = btree_use(ix, k).entry_size;
    if (!ix->work.duplicates || spare <= 0 || spare >= 100) spare = 0;
    // One place-holder after every `every` entries.
    const size_t every = spare ? static_cast<size_t>((100 - spare + spare - 1) / spare) : 0;
    std::vector<uint8_t> holders;
    auto put = [&](const uint8_t* entry) {
        BtreeWork& w = btree_use(ix, k);
        std::memcpy(w.search, entry, static_cast<size_t>(E));
        int match = btree_search(w);
        if (match < 0) return BULK_FAILED;
        if (match) return BULK_DUPLICATE;
        int inserted = btree_insert(w);
        if (inserted == BTREE_INSERT_NO_ROOM) {
            index_flush(ix);
            report_index_error(DBE_INDEX_FULL, ix);
            return BULK_FAILED;
        }
        return inserted == BTREE_INSERT_DONE ? BULK_DONE : BULK_FAILED;
    };
    size_t count = 0;
    for (size_t at = 0; at < entries.size(); at += static_cast<size_t>(E)) {
        int result = put(entries.data() + at);
        if (result != BULK_DONE) return result;
        if (!every || ++count % every != 0) continue;
        // The same key at the next position: it sorts between this entry
        // and the next, and no record lies there.
        uint8_t holder[ENTRY_MAX_SIZE];
        std::memcpy(holder, entries.data() + at, static_cast<size_t>(E));
        put32(holder + EN_POSITION, get32(holder + EN_POSITION) + 1);
        result = put(holder);
        if (result != BULK_DONE) return result;
        holders.insert(holders.end(), holder, holder + E);
    }
    for (size_t at = 0; at < holders.size(); at += static_cast<size_t>(E)) {
        BtreeWork& w = btree_use(ix, k);
        std::memcpy(w.search, holders.data() + at, static_cast<size_t>(E));
        int match = btree_search(w);
        if (match <= 0 || btree_delete(w, 0) != 1) return BULK_FAILED;
    }
    return BULK_DONE;
}

}  // namespace

int set_bulk_begin(int set_number) {
    Database* db = db_for_set_number(set_number);
    SetControl* sc = db ? db->sets[set_number] : nullptr;
    if (!sc || sc->sharing_mode != 0 || db->transaction_state != 0 || set_record_count(set_number) != 0) return 0;
    sc->keys_deferred = 1;
    return 1;
}

int set_bulk_end(int set_number, const int* spare) {
    Database* db = db_for_set_number(set_number);
    SetControl* sc = db ? db->sets[set_number] : nullptr;
    if (!sc || !sc->keys_deferred) return BULK_FAILED;
    sc->keys_deferred = 0;
    int key_number = 0;  // of the set, across its index files
    for (IndexControl* ix = sc->index; ix; ix = ix->next) {
        if (!index_refresh(ix, 0)) return BULK_FAILED;
        for (int k = 0; k < index_key_count(ix); ++k, ++key_number) {
            std::vector<uint8_t> entries;
            if (!key_entries(sc, ix, k, &entries)) return BULK_FAILED;
            int result = insert_entries(ix, k, entries, spare ? spare[key_number] : 0);
            if (result != BULK_DONE) {
                index_flush(ix);
                return result;
            }
        }
        if (!index_flush(ix)) return BULK_FAILED;
        index_clear_current(ix);
    }
    return BULK_DONE;
}

unsigned set_index_page_count(int set_number) {
    Database* db = db_for_set_number(set_number);
    SetControl* sc = db ? db->sets[set_number] : nullptr;
    unsigned pages = 0;
    for (IndexControl* ix = sc ? sc->index : nullptr; ix; ix = ix->next) pages += index_next_page(ix);
    return pages;
}
