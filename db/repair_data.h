// The repair's first step: a set's data file checked slot by slot and
// mended where that keeps its records. Internal to db/repair.cpp.
#pragma once
#include <cstdint>

struct DataMend {
    bool saved = false;        // the file holds its records as a data file must
    bool was_marked = false;   // it carried the mark of an unfinished change
    bool changed = false;      // status words, free chain or header rewritten
    uint32_t records = 0;      // live records
    uint32_t doubtful = 0;     // of them, slots whose status word was damaged
    uint32_t dropped = 0;      // live records that failed their set's check, freed
    uint32_t cut_bytes = 0;    // bytes of a torn last record cut off
    int keys = 0;              // the set's number of keys
    bool private_set = false;  // a private set: its files live only while it is open
};

// Loads set s's definition and mends its data file without the checks of
// an open: a torn last record is cut; a slot whose status word is neither 0
// nor FFFFh gets 0 (it is kept as a live record); a live record that its
// set's check (db/record_check.h) refuses is freed; unless the free chain
// runs exactly through the free slots and the header counts the live ones,
// both are made anew from the slots. The set's change mark is cleared for a
// set without keys (for one with keys the rebuild clears it). The set is
// not loaded afterwards. A private set is left alone. `saved` is false when
// the file is missing,
// unreadable or shorter than its header: nothing could be kept then.
// Errors go to the installed hook.
DataMend repair_data_file(int set_number);
