// The index rebuild: checks a set's data file and makes its index file anew
// from the live records, the repair for a damaged or lost index.
#pragma once
#include <cstdint>

#include "db/data_file.h"

// Called with the number of live records processed so far in the current
// pass, at the first record, then at most about every 0.6 seconds (11
// timer ticks), and once more with the final count of the last pass.
using RebuildProgress = void (*)(uint32_t processed);
// Called with the number (1-based) of the key whose pass is about to run.
using RebuildKeyPass = void (*)(int key_number);

enum RebuildResult {
    REBUILD_DONE = 0,
    // 1..5 and 7 are the results of data_file_check (db/data_file.h).
    REBUILD_DUPLICATE = 6,  // a unique key occurs twice among the live records
    REBUILD_NO_BUFFER = 8,  // not even 4096 bytes of reading buffer
    REBUILD_FAILED = -1,    // an error was reported (the set did not open, a
                            // full index, a read or write failure)
};

// Rebuilds the index of set s, which must not be loaded (else 142 is
// reported and REBUILD_FAILED returned): opens the set with
// a new, empty index file (one empty tree per key), checks the data file
// (handing the live count, the free count and the number of keys to
// `check`, which may refuse with a nonzero answer), then inserts the key of
// every live record in file order, key by key. `key_pass` is called only
// when a progress routine is given. Returns a RebuildResult; the set is
// closed afterwards in every case. When it stops after the new index was
// made (any result but 0 and REBUILD_FAILED from the open), the index no
// longer holds the records: the dictionary is marked corrupt so that the
// set is not used before it is repaired.
int set_rebuild_index(int set_number, DataCheckRoutine check, RebuildProgress progress,
                      RebuildKeyPass key_pass);

// The field-replacement mode of a rebuild pass: during the pass of key 0,
// every record whose field `field_id` (set number in the high byte) equals
// `match` gets `value` in that field and is written back in place before
// its key is built. Values are compared and copied by the field's type (a
// bit field by its one bit, with the auxiliary length as bit number).
struct FieldReplacement {
    uint16_t field_id = 0;
    const void* match = nullptr;
    const void* value = nullptr;
};

// set_rebuild_index with a field replacement (nullptr: none). A field of
// another set, or out of range, reports 158 and returns REBUILD_FAILED
// before anything changes.
int set_rebuild_index_replacing(int set_number, DataCheckRoutine check, RebuildProgress progress,
                                RebuildKeyPass key_pass, const FieldReplacement* replacement);

// Test seam: the tick source that paces the progress calls (bios_ticks
// unless replaced; nullptr restores it).
void rebuild_use_tick_source(uint32_t (*ticks)());
