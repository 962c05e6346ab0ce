#include "db/repair_data.h"

#include <vector>

#include "db/change_mark.h"
#include "db/data_file.h"
#include "db/db_bytes.h"
#include "db/db_files.h"
#include "db/file_names.h"
#include "db/record_check.h"
#include "db/set_definition.h"
#include "platform/dos_files.h"

namespace {

constexpr uint32_t kChunkMax = 64512;

enum SlotState : uint8_t { SLOT_LIVE = 0, SLOT_FREE = 1, SLOT_CHAINED = 2 };

struct Mending {
    SetControl* sc = nullptr;
    uint32_t slots = 0;
    std::vector<uint8_t> state;  // one SlotState per slot
    DataMend result;
};

uint32_t position_of(const Mending& m, uint32_t slot) {
    return DATA_HEADER_SIZE + slot * m.sc->record_length;
}

int write_at(int handle, uint32_t offset, const void* data, uint32_t count) {
    return dos_seek(handle, static_cast<int32_t>(offset), DOS_SEEK_SET) == static_cast<int32_t>(offset) &&
           dos_write(handle, data, count) == static_cast<int32_t>(count);
}

int read_at(int handle, uint32_t offset, void* out, uint32_t count) {
    return dos_seek(handle, static_cast<int32_t>(offset), DOS_SEEK_SET) == static_cast<int32_t>(offset) &&
           dos_read(handle, out, count) == static_cast<int32_t>(count);
}

// Cuts a torn last record. 1, or 0 when the file cannot be mended.
int cut_torn_record(Mending& m, int32_t length) {
    uint32_t body = static_cast<uint32_t>(length) - DATA_HEADER_SIZE;
    m.slots = body / m.sc->record_length;
    uint32_t whole = position_of(m, m.slots);
    if (whole == static_cast<uint32_t>(length)) return 1;
    uint8_t none = 0;
    if (dos_seek(m.sc->handle, static_cast<int32_t>(whole), DOS_SEEK_SET) != static_cast<int32_t>(whole) ||
        dos_write(m.sc->handle, &none, 0) != 0)
        return 0;
    m.result.cut_bytes = static_cast<uint32_t>(length) - whole;
    return 1;
}

// Reads every slot's status word; a word neither live nor free is made
// live; a record its set's check refuses is freed. 1, or 0 when the file
// cannot be read.
int scan_slots(Mending& m) {
    uint16_t length = m.sc->record_length;
    uint32_t per_chunk = kChunkMax / length ? kChunkMax / length : 1;
    std::vector<uint8_t> chunk(static_cast<size_t>(per_chunk) * length);
    m.state.assign(m.slots, SLOT_LIVE);
    for (uint32_t first = 0; first < m.slots; first += per_chunk) {
        uint32_t count = m.slots - first < per_chunk ? m.slots - first : per_chunk;
        if (!read_at(m.sc->handle, position_of(m, first), chunk.data(), count * length)) return 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t status = le16(&chunk[static_cast<size_t>(i) * length]);
            if (status == DATA_STATUS_FREE) {
                m.state[first + i] = SLOT_FREE;
                continue;
            }
            const uint8_t* record = &chunk[static_cast<size_t>(i) * length];
            if (!db_record_fits(m.sc->set_number, record)) {
                // A record its set cannot hold is damage, not data: freed,
                // and counted as lost.
                uint8_t free_word[2] = {0xFF, 0xFF};
                if (!write_at(m.sc->handle, position_of(m, first + i), free_word, 2)) return 0;
                m.state[first + i] = SLOT_FREE;
                ++m.result.dropped;
                m.result.changed = true;
                continue;
            }
            ++m.result.records;
            if (status == DATA_STATUS_LIVE) continue;
            ++m.result.doubtful;
            uint8_t live[2] = {0, 0};
            if (!write_at(m.sc->handle, position_of(m, first + i), live, 2)) return 0;
            m.result.changed = true;
        }
    }
    return 1;
}

// Whether the header's chain runs through every free slot exactly once
// and nothing else, and its live count is right.
bool chain_sound(Mending& m, const uint8_t* header) {
    uint32_t free_count = m.slots - m.result.records;
    uint32_t seen = 0;
    for (uint32_t link = le32(header + DATA_FREE_HEAD); link != 0; ++seen) {
        uint32_t body = link - DATA_HEADER_SIZE;
        if (link < DATA_HEADER_SIZE || body % m.sc->record_length != 0) return false;
        uint32_t slot = body / m.sc->record_length;
        if (slot >= m.slots || m.state[slot] != SLOT_FREE) return false;
        m.state[slot] = SLOT_CHAINED;
        uint8_t next[4];
        if (!read_at(m.sc->handle, link + DATA_FREE_LINK, next, 4)) return false;
        link = le32(next);
    }
    return seen == free_count && le32(header + DATA_LIVE_COUNT) == m.result.records;
}

// Links the free slots in file order and writes the header's head and
// live count. 1, or 0 after a failed write.
int rebuild_chain(Mending& m, uint8_t* header) {
    uint32_t next = 0;
    for (uint32_t slot = m.slots; slot-- > 0;) {
        if (m.state[slot] == SLOT_LIVE) continue;
        uint8_t link[4];
        put_le32(link, next);
        if (!write_at(m.sc->handle, position_of(m, slot) + DATA_FREE_LINK, link, 4)) return 0;
        next = position_of(m, slot);
    }
    put_le32(header + DATA_FREE_HEAD, next);
    put_le32(header + DATA_LIVE_COUNT, m.result.records);
    m.result.changed = true;
    return 1;
}

// Steps on the open file. 1 when the file holds its records soundly now.
int mend(Mending& m) {
    int32_t length = db_file_length(m.sc->handle);
    uint8_t header[DATA_HEADER_SIZE];
    if (length < DATA_HEADER_SIZE || !read_at(m.sc->handle, 0, header, sizeof header)) return 0;
    if (!cut_torn_record(m, length) || !scan_slots(m)) return 0;
    m.result.was_marked = le16(header + DATA_CHANGE_MARK) != 0;
    bool rewrite = false;
    if (!chain_sound(m, header)) {
        if (!rebuild_chain(m, header)) return 0;
        rewrite = true;
    }
    // The rebuild of a set with keys clears the mark once its index is made.
    if (m.result.was_marked && m.sc->key_count == 0) {
        put_le16(header + DATA_CHANGE_MARK, 0);
        rewrite = true;
    }
    if (rewrite && !write_at(m.sc->handle, 0, header, sizeof header)) return 0;
    return dos_commit(m.sc->handle) == 0;
}

}  // namespace

DataMend repair_data_file(int set_number) {
    Mending m;
    m.sc = set_definition_load(set_number);
    if (!m.sc) return m.result;
    m.result.keys = m.sc->key_count;
    m.result.private_set = (m.sc->flags & SET_FLAG_PRIVATE) != 0;
    char path[DB_PATH_MAX + 1];
    if (!m.result.private_set && db_set_file_path(path, sizeof path, set_number, 0, DB_EXT_DATA) &&
        dos_get_attr(path) >= 0)
        m.sc->handle = db_file_open(path, m.sc->sharing_mode);
    if (m.sc->handle >= 0) {
        m.result.saved = mend(m) != 0;
        dos_close(m.sc->handle);
        m.sc->handle = -1;
    }
    set_definition_free(m.sc);
    return m.result;
}
