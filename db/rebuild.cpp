#include "db/rebuild.h"

#include <cstdlib>

#include "db/btree.h"
#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_state.h"
#include "db/set_definition.h"
#include "db/set_open.h"
#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "screen/value.h"

namespace {

constexpr uint32_t kBufferMax = 64512;
constexpr uint32_t kBufferMin = 4096;
constexpr uint32_t kPacingTicks = 11;
constexpr uint32_t kTicksPerDay = 1573040;

uint32_t (*g_ticks)() = bios_ticks;

// The pacing countdown. DOS decremented it from the timer interrupt; here
// the ticks that passed since it was last looked at are taken off at once.
// A progress call is due when it stands at 0, and restarts it.
struct Pacing {
    uint32_t seen = 0;
    uint32_t countdown = 0;

    void start() {
        seen = g_ticks();
        countdown = 0;
    }
    bool due() {
        uint32_t now = g_ticks();
        uint32_t passed = now >= seen ? now - seen : now + kTicksPerDay - seen;
        seen = now;
        countdown = passed >= countdown ? 0 : countdown - passed;
        return countdown == 0;
    }
};

// A field replacement resolved against the set's record.
struct Replacing {
    bool on = false;
    uint32_t offset = 0;
    uint16_t type_word = 0;
    int length = 0;
    const void* match = nullptr;
    const void* value = nullptr;
};

struct Rebuild {
    SetControl* sc = nullptr;
    RebuildProgress progress = nullptr;
    uint8_t* buffer = nullptr;
    uint32_t buffer_size = 0;
    uint32_t count = 0;
    Pacing pacing;
    Replacing replacing;
};

// The largest multiple of the record length up to 64512 bytes that can be
// had, trying one record less at a time; null below 4096 bytes.
uint8_t* reading_buffer(uint16_t record_length, uint32_t* size) {
    for (uint32_t n = kBufferMax / record_length; n > 0; --n) {
        uint32_t bytes = n * record_length;
        if (bytes < kBufferMin) return nullptr;
        if (void* p = std::malloc(bytes)) {
            *size = bytes;
            return static_cast<uint8_t*>(p);
        }
    }
    return nullptr;
}

// Resolves the field of a replacement: 1, or 0 after reporting 158.
int resolve(int set_number, const SetControl* sc, const FieldReplacement* f, Replacing* out) {
    int field = f->field_id & 0xFF;
    if ((f->field_id >> 8) != set_number || field >= sc->field_count) {
        report_set_error(DBE_NUMBER_RANGE, set_number);
        return 0;
    }
    const uint8_t* fd = set_field_descriptor(sc, field);
    int type = fd[FD_TYPE];
    bool bit = type == VT_BIT;
    out->on = true;
    out->offset = le16(fd + FD_OFFSET);
    out->type_word = make_type_word(type, bit ? fd[FD_AUX] & BIT_NUMBER_MASK : 0);
    out->length = bit ? fd[FD_AUX] : le16(fd + FD_LENGTH);
    out->match = f->match;
    out->value = f->value;
    return 1;
}

// Puts the replacement value into a record whose field holds the matching
// one and writes the record back at `position`. 1, or 0 after reporting.
int replace_field(Rebuild& r, uint8_t* record, uint32_t position) {
    const Replacing& f = r.replacing;
    uint8_t* field = record + f.offset;
    if (value_compare(field, f.match, f.type_word, f.length) != 0) return 1;
    value_copy(field, f.value, f.type_word, f.length);
    int handle = r.sc->handle;
    if (dos_seek(handle, static_cast<int32_t>(position), DOS_SEEK_SET) != static_cast<int32_t>(position)) {
        report_set_error(DBE_SEEK, r.sc->set_number);
        return 0;
    }
    if (dos_write(handle, record, r.sc->record_length) != r.sc->record_length) {
        report_set_error(DBE_RECORD_WRITE, r.sc->set_number);
        return 0;
    }
    return 1;
}

// Enters the record at `position` into key k of ix: REBUILD_DONE (also when
// the key's filter leaves it out), REBUILD_DUPLICATE or REBUILD_FAILED.
int enter_record(IndexControl* ix, int k, const uint8_t* record, uint32_t position) {
    BtreeWork& w = btree_use(ix, k);
    if (!btree_build(w, w.search, record, position, 1)) return REBUILD_DONE;
    int match = btree_search(w);
    if (match < 0) return REBUILD_FAILED;
    if (match) return REBUILD_DUPLICATE;
    int inserted = btree_insert(w);
    if (inserted == BTREE_INSERT_NO_ROOM) report_index_error(DBE_INDEX_FULL, ix);
    return inserted == BTREE_INSERT_DONE ? REBUILD_DONE : REBUILD_FAILED;
}

// The records of one chunk read at file offset `at`.
int chunk_pass(Rebuild& r, int k, uint32_t at, uint32_t bytes) {
    uint16_t length = r.sc->record_length;
    for (uint32_t i = 0; i + length <= bytes; i += length) {
        uint8_t* record = r.buffer + i;
        uint32_t position = at + i;
        if (le16(record) == DATA_STATUS_FREE) continue;
        if (k == 0 && r.replacing.on && !replace_field(r, record, position)) return REBUILD_FAILED;
        int entered = enter_record(r.sc->index, k, record, position);
        if (entered != REBUILD_DONE) return entered;
        ++r.count;
        if (r.progress && r.pacing.due()) {
            r.progress(r.count);
            r.pacing.countdown = kPacingTicks;
        }
    }
    return REBUILD_DONE;
}

// One pass over the data file for key k, in buffer-sized chunks from the
// first slot on.
int key_pass(Rebuild& r, int k) {
    r.count = 0;
    int handle = r.sc->handle;
    for (uint32_t at = DATA_HEADER_SIZE;;) {
        if (dos_seek(handle, static_cast<int32_t>(at), DOS_SEEK_SET) != static_cast<int32_t>(at)) {
            report_set_error(DBE_SEEK, r.sc->set_number);
            return REBUILD_FAILED;
        }
        int32_t got = dos_read(handle, r.buffer, r.buffer_size);
        if (got < 0) {
            report_set_error(DBE_RECORD_READ, r.sc->set_number);
            return REBUILD_FAILED;
        }
        int passed = chunk_pass(r, k, at, static_cast<uint32_t>(got));
        if (passed != REBUILD_DONE) return passed;
        if (static_cast<uint32_t>(got) < r.buffer_size) return REBUILD_DONE;
        at += static_cast<uint32_t>(got);
    }
}

// Steps 3 to 6 with the set open in rebuild mode.
int rebuild_open_set(Rebuild& r, DataCheckRoutine check, RebuildKeyPass key_pass_routine) {
    int checked = data_file_check(r.sc, check);
    if (checked) return checked;
    r.buffer = reading_buffer(r.sc->record_length, &r.buffer_size);
    if (!r.buffer) return REBUILD_NO_BUFFER;
    if (r.progress) r.pacing.start();
    int result = REBUILD_DONE;
    int keys = index_key_count(r.sc->index);
    for (int k = 0; k < keys && result == REBUILD_DONE; ++k) {
        if (r.progress && key_pass_routine) key_pass_routine(k + 1);
        result = key_pass(r, k);
    }
    if (result == REBUILD_DONE && r.progress && r.count) r.progress(r.count);
    std::free(r.buffer);
    r.buffer = nullptr;
    return result;
}

}  // namespace

int set_rebuild_index(int set_number, DataCheckRoutine check, RebuildProgress progress,
                      RebuildKeyPass key_pass) {
    return set_rebuild_index_replacing(set_number, check, progress, key_pass, nullptr);
}

int set_rebuild_index_replacing(int set_number, DataCheckRoutine check, RebuildProgress progress,
                                RebuildKeyPass key_pass, const FieldReplacement* replacement) {
    Database* db = db_for_set_number(set_number);
    if (!db) return REBUILD_FAILED;
    if (db->sets[set_number]) {
        report_set_error(DBE_SET_LOADED, set_number);
        return REBUILD_FAILED;
    }
    Rebuild r;
    if (replacement) {
        // The field is checked against the definition before the index is
        // replaced.
        SetControl* definition = set_definition_load(set_number);
        if (!definition) return REBUILD_FAILED;
        int resolved = resolve(set_number, definition, replacement, &r.replacing);
        set_definition_free(definition);
        if (!resolved) return REBUILD_FAILED;
    }
    // A rebuild is a repair: it runs in a database that needs recovery.
    uint8_t was_repairing = db->repairing;
    db->repairing = 1;
    db->rebuild_mode = 1;
    uint8_t* opened = set_open(set_number);
    db->rebuild_mode = 0;
    if (!opened) {
        db->repairing = was_repairing;
        return REBUILD_FAILED;
    }
    r.sc = db->sets[set_number];
    r.progress = progress;
    int result = r.sc->key_count ? rebuild_open_set(r, check, key_pass) : REBUILD_DONE;
    // A rebuild that stopped has left an index without the set's records.
    if (result != REBUILD_DONE && r.sc->key_count) db_mark_corrupt();
    set_close(set_number);
    db->repairing = was_repairing;
    return result;
}

void rebuild_use_tick_source(uint32_t (*ticks)()) { g_ticks = ticks ? ticks : bios_ticks; }
