/*
 * Turns a field identifier or a set number into addresses, sizes and positions within a set's
 * record buffer. Apart from value-area identifiers, each public call first asks
 * db_set_for_operation for the set and gives 0, null or -1 when it gets none. Field lookups share
 * descriptor_of, which checks the field number; only field_address checks the occurrence. Buffer,
 * position and index chain head live in SetControl, so a change made here is seen by the next
 * call.
 */
#include "db/fields.h"

#include "db/db_bytes.h"
#include "db/db_error.h"
#include "db/db_state.h"
#include "screen/value.h"

namespace {

bool names_value_area(uint16_t field_id) { return (field_id & 0x6300) == 0x6300; }

// The descriptor of a field identifier, or null after a report.
const uint8_t* descriptor_of(uint16_t field_id, SetControl** set_out) {
    // For example, 0203h is field 3 of set 2.
    int set_number = field_id >> 8;
    int field = field_id & 0xFF;
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return nullptr;
    if (field >= sc->field_count) {
        report_set_error(DBE_NUMBER_RANGE, set_number);
        return nullptr;
    }
    if (set_out) *set_out = sc;
    return set_field_descriptor(sc, field);
}

}  // namespace

void* field_address(uint16_t field_id, int occurrence) {
    if (names_value_area(field_id)) return area_address(field_id, occurrence);
    SetControl* sc = nullptr;
    const uint8_t* fd = descriptor_of(field_id, &sc);
    if (!fd) return nullptr;
    uint32_t offset = le16(fd + FD_OFFSET);
    uint32_t length = le16(fd + FD_LENGTH);
    // Computed in 64 bits so that a large occurrence cannot wrap past the check below. With offset
    // 10 and length 4, occurrence 2 starts at 18 and needs a record of at least 22 bytes.
    uint64_t at = offset + static_cast<uint64_t>(occurrence) * length;
    // The loader has checked the first occurrence; later ones must fit too.
    if (occurrence < 0 || at + length > sc->record_length) {
        report_set_error(DBE_NUMBER_RANGE, sc->set_number);
        return nullptr;
    }
    return sc->buffer + at;
}

// Zero is also the offset of a field at the start of the record, so the result alone does not
// reveal a failure.
uint16_t field_offset(uint16_t field_id) {
    const uint8_t* fd = descriptor_of(field_id, nullptr);
    return fd ? le16(fd + FD_OFFSET) : 0;
}

uint16_t field_length(uint16_t field_id) {
    const uint8_t* fd = descriptor_of(field_id, nullptr);
    return fd ? le16(fd + FD_LENGTH) : 0;
}

uint8_t field_type(uint16_t field_id) {
    const uint8_t* fd = descriptor_of(field_id, nullptr);
    return fd ? fd[FD_TYPE] : 0;
}

uint8_t* set_buffer(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    return sc ? sc->buffer : nullptr;
}

uint16_t set_record_length(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    return sc ? sc->record_length : 0;
}

int set_field_count(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    return sc ? sc->field_count : 0;
}

int set_key_count(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    return sc ? sc->key_count : 0;
}

int set_current_key(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    // The key count is tested first, so the index block is not touched for a set without keys.
    if (!sc || !sc->key_count) return -1;
    return index_current_key_number(sc->index);
}

void set_select_key(int set_number, int key) {
    SetControl* sc = db_set_for_operation(set_number);
    if (!sc) return;
    if (key < 0 || key >= sc->key_count) {
        report_set_error(DBE_NUMBER_RANGE, set_number);
        return;
    }
    // Selecting may move another file to the front of the chain, so the returned head must be
    // stored. If key 3 lies in B of chain A, B, the result is B, A; keeping A as head would lose
    // B.
    sc->index = index_select_key(sc->index, key);
}

uint32_t rec_position(int set_number) {
    SetControl* sc = db_set_for_operation(set_number);
    return sc ? sc->position : 0;
}

void rec_set_position(int set_number, uint32_t position) {
    SetControl* sc = db_set_for_operation(set_number);
    if (sc) sc->position = position;
}
