// The repair of a database that needs recovery (db_open answered 18): a
// program killed while it changed sets, or damage found in a set's files.
//
// Every set the dictionary defines is gone through in number order (but
// private sets, whose files live only while they are open):
//   1. The data file is checked slot by slot and mended where that keeps
//      its records: a torn last record is cut, a slot whose status word is
//      neither live nor free is taken as live, a record its set's check
//      (db/record_check.h) refuses is left out, the free chain and the live
//      count of the header are made anew from the slots' status words.
//   2. The index is rebuilt from the data file (set_rebuild_index) when the
//      set carries the mark of an unfinished change, when its data file
//      was mended, when the index file is missing, or when the index does
//      not hold exactly the keys of the live records in their order (every
//      key is compared). Otherwise it is left as it is.
//   3. A data file that cannot be read or saved (missing, shorter than its
//      header, unreadable, or holding a unique key twice) is made anew,
//      empty.
// Then the journals a crash left behind are undone (txn_recover), and the
// dictionary's flag is cleared when every set has passed. A journal that
// cannot be undone whole (damaged, or its undo stopped) is removed all the
// same, as the recovery does with every journal: its transaction stays as
// far as it was applied, and the report says so (journal_code). The sets
// are then gone through once more, since the undo may have reached them
// before it stopped; a failed journal alone does not keep the flag set,
// else the database could never be used again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum SetRepairOutcome {
    REPAIR_SOUND = 0,    // nothing needed mending
    REPAIR_MENDED = 1,   // mended with every saved record kept
    REPAIR_EMPTIED = 2,  // the data file could not be saved: the set is empty
    REPAIR_FAILED = 3,   // the set could not be brought back; it stays marked
};

// What the repair found and did in one set.
struct SetRepair {
    int set_number = 0;
    int outcome = REPAIR_SOUND;
    uint32_t records = 0;       // live records afterwards
    uint32_t doubtful = 0;      // of them, kept from slots whose status word
                                // was damaged: their contents may be too
    uint32_t dropped = 0;       // records left out: their set could not hold them
    uint32_t unmatched = 0;     // kept records that the index held with other
                                // key bytes (a key field damaged in either file)
    uint32_t cut_bytes = 0;     // bytes of a torn last record cut off
    bool was_changing = false;  // it carried the mark of an unfinished change
    bool data_mended = false;   // status words, free chain or header rewritten
    bool index_rebuilt = false;
    int code = 0;  // the first error met in the set (0 none)
};

struct RepairReport {
    std::vector<SetRepair> sets;  // every defined set but the private ones, in number order
    int journals = 0;             // leftover journals found (undone, or removed)
    int journal_code = 0;         // the first error met undoing them (0 none)
    std::string journal_file;     // and the file it named
    bool clean = false;           // every set passed: the flag is cleared
};

// Repairs the open database as described above. REQUIRES: a database is
// open (db_open answered 0 or 18), no set is loaded and no transaction
// runs. Errors met on the way are kept in the report, not passed to the
// error hook. Returns 0 when the database is clean afterwards, 1 when a set
// could not be brought back (the flag then stays set).
int db_repair(RepairReport* report);

// A few words for an outcome: "sound", "mended", "emptied", "not repaired".
const char* db_repair_outcome_text(int outcome);
