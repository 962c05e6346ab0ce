#include "db/delete_front.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "db/btree.h"
#include "db/change_mark.h"
#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_files.h"
#include "db/db_lock.h"
#include "db/db_state.h"
#include "db/index_reclaim.h"
#include "db/key_encoding.h"
#include "db/navigation.h"
#include "db/page_overlay.h"

namespace {

// Entry bytes held at once: a larger front goes in parts.
constexpr size_t kBatchBytes = size_t(16) << 20;
// Bytes of one host transfer of a run of adjacent slots.
constexpr uint32_t kTransferBytes = 256 * 1024;

// The records of a batch: their positions in ascending order, and the runs
// of adjacent slots they make, each read into one buffer in its turn (a
// program that touched the records of a large front all at once would pay
// for the fresh memory more than for the reads).
struct Batch {
    std::vector<uint32_t> positions;
    uint32_t length = 0;  // record length
    // Runs of adjacent slots, each at most kTransferBytes: first record
    // and count.
    std::vector<std::pair<size_t, size_t>> runs;
    // The record at each position: an open-addressing table of record
    // number + 1 (0 = empty) by slot number, at most half full.
    std::vector<uint32_t> table;
    int table_bits = 0;
    // The run in memory: its records from `held` on.
    std::unique_ptr<uint8_t[]> run;
    size_t held = 0;
    uint8_t* record(size_t i) { return run.get() + (i - held) * length; }
};

void make_runs(Batch* b) {
    const size_t n = b->positions.size();
    const size_t most = std::max<size_t>(1, kTransferBytes / b->length);
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && run < most && b->positions[i + run] == b->positions[i] + run * b->length) ++run;
        b->runs.emplace_back(i, run);
        i += run;
    }
}

size_t table_home(const Batch* b, uint32_t position) {
    uint32_t slot = (position - DATA_HEADER_SIZE) / b->length;
    return static_cast<size_t>((slot * 0x9E3779B1u) >> (32 - b->table_bits));
}

void make_table(Batch* b) {
    b->table_bits = 1;
    while ((size_t{1} << b->table_bits) < 2 * b->positions.size()) ++b->table_bits;
    b->table.assign(size_t{1} << b->table_bits, 0);
    const size_t mask = b->table.size() - 1;
    for (size_t i = 0; i < b->positions.size(); ++i) {
        size_t at = table_home(b, b->positions[i]);
        while (b->table[at]) at = (at + 1) & mask;
        b->table[at] = static_cast<uint32_t>(i + 1);
    }
}

// The number of the batch's record at `position`, or -1.
long record_at(const Batch* b, uint32_t position) {
    if (position < DATA_HEADER_SIZE || (position - DATA_HEADER_SIZE) % b->length != 0) return -1;
    const size_t mask = b->table.size() - 1;
    for (size_t at = table_home(b, position); b->table[at]; at = (at + 1) & mask)
        if (b->positions[b->table[at] - 1] == position) return static_cast<long>(b->table[at] - 1);
    return -1;
}

// Whether `leaf`, the leaf a walk over the leaves of the key in use has
// reached as its `steps`-th, links back to `prev` (0 for the first), and
// the walk has not run in a circle. 1, or 0 after reporting the file as
// damaged.
int walk_sound(const BtreeWork& w, const uint8_t* leaf, uint16_t prev, int steps) {
    if (steps <= index_next_page(w.ix) && get16(leaf + PG_PREV) == prev) return 1;
    btree_corrupt(w.ix);
    return 0;
}

// The positions of the records whose current-key value lies below the
// value built from the buffer, with those values (key order), from a walk
// over the leaves of the current key. 1, or 0 after a report.
int collect_front(SetControl* sc, std::vector<uint32_t>* positions, std::vector<uint8_t>* values) {
    IndexControl* ix = sc->index;
    if (!index_refresh(ix, 0)) return 0;
    const BtreeWork& w = btree_use(ix, ix->current_key);
    uint8_t bound[ENTRY_MAX_SIZE];
    btree_build(w, bound, sc->buffer, 0, 0);
    const int length = w.key_length;
    std::vector<uint8_t> below(bound + EN_KEY, bound + EN_KEY + length);
    index_clear_current(ix);
    uint8_t leaf[INDEX_PAGE_SIZE];
    uint16_t prev = 0;
    int steps = 0;
    for (uint16_t page = desc_first(w.desc); page != 0; page = get16(leaf + PG_NEXT), ++steps) {
        if (!btree_read(w, page, 0, leaf) || !walk_sound(w, leaf, prev, steps)) return 0;
        const int count = get16(leaf + PG_COUNT);
        for (int s = 0; s < count; ++s) {
            const uint8_t* e = page_entry(leaf, s, w.entry_size);
            if (key_compare(e + EN_KEY, below.data(), length) >= 0) return 1;
            positions->push_back(get32(e + EN_POSITION));
            values->insert(values->end(), e + EN_KEY, e + EN_KEY + length);
        }
        prev = page;
    }
    return 1;
}

int seek_to(const SetControl* sc, uint32_t p) {
    return p <= 0x7FFFFFFF &&
           dos_seek(sc->handle, static_cast<int32_t>(p), DOS_SEEK_SET) == static_cast<int32_t>(p);
}

// Reads or writes run r of the batch, in its buffer. 1, or 0 when the
// transfer fell short.
int transfer(SetControl* sc, Batch* b, size_t r, bool write) {
    const size_t first = b->runs[r].first;
    const uint32_t bytes = static_cast<uint32_t>(b->runs[r].second * b->length);
    b->held = first;
    if (!seek_to(sc, b->positions[first])) return 0;
    int32_t done = write ? dos_write(sc->handle, b->run.get(), bytes) : dos_read(sc->handle, b->run.get(), bytes);
    return done == static_cast<int32_t>(bytes);
}

// The entries the batch's records have in the key in use (E bytes each,
// built with the key's filter), and which of them are still in the tree.
struct KeyEntries {
    int size = 0;  // E
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> has;    // the record has an entry in the key
    std::vector<uint8_t> taken;  // it is out of the tree
    size_t left = 0;             // entries not yet taken
    uint8_t* entry(size_t i) { return bytes.data() + i * static_cast<size_t>(size); }
};

// Reads the batch's records and checks that each is the one its entry
// names: a slot of the file, live, carrying the current key's value that
// led to it (`values`, in the order of the positions). The other fields
// are not looked at: the record is going. While a run is fresh in memory
// its records' entries are built for every key of the chain (`keys`, in
// chain order). 1, or 0 after a report.
int read_checked(SetControl* sc, Batch* b, const std::vector<const uint8_t*>& values, std::vector<KeyEntries>* keys) {
    int32_t length = db_file_length(sc->handle);
    for (uint32_t p : b->positions) {
        if (p < DATA_HEADER_SIZE || (p - DATA_HEADER_SIZE) % sc->record_length != 0 || length < 0 ||
            static_cast<uint64_t>(p) + sc->record_length > static_cast<uint64_t>(length)) {
            report_set_error(DBE_SEEK, sc->set_number);
            return 0;
        }
    }
    const size_t n = b->positions.size();
    for (IndexControl* ix = sc->index; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix); ++k) {
            KeyEntries ke;
            ke.size = btree_use(ix, k).entry_size;
            ke.bytes.resize(n * static_cast<size_t>(ke.size));
            ke.has.assign(n, 0);
            ke.taken.assign(n, 0);
            keys->push_back(std::move(ke));
        }
    }
    IndexControl* current = sc->index;
    const int current_key = current->current_key;
    uint8_t key[INDEX_MAX_KEY_LENGTH];
    for (size_t r = 0; r < b->runs.size(); ++r) {
        if (!transfer(sc, b, r, false)) {
            report_set_error(DBE_RECORD_READ, sc->set_number);
            return 0;
        }
        const size_t first = b->runs[r].first, end = first + b->runs[r].second;
        const BtreeWork& w = btree_use(current, current_key);
        for (size_t i = first; i < end; ++i) {
            const uint8_t* rec = b->record(i);
            uint16_t status = le16(rec);
            if (status == DATA_STATUS_FREE) {
                report_set_error(DBE_RECORD_DELETED, sc->set_number);
                return 0;
            }
            if (status != DATA_STATUS_LIVE) {
                report_set_error(DBE_RECORD_READ, sc->set_number);
                return 0;
            }
            key_build(w.desc, rec, key);
            if (std::memcmp(key, values[i], w.key_length) != 0) {
                btree_corrupt(current);
                return 0;
            }
        }
        size_t which = 0;
        for (IndexControl* ix = sc->index; ix; ix = ix->next) {
            for (int k = 0; k < index_key_count(ix); ++k, ++which) {
                const BtreeWork& kw = btree_use(ix, k);
                KeyEntries& ke = (*keys)[which];
                for (size_t i = first; i < end; ++i) {
                    ke.has[i] = static_cast<uint8_t>(btree_build(kw, ke.entry(i), b->record(i), b->positions[i], 1));
                    ke.left += ke.has[i];
                }
            }
        }
    }
    return 1;
}

// Page `page` of the key in use after its entries from `s` on moved down to
// `kept` (those between were taken out): the trailing child word moves
// with them, what they leave is zeroed, as single deletes leave it.
// Returns whether anything was taken.
bool compact(const BtreeWork& w, uint8_t* page, int kept, int s) {
    const int E = w.entry_size;
    const int count = get16(page + PG_COUNT);
    if (kept == s) return false;
    std::memmove(page_entry(page, kept, E), page_entry(page, s, E), static_cast<size_t>((count - s) * E + 2));
    int left = kept + (count - s);
    std::memset(page_entry(page, left, E) + 2, 0, static_cast<size_t>((count - left) * E));
    put16(page + PG_COUNT, static_cast<unsigned>(left));
    return true;
}

// Walks the key in use from its first leaf and takes out every entry that
// is one of the batch's, leaf by leaf, as long as each leaf that holds
// entries gives some: the records at the front of a key whose keys all
// lead with the same age (empty leaves are passed over). The leaves are
// those of `pages`. 1, or 0 after a report.
int take_at_front(const BtreeWork& w, Batch* b, KeyEntries* ke, PageOverlay* pages) {
    const int E = w.entry_size;
    uint16_t page = desc_first(w.desc);
    uint16_t prev = 0;
    for (int steps = 0; ke->left > 0 && page != 0; ++steps) {
        if (!overlay_keep_small(pages)) return 0;
        uint8_t* leaf = overlay_get(pages, page, 0);
        if (!leaf || !walk_sound(w, leaf, prev, steps)) return 0;
        const int count = get16(leaf + PG_COUNT);
        int kept = 0;
        for (int s = 0; s < count; ++s) {
            const uint8_t* have = page_entry(leaf, s, E);
            long i = record_at(b, get32(have + EN_POSITION));
            if (i >= 0 && ke->has[i] && !ke->taken[i] &&
                std::memcmp(have + EN_KEY, ke->entry(i) + EN_KEY, static_cast<size_t>(w.key_length)) == 0) {
                ke->taken[i] = 1;
                --ke->left;
                continue;
            }
            if (kept != s) std::memmove(page_entry(leaf, kept, E), have, static_cast<size_t>(E));
            ++kept;
        }
        if (count > 0 && kept == count) break;  // a leaf that gives nothing: the rest go by descents
        if (compact(w, leaf, kept, count)) overlay_changed(pages, page);
        prev = page;
        page = get16(leaf + PG_NEXT);
    }
    return 1;
}

// Takes the sorted entries (E bytes each) out of the key in use, each
// leaf written once: a descent to the leaf of the first entry not yet
// taken, then every listed entry that leaf holds from there on. An entry
// the tree lacks (or that carries another position) is reported as 175
// and passed over. 1, or 0 after another report.
int take_entries(BtreeWork& w, const std::vector<uint8_t>& entries) {
    const int E = w.entry_size;
    const size_t n = entries.size() / static_cast<size_t>(E);
    for (size_t i = 0; i < n;) {
        std::memcpy(w.search, entries.data() + i * E, static_cast<size_t>(E));
        int match = btree_search(w);
        if (match < 0) return 0;
        int count = get16(w.a + PG_COUNT);
        int slot = w.slot;
        if (!match || get32(page_entry(w.a, slot, E) + EN_POSITION) != get32(w.search + EN_POSITION)) {
            report_index_error(DBE_ENTRY_MISSING, w.ix);
            ++i;
            continue;
        }
        // Merge the leaf's entries from the slot on with the list: the
        // listed ones go, the others move down over them.
        int kept = slot;
        int s = slot;
        for (; s < count && i < n; ++s) {
            const uint8_t* have = page_entry(w.a, s, E);
            const uint8_t* want = entries.data() + i * E;
            int c = btree_entry_order(w, have, want);
            while (c > 0) {  // listed, but not in the tree where it belongs
                report_index_error(DBE_ENTRY_MISSING, w.ix);
                if (++i == n) break;
                want = entries.data() + i * E;
                c = btree_entry_order(w, have, want);
            }
            if (c == 0 && get32(have + EN_POSITION) == get32(want + EN_POSITION)) {
                ++i;
                continue;
            }
            if (c == 0) {  // a unique key's value at another position
                report_index_error(DBE_ENTRY_MISSING, w.ix);
                ++i;
            }
            if (kept != s) std::memmove(page_entry(w.a, kept, E), have, static_cast<size_t>(E));
            ++kept;
        }
        if (compact(w, w.a, kept, s) && !btree_write(w, w.a_page, w.a)) return 0;
    }
    return 1;
}

// Takes the batch's records out of the key in use (their entries `ke`):
// those at its front by the walk, any others through sorted descents; with
// `reclaim`, then gives back the leaves emptied at its front (as
// set_reclaim_index_pages does), on the same pages, so that each is
// written once. 1, or 0 after a report.
int take_key(BtreeWork& w, Batch* b, KeyEntries* ke, bool reclaim, int* freed) {
    IndexControl* ix = w.ix;
    const int k = w.key;
    PageOverlay pages;
    overlay_begin(&pages, ix);
    int ok = take_at_front(w, b, ke, &pages);
    if (ok && ke->left > 0) {
        ok = overlay_flush(&pages);
        const int E = ke->size;
        std::vector<uint32_t> order;
        for (size_t i = 0; i < b->positions.size(); ++i)
            if (ke->has[i] && !ke->taken[i]) order.push_back(static_cast<uint32_t>(i));
        std::sort(order.begin(), order.end(),
                  [&](uint32_t x, uint32_t y) { return btree_entry_order(w, ke->entry(x), ke->entry(y)) < 0; });
        std::vector<uint8_t> sorted(order.size() * static_cast<size_t>(E));
        for (size_t i = 0; i < order.size(); ++i)
            std::memcpy(sorted.data() + i * E, ke->entry(order[i]), static_cast<size_t>(E));
        ok = ok && take_entries(w, sorted);
    }
    ok = ok && (!reclaim || index_reclaim_key(ix, k, &pages, freed));
    // What was changed reaches the cache also after an error.
    return overlay_flush(&pages) && ok;
}

// Takes the batch's records out of every key of every file of the chain;
// with `reclaim` (the last part), gives back what that emptied at the
// front of each key. 1, or 0 after a report.
int take_keys(SetControl* sc, Batch* b, std::vector<KeyEntries>* keys, bool reclaim) {
    size_t which = 0;
    int freed = 0;
    for (IndexControl* ix = sc->index; ix; ix = ix->next) {
        for (int k = 0; k < index_key_count(ix); ++k, ++which) {
            BtreeWork& w = btree_use(ix, k);
            if (!take_key(w, b, &(*keys)[which], reclaim, &freed)) return 0;
        }
        index_clear_current(ix);
        index_start_walk(ix);
        if (!index_flush(ix)) return 0;
    }
    return 1;
}

// Reads the data file's header: 1, or 0 after a report.
int read_header(SetControl* sc, uint8_t* header) {
    if (seek_to(sc, 0) && dos_read(sc->handle, header, DATA_HEADER_SIZE) == DATA_HEADER_SIZE) return 1;
    report_set_error(DBE_HEADER_READ_SHORT, sc->set_number);
    return 0;
}

// The header after the slots at `sorted` (ascending) are freed: the
// lowest heads the chain, the live count drops; written before any slot
// is marked, as rec_delete orders its writes. *old_head gets the chain's
// head before. 1, or 0 after a report.
int write_freed_header(SetControl* sc, const std::vector<uint32_t>& sorted, uint32_t* old_head) {
    uint8_t header[DATA_HEADER_SIZE];
    if (!read_header(sc, header)) return 0;
    *old_head = le32(header + DATA_FREE_HEAD);
    uint32_t live = le32(header + DATA_LIVE_COUNT);
    put_le32(header + DATA_FREE_HEAD, sorted.front());
    put_le32(header + DATA_LIVE_COUNT, live > sorted.size() ? static_cast<uint32_t>(live - sorted.size()) : 0);
    if (seek_to(sc, 0) && dos_write(sc->handle, header, DATA_HEADER_SIZE) == DATA_HEADER_SIZE) return 1;
    report_set_error(DBE_HEADER_WRITE_SHORT, sc->set_number);
    return 0;
}

// Marks the batch's slots free: each run is read again, each slot gets
// the free marker and the link to the next slot up among all the slots
// freed (`sorted`, ascending; the batch's are sorted[first ..]), the
// highest to the old head, and the run is written. 1, or 0 after a report.
int write_freed_slots(SetControl* sc, Batch* b, const std::vector<uint32_t>& sorted, size_t first,
                      uint32_t old_head) {
    for (size_t r = 0; r < b->runs.size(); ++r) {
        if (!transfer(sc, b, r, false)) {
            report_set_error(DBE_RECORD_READ, sc->set_number);
            return 0;
        }
        const size_t begin = b->runs[r].first, end = begin + b->runs[r].second;
        for (size_t i = begin; i < end; ++i) {
            uint8_t* rec = b->record(i);
            size_t at = first + i;
            put_le16(rec, DATA_STATUS_FREE);
            put_le32(rec + DATA_FREE_LINK, at + 1 < sorted.size() ? sorted[at + 1] : old_head);
        }
        if (!transfer(sc, b, r, true)) {
            report_set_error(DBE_RECORD_WRITE, sc->set_number);
            return 0;
        }
    }
    return 1;
}

// A batch of the records at `positions` (ascending), with a buffer for
// its longest run. 1, or 0 after reporting 145.
int make_batch(SetControl* sc, Batch* b, std::vector<uint32_t> positions) {
    b->length = sc->record_length;
    b->positions = std::move(positions);
    make_runs(b);
    make_table(b);
    size_t longest = 0;
    for (const auto& run : b->runs) longest = std::max(longest, run.second);
    b->run.reset(new (std::nothrow) uint8_t[longest * b->length]);
    if (!b->run) {
        report_set_error(DBE_BUFFER_MEMORY, sc->set_number);
        return 0;
    }
    return 1;
}

// The deletes one by one, from the last slot back, for a set shared with
// other programs or in a transaction.
int delete_each(int set_number, std::vector<uint32_t> positions) {
    std::sort(positions.begin(), positions.end(), [](uint32_t x, uint32_t y) { return x > y; });
    for (uint32_t p : positions) {
        if (rec_goto(set_number, p) != 1) return -1;
        rec_delete(set_number);
    }
    return static_cast<int>(positions.size());
}

size_t g_batch_records = 0;  // 0: as many as kBatchBytes of entries hold

}  // namespace

void rec_delete_front_batch(size_t records) { g_batch_records = records; }

int rec_delete_front(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return -1;
    if (!sc->key_count) {
        report_set_error(DBE_NUMBER_RANGE, set_number);
        return -1;
    }
    Database* db = db_current();
    std::vector<uint32_t> positions;
    std::vector<uint8_t> values;
    if (!db_header_lock(sc, 1)) return -1;
    int collected = collect_front(sc, &positions, &values);
    db_header_unlock(sc);
    if (!collected) return -1;
    sc->position = 0;
    if (positions.empty()) return 0;
    bool shared = sc->sharing_mode != 0 || db->transaction_state > 0;
    for (IndexControl* ix = sc->index; ix; ix = ix->next) shared = shared || ix->sharing_mode != 0;
    if (shared) {
        int deleted = delete_each(set_number, positions);
        sc->position = 0;
        return deleted;
    }

    std::vector<uint32_t> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        btree_corrupt(sc->index);  // two entries of one key lead to one slot
        return -1;
    }
    // The keys lose the records in parts from the front of the current
    // key, each part read and checked first (the first before the set is
    // marked as changing, so that damage found there changes nothing).
    size_t entry_bytes = 16;
    for (IndexControl* ix = sc->index; ix; ix = ix->next)
        for (int k = 0; k < index_key_count(ix); ++k) entry_bytes += index_descriptor(ix, k)[KD_KEY_LENGTH] + 8u;
    const int length = sc->index->key_length;
    const size_t per_batch = g_batch_records ? g_batch_records : std::max<size_t>(1, kBatchBytes / entry_bytes);
    const size_t n = positions.size();
    for (size_t begin = 0; begin < n; begin += per_batch) {
        size_t end = std::min(n, begin + per_batch);
        std::vector<uint32_t> order;
        for (size_t i = begin; i < end; ++i) order.push_back(static_cast<uint32_t>(i));
        std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return positions[x] < positions[y]; });
        std::vector<uint32_t> part;
        std::vector<const uint8_t*> part_values;
        for (uint32_t i : order) {
            part.push_back(positions[i]);
            part_values.push_back(values.data() + static_cast<size_t>(i) * length);
        }
        Batch b;
        std::vector<KeyEntries> keys;
        if (!make_batch(sc, &b, std::move(part)) || !read_checked(sc, &b, part_values, &keys) ||
            (begin == 0 && !db_begin_change(sc, 1)) || !take_keys(sc, &b, &keys, end == n))
            return -1;
    }

    // Then the data file: the header, and the slots in parts from the top.
    uint32_t old_head = 0;
    if (!write_freed_header(sc, sorted, &old_head)) return -1;
    for (size_t end = n; end > 0;) {
        size_t begin = end > per_batch ? end - per_batch : 0;
        Batch b;
        std::vector<uint32_t> part(sorted.begin() + static_cast<long>(begin), sorted.begin() + static_cast<long>(end));
        if (!make_batch(sc, &b, std::move(part)) || !write_freed_slots(sc, &b, sorted, begin, old_head)) return -1;
        end = begin;
    }
    return static_cast<int>(n);
}
