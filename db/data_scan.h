// Reading a set's records straight from its data file, slot by slot, for a
// database that cannot be repaired yet: no room to rebuild an index on a
// full disk. Nothing is written, no index is read, and the set is not
// opened, so a set left marked by a program that stopped half way can
// still show the records it holds; the repair of a later run mends it.
#pragma once
#include <cstdint>
#include <vector>

#include "db/db_state.h"

struct DataScan {
    SetControl* sc = nullptr;     // the definition, loaded for the scan
    int handle = -1;
    uint32_t slots = 0;           // whole slots in the file (a torn tail is not one)
    std::vector<uint8_t> record;  // the slot read last, status word first
};

// Loads the definition of set `set_number` and opens its data file for
// reading. REQUIRES: a database is open (db_open answered 0 or 18) and the
// set is not loaded. Returns 1, or 0 when the set is not defined or its
// file cannot be opened or is shorter than its header (nothing to read;
// db_scan_close is still called).
int data_scan_open(DataScan* scan, int set_number);

// Reads slot `slot` (0-based, file order) into scan->record: 1 a live
// record (status word 0), 0 a free or damaged slot, -1 when it cannot be
// read (beyond the slots included).
int data_scan_read(DataScan* scan, uint32_t slot);

// Closes the file and frees the definition.
void data_scan_close(DataScan* scan);
