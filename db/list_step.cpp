/*
 * Steps a lookup list through a set and offers the set operations to the toolkit as a table.
 * list_step runs the navigation call, which refills the record buffer, then compares the filter's
 * target with its value; as the target lies in that buffer, this judges the record just read. In
 * match mode a differing record ends the list; otherwise equal records are stepped over.
 */
#include "db/list_step.h"

#include "db/btree.h"
#include "db/data_file.h"
#include "db/db_state.h"
#include "db/fields.h"
#include "db/navigation.h"
#include "db/set_open.h"
#include "screen/lookup_list.h"
#include "screen/value.h"

namespace {

// The type word for value_copy / value_compare: the bit type carries the
// bit number (the filter's length) as its argument.
uint16_t filter_type_word(const ListFilter* f) {
    int type = f->type > 0x0F ? type_of(f->type) : f->type;
    int arg = type == VT_BIT ? (f->length & BIT_NUMBER_MASK) : 0;
    return make_type_word(type, arg);
}

void copy_value(const ListFilter* f) { value_copy(f->target, f->value, filter_type_word(f), f->length); }

bool target_equals_value(const ListFilter* f) {
    return value_compare(f->target, f->value, filter_type_word(f), f->length) == 0;
}

// rec_clear, the value in the target field, position 0, rec_find.
int find_value(int set_number, const ListFilter* f, bool past_value) {
    rec_clear(set_number);
    copy_value(f);
    if (past_value) {
        // Adds one to the 16-bit value, carrying into the high byte: FF 00 (255) becomes 00 01
        // (256).
        uint8_t* word = static_cast<uint8_t*>(f->target);
        unsigned v = static_cast<unsigned>(word[0] | (word[1] << 8)) + 1;
        word[0] = static_cast<uint8_t>(v);
        word[1] = static_cast<uint8_t>(v >> 8);
    }
    rec_set_position(set_number, 0);
    return rec_find(set_number);
}

}  // namespace

int list_step(int step, int set_number, const ListFilter* filter) {
    bool matching = filter && filter->match_mode;
    int result = 0;
    switch (step) {
    case LIST_FIND:
        // Unlike find_value, this keeps the buffer's other key fields and the current position as
        // part of the search.
        if (matching) copy_value(filter);
        result = rec_find(set_number);
        break;
    case LIST_FIRST: result = matching ? find_value(set_number, filter, false) : rec_first(set_number); break;
    case LIST_NEXT: result = rec_next(set_number); break;
    case LIST_LAST:
        // For value 7 the search is for 8: if it reads a record, the one before it is the
        // candidate; if nothing lies at or after 8, the candidate is the last record.
        if (matching)
            result = find_value(set_number, filter, true) ? rec_prev(set_number) : rec_last(set_number);
        else
            result = rec_last(set_number);
        break;
    case LIST_PREVIOUS: result = rec_prev(set_number); break;
    default: return 0;
    }
    if (!filter) return result;
    // rec_find also succeeds on the next greater key, so the record read must still be compared.
    if (matching) return result && !target_equals_value(filter) ? 0 : result;
    bool backwards = step == LIST_LAST || step == LIST_PREVIOUS;
    // Skips a run of equal records in the step's own direction; LIST_FIND goes forwards.
    while (result && target_equals_value(filter))
        result = backwards ? rec_prev(set_number) : rec_next(set_number);
    return result;
}

int list_key_offset(int set_number, int key) {
    SetControl* sc = db_loaded_set(set_number);
    if (!sc) return -1;
    if (sc->key_count == 0) {
        if (sc->field_count == 0) return -1;
        const uint8_t* fd = set_field_descriptor(sc, 0);
        return fd[FD_OFFSET] | (fd[FD_OFFSET + 1] << 8);
    }
    if (key < 0 || key >= sc->key_count || !sc->dict_index) return -1;
    const uint8_t* d = index_descriptor(sc->dict_index, key);
    if (!d) return -1;
    const uint8_t* segment = d + d[KD_FIXED_SIZE];
    return segment[0] | (segment[1] << 8);
}

namespace {

int dictionary_loaded() { return db_current() ? 1 : 0; }

int browse(int step, int set_number, const void* context) {
    return list_step(step, set_number, static_cast<const ListFilter*>(context));
}

// Entries are matched to ListDatabase's members by position, so their order must follow that
// struct.
const ListDatabase k_list_database = {
    dictionary_loaded, set_is_open,    set_open,         set_close, set_buffer,
    set_record_length, rec_position,   rec_set_position, rec_goto,  set_key_count,
    set_current_key,   set_select_key, list_key_offset,  browse,
};

}  // namespace

void list_hooks_install() { lookup_lists_install(&k_list_database); }
