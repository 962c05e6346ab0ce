// The database layer's in-memory state: the database control block, the set
// control blocks loaded from the dictionary and the open-level stack.
//
// Dictionary file "<NAME>.DB" (little-endian integers):
//
//   OFFSET  SIZE    MEANING
//   0       6       magic "NSD101", no terminator
//   6       2       dictionary version, unsigned
//   8       2       reserved
//   10      2       corrupt flag: nonzero = recovery required
//   12      4       reserved
//   16      65 * 4  set offset table: entry s is the file offset of the
//                   definition of set s, which runs up to entry s + 1;
//                   equal entries = set s not defined; entry 64 only ends
//                   set 63's definition
//   276     ...     set definitions, each smaller than 64 KB
//
// Set definition (the stored image of the set control block, followed by
// the stored index control block of db/index_file.h when the set has keys):
//
//   OFFSET  SIZE    MEANING
//   0       4       record buffer address (run time, 0 in the file)
//   4       2       record length, including the 2-byte status word
//   6       1       number of fields
//   7       1       number of keys; 0 = no index file
//   8       1       flags: 02h private set; 10h data file open (run time);
//                   20h index file open (run time)
//   9       1       sharing mode, signed (run time)
//   10      2       data file handle (run time)
//   12      4       current record position (run time); 0 = none
//   16      2       offset of the index control block within the
//                   definition (0 without keys); at run time, with the next
//                   word, the address of that block
//   18      2       see above (run time)
//   20      6 * n   field descriptors, in field-number order
//
// Field descriptor:
//
//   OFFSET  SIZE    MEANING
//   0       2       offset of the field in the record
//   2       2       length; also the distance between occurrences
//   4       1       value type (screen/value_types.h)
//   5       1       auxiliary length (type 7: used in place of the length
//                   when the value is copied or compared)
//
// How the run-time fields are kept: the definition is read into
// SetControl::image and those bytes are never changed. The run-time fields
// of the table (buffer address, open flags, sharing mode, handle, current
// position, index block address) cannot all live in the image on a 64-bit
// host (addresses are 8 bytes), so they are members of SetControl beside
// the image; the stored fields are decoded from the image once, after they
// have been checked, into the members record_length .. field_count.
#pragma once
#include <cstdint>
#include <vector>

#include "db/index_file.h"
#include "platform/dos_lock.h"

enum {
    DB_MAX_SETS = 64,
    DB_JOURNAL_SET = 99,
    DB_DICT_HEADER_SIZE = 16,
    DB_DICT_TABLE_OFFSET = 16,
    DB_DICT_TABLE_ENTRIES = 65,
    DB_DICT_DEFS_OFFSET = DB_DICT_TABLE_OFFSET + 4 * DB_DICT_TABLE_ENTRIES,  // 276
    DB_DICT_CORRUPT_OFFSET = 10,
    DB_DICT_VERSION_OFFSET = 6,

    DEF_RECORD_LENGTH = 4,
    DEF_FIELD_COUNT = 6,
    DEF_KEY_COUNT = 7,
    DEF_FLAGS = 8,
    DEF_INDEX_OFFSET = 16,
    DEF_FIELDS = 20,
    DEF_FIELD_SIZE = 6,
    DEF_MAX_SIZE = 0xFFFF,

    FD_OFFSET = 0,
    FD_LENGTH = 2,
    FD_TYPE = 4,
    FD_AUX = 5,

    SET_FLAG_PRIVATE = 0x02,
    SET_FLAG_DATA_OPEN = 0x10,
    SET_FLAG_INDEX_OPEN = 0x20,

    DB_DIR_MAX = 66,
    DB_NAME_MAX = 5,
    DB_LOCK_NAME_SIZE = 84,
};

// The smallest record: the status word and the 4-byte link of a free slot.
enum { DB_MIN_RECORD_LENGTH = 6 };

#define DB_DICT_MAGIC "NSD101"

struct SetControl {
    uint8_t* image = nullptr;  // the definition as read, unchanged
    uint32_t image_size = 0;
    uint8_t* buffer = nullptr;  // record buffer of the current level
    uint16_t record_length = 0;
    uint8_t field_count = 0;
    uint8_t key_count = 0;
    uint8_t flags = 0;  // stored flags plus the open bits
    int8_t sharing_mode = 0;
    int handle = -1;                     // data file handle
    uint32_t position = 0;               // current record position; 0 = none
    IndexControl* index = nullptr;       // head of the index chain, or null
    IndexControl* dict_index = nullptr;  // the dictionary's block (owned here)
    uint8_t set_number = 0;
    uint8_t change_marked = 0;  // this run has marked the set as changing
    uint8_t keys_deferred = 0;  // a bulk load (db/bulk_load.h): rec_add writes the data file alone
    // Sharing mode 1 (db/shared_write.h): a change section is open (its
    // changes held in this program), since when (monotonic ms), whether it
    // was opened by set_change_begin (kept until set_change_end), whether a
    // section of this run has been committed, and whether this run changed
    // the set (its close syncs the files).
    uint8_t section = 0;
    uint8_t section_explicit = 0;
    uint8_t section_committed = 0;
    uint8_t shared_changed = 0;
    uint8_t writer_yields = 0;  // another writer waited when this one let go (db_lock.h)
    uint64_t section_began_ms = 0;
};

// One level of the open-level stack (most recent first).
struct OpenLevel {
    OpenLevel* next = nullptr;
    int set_number = 0;
    uint8_t* saved_buffer = nullptr;  // null: the level that closes the set
    uint32_t saved_position = 0;
    int saved_key = -1;  // -1: the set has no keys
};

struct Database {
    SetControl* sets[DB_MAX_SETS] = {};
    int dict_handle = -1;
    char directory[DB_DIR_MAX + 1] = {};
    char name[DB_NAME_MAX + 1] = {};
    int16_t access_mode = 0;
    int16_t transaction_state = 0;
    uint16_t user_number = 0;
    uint16_t lock_set_flag = 0;
    uint8_t lock_name[DB_LOCK_NAME_SIZE] = {};
    // Sharing (db/db_lock.h): the lock file's handle while the database
    // lock is held (a user number was given), -1 otherwise; the header
    // and writer ranges of the lock set while it is held.
    int lock_handle = -1;
    DosLockRange lock_set[2 * DB_MAX_SETS];
    int lock_set_count = 0;
    uint8_t rebuild_mode = 0;  // open creates the index afresh
    // The dictionary's change mark (db/change_mark.h) as this run found it
    // (CHANGES_*), and whether this run has marked the database corrupt.
    uint8_t changes = 0;
    uint8_t marked_corrupt = 0;
    int marked_sets = 0;    // sets whose mark this run has set
    uint8_t repairing = 0;  // a repair or an index rebuild runs
    // Shared changes (db/shared_write.h): how long a change section of a
    // set may hold its changes (0: each change is committed at once).
    uint16_t write_behind_ms = 0;
    int open_sections = 0;  // sets with a change section open
    OpenLevel* levels = nullptr;
    // The transaction journal (db/journal.h): its handle while a
    // transaction runs, the sets journaled in shared mode, and the
    // variables that position notes fill in at commit (a note's entry
    // holds its number in this table, 1-based).
    int journal_handle = -1;
    uint8_t touched[DB_MAX_SETS] = {};
    int touched_count = 0;
    std::vector<uint32_t*> notes;
};

// The current database, or null when none is open.
Database* db_current();
void db_set_current(Database* db);

// The loaded set s of the current database, or null (nothing reported).
SetControl* db_loaded_set(int set_number);

// Looks a set up for an operation: reports 146 without a database, 140 for
// a number of 64 or more, 141 when the set is not loaded; null then.
SetControl* db_set_for_operation(int set_number);
// The current database when set_number is a valid set number (0..63);
// otherwise reports 146 (no database) or 140 and gives nullptr.
Database* db_for_set_number(int set_number);

// Field descriptor `field` of a loaded set (REQUIRES: field < field_count).
inline const uint8_t* set_field_descriptor(const SetControl* sc, int field) {
    return sc->image + DEF_FIELDS + DEF_FIELD_SIZE * field;
}
