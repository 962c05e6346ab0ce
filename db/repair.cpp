#include "db/repair.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "db/btree.h"
#include "db/change_mark.h"
#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_files.h"
#include "db/file_names.h"
#include "db/journal.h"
#include "db/rebuild.h"
#include "db/repair_data.h"
#include "db/set_definition.h"
#include "db/set_open.h"
#include "platform/dos_files.h"
#include "screen/error_hook.h"

namespace {

constexpr uint32_t kChunkMax = 64512;

// The errors met while the repair runs: kept, and the operation fails.
std::vector<int> g_codes;
std::string g_first_file;  // the file named with g_codes.front()
void keep_error(int code, const char* file) {
    if (g_codes.empty()) g_first_file = file ? file : "";
    g_codes.push_back(code);
}

int first_code() { return g_codes.empty() ? 0 : g_codes.front(); }

// A fresh start for the next step: no error kept, and the database not
// taken as marked by this run, so that the sets it mends close cleanly.
void next_step() {
    g_codes.clear();
    db_current()->marked_corrupt = 0;
}

// One index entry as text: the key bytes, then the record position most
// significant byte first, so that sorting the texts gives the trees' order.
std::string entry_text(const uint8_t* key, int key_length, uint32_t position) {
    std::string s(reinterpret_cast<const char*>(key), static_cast<size_t>(key_length));
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((position >> shift) & 0xFF);
    return s;
}

// The entries key k of ix must hold: one per live record that the key's
// filter admits, in the trees' order. False when the data file cannot be
// read.
bool expected_entries(SetControl* sc, IndexControl* ix, int k, std::vector<std::string>* out) {
    uint16_t length = sc->record_length;
    uint32_t per_chunk = kChunkMax / length ? kChunkMax / length : 1;
    std::vector<uint8_t> chunk(static_cast<size_t>(per_chunk) * length);
    int32_t end = db_file_length(sc->handle);
    for (uint32_t at = DATA_HEADER_SIZE; end >= 0 && at < static_cast<uint32_t>(end);) {
        if (dos_seek(sc->handle, static_cast<int32_t>(at), DOS_SEEK_SET) != static_cast<int32_t>(at))
            return false;
        int32_t got = dos_read(sc->handle, chunk.data(), static_cast<uint32_t>(chunk.size()));
        if (got <= 0) return false;
        for (int32_t i = 0; i + length <= got; i += length) {
            const uint8_t* record = &chunk[static_cast<size_t>(i)];
            uint32_t position = at + static_cast<uint32_t>(i);
            BtreeWork& w = btree_use(ix, k);
            if (le16(record) != DATA_STATUS_FREE && btree_build(w, w.search, record, position, 1))
                out->push_back(entry_text(w.search + EN_KEY, w.key_length, position));
        }
        at += static_cast<uint32_t>(got);
    }
    std::sort(out->begin(), out->end());
    return true;
}

// The entries of key k as a walk over the leaves finds them.
std::vector<std::string> walked_entries(SetControl* sc, int k) {
    std::vector<std::string> out;
    sc->index = index_select_key(sc->index, k);
    IndexControl* ix = sc->index;
    uint32_t position = 0;
    for (int r = index_first(ix, &position); r == 1 && g_codes.empty(); r = index_next(ix, &position))
        out.push_back(entry_text(ix->current_value, ix->key_length, position));
    return out;
}

// The record position at the end of an entry text.
uint32_t position_in(const std::string& e) {
    uint32_t p = 0;
    for (size_t i = e.size() - 4; i < e.size(); ++i) p = p << 8 | static_cast<uint8_t>(e[i]);
    return p;
}

// The records whose key the index holds with other key bytes: positions
// that an entry the records do not give and an entry the index lacks
// share. (A zeroed or lost page only lacks entries; a changed key field,
// in either file, shows on both sides.)
void count_unmatched(const std::vector<std::string>& expected, const std::vector<std::string>& walked,
                     std::vector<uint32_t>* positions) {
    std::vector<std::string> lacking, stale;
    std::vector<std::string> sorted_walk = walked;
    std::sort(sorted_walk.begin(), sorted_walk.end());
    std::set_difference(expected.begin(), expected.end(), sorted_walk.begin(), sorted_walk.end(),
                        std::back_inserter(lacking));
    std::set_difference(sorted_walk.begin(), sorted_walk.end(), expected.begin(), expected.end(),
                        std::back_inserter(stale));
    std::vector<uint32_t> a, b;
    for (const std::string& e : lacking) a.push_back(position_in(e));
    for (const std::string& e : stale) b.push_back(position_in(e));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(*positions));
}

// Whether set s opens cleanly and every key of its index holds exactly the
// entries of its live records; *unmatched counts the records that some key
// holds with other key bytes.
bool index_matches(int set_number, uint32_t* unmatched) {
    next_step();
    if (!set_open(set_number)) return false;
    SetControl* sc = db_loaded_set(set_number);
    bool matches = g_codes.empty();
    std::vector<uint32_t> positions;
    for (int k = 0; k < sc->key_count && g_codes.empty(); ++k) {
        sc->index = index_select_key(sc->index, k);
        std::vector<std::string> expected;
        int in_file = k - sc->index->first_key;
        if (!btree_check_key(sc->index, in_file) || !expected_entries(sc, sc->index, in_file, &expected)) {
            matches = false;
            break;
        }
        std::vector<std::string> walked = walked_entries(sc, k);
        if (walked != expected) {
            matches = false;
            count_unmatched(expected, walked, &positions);
        }
    }
    std::sort(positions.begin(), positions.end());
    *unmatched = static_cast<uint32_t>(std::unique(positions.begin(), positions.end()) - positions.begin());
    set_close(set_number);
    return matches && g_codes.empty();
}

bool index_file_exists(int set_number) {
    char path[DB_PATH_MAX + 1];
    return db_set_file_path(path, sizeof path, set_number, 0, DB_EXT_INDEX) && dos_get_attr(path) >= 0;
}

// Makes set s anew, empty.
void empty_set(SetRepair* r) {
    if (!r->code) r->code = first_code();
    next_step();
    if (set_create(r->set_number)) set_close(r->set_number);
    r->outcome = g_codes.empty() ? REPAIR_EMPTIED : REPAIR_FAILED;
    r->records = 0;
    r->doubtful = 0;
    if (!r->code) r->code = first_code();
}

// Repairs one set; false for a private set, which is left alone.
bool repair_set(SetRepair* r) {
    int s = r->set_number;
    next_step();
    DataMend m = repair_data_file(s);
    if (m.private_set) return false;
    r->code = first_code();
    r->cut_bytes = m.cut_bytes;
    r->was_changing = m.was_marked;
    r->data_mended = m.changed || m.cut_bytes;
    r->records = m.records;
    r->doubtful = m.doubtful;
    r->dropped = m.dropped;
    if (!m.saved) {
        empty_set(r);
        return true;
    }
    // The index is compared with the records even when it is rebuilt
    // anyway, so that the records it held with other key bytes are named.
    bool index_there = m.keys && index_file_exists(s);
    bool index_sound = index_there && index_matches(s, &r->unmatched);
    if (m.keys && (m.was_marked || r->data_mended || !index_sound)) {
        if (!r->code) r->code = first_code();
        next_step();
        int rebuilt = set_rebuild_index(s, nullptr, nullptr, nullptr);
        if (rebuilt == REBUILD_DUPLICATE) {
            empty_set(r);
            return true;
        }
        if (rebuilt != REBUILD_DONE || !g_codes.empty()) {
            r->outcome = REPAIR_FAILED;
            if (!r->code) r->code = g_codes.empty() ? DBE_FILE_READ : first_code();
            return true;
        }
        r->index_rebuilt = true;
    }
    r->outcome = r->data_mended || r->index_rebuilt || r->was_changing ? REPAIR_MENDED : REPAIR_SOUND;
    return true;
}

// Repairs every defined set but the private ones. A set met a second time
// (after a journal's undo stopped) keeps its first entry in the report
// unless this pass found it worse off. False when a set could not be
// brought back.
bool repair_sets(RepairReport* report) {
    bool sound = true;
    for (int s = 0; s < DB_MAX_SETS; ++s) {
        if (!set_defined(s)) continue;
        SetRepair r;
        r.set_number = s;
        if (!repair_set(&r)) continue;
        if (r.outcome == REPAIR_FAILED) sound = false;
        auto earlier = std::find_if(report->sets.begin(), report->sets.end(),
                                    [s](const SetRepair& e) { return e.set_number == s; });
        if (earlier == report->sets.end())
            report->sets.push_back(r);
        else if (r.outcome > earlier->outcome)
            *earlier = r;
    }
    return sound;
}

}  // namespace

int db_repair(RepairReport* report) {
    Database* db = db_current();
    if (!db) return 1;
    ErrorHook saved = get_error_hook();
    set_error_hook(keep_error);
    db->repairing = 1;
    bool sound = repair_sets(report);
    next_step();
    report->journals = txn_recover();
    if (!g_codes.empty()) {
        report->journal_code = first_code();
        report->journal_file = g_first_file;
        sound = repair_sets(report) && sound;
    }
    if (sound) db_mark_clean(db);
    g_codes.clear();
    db->repairing = 0;
    set_error_hook(saved);
    report->clean = sound;
    return sound ? 0 : 1;
}

const char* db_repair_outcome_text(int outcome) {
    switch (outcome) {
    case REPAIR_SOUND: return "sound";
    case REPAIR_MENDED: return "mended";
    case REPAIR_EMPTIED: return "emptied";
    default: return "not repaired";
    }
}
