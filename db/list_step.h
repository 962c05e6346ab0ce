// One step of a lookup list over a set, with an optional filter that keeps
// the list to the records whose key field equals a value (or skips them),
// and the database's side of the screen toolkit's lookup lists.
#pragma once
#include <cstdint>

struct ListFilter {
    void* target = nullptr;       // the key field in the set's record buffer
    const void* value = nullptr;  // the value to compare with
    uint16_t match_mode = 0;      // nonzero: only equal records; 0: skip them
    uint16_t type = 0;            // value type of the field (0..15), or a type word
    uint16_t length = 0;          // field length; for the bit type the bit number
};

enum { LIST_FIND = 0, LIST_FIRST = 1, LIST_NEXT = 2, LIST_LAST = 3, LIST_PREVIOUS = 4 };

// Runs the step (LIST_*) on set s through the navigation operations and
// applies the filter. Returns the underlying result: nonzero = a record of
// the list is in the buffer; 0 for any other step type.
int list_step(int step, int set_number, const ListFilter* filter);

// Offset in the record of the first field of key `key` of a loaded set;
// the offset of field 0 for a set without keys; -1 when the set is not
// loaded or has no such key (nothing reported).
int list_key_offset(int set_number, int key);

// Fills the toolkit's lookup-list slot with the database's operations
// (list_step with the browse context as its ListFilter), so that list
// screens can be loaded and type-12 fields edited.
void list_hooks_install();
