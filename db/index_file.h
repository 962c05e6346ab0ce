// Index files: one B+-tree per key of a set, the index control block and
// the operations the data-file, dictionary and navigation layers call.
//
// Index file "LNI4" (little-endian integers, 1024-byte pages; page n starts
// at byte n * 1024; page 0 is the header page):
//
//   OFFSET  SIZE  MEANING
//   0       4     magic "LNI4"
//   4       4     update counter, unsigned; bumped by shared/commit flushes
//   8       2     header length L: bytes from offset 4 to the end of the
//                 last key descriptor
//   10      1     number of keys in this file
//   11      1     set number
//   12      2     head of the free-page list; 0 = empty
//   14      2     next never-allocated page number (1 in a new file)
//   16      ...   key descriptors, back to back
//   4 + L   ...   zero up to byte 1023
//
// Key descriptor (variable size; the next one starts fixed size +
// 4 * segments bytes further on):
//
//   OFFSET  SIZE  MEANING
//   0       1     fixed size: 12, or 20 when a filter routine is attached
//   1       1     number of segments
//   2       1     key length in bytes (sum of encoded segment sizes), <= 80
//   3       1     duplicates flag: 0 = unique, nonzero = duplicates allowed
//   4       2     height of the tree (levels; 1 = the root is a leaf)
//   6       2     root page
//   8       2     first (leftmost) leaf page
//   10      2     last (rightmost) leaf page
//   12      4     fixed size 20 only: filter routine address (always 0 here)
//   16      4     fixed size 20 only: argument passed to the filter routine
//   fixed   4*n   segments: 2 field offset in the record, 1 segment type,
//                 1 length (used by types 0 and 1 only)
//
// Tree pages are laid out in db/btree_page.h; key encodings in
// db/key_encoding.h.
//
// Index control block, stored image (the form kept in the dictionary right
// after the set control block, and the byte widths of its fields as the
// run-time block has them). In the dictionary every field before the
// persistent header is zero, and in the persistent header only L, the
// number of keys and the descriptors are filled in:
//
//   OFFSET  SIZE  MEANING
//   0       4     next index control block of the set's chain (run time)
//   4       2     DOS handle of the index file (run time)
//   6       1     sharing mode, signed (run time)
//   7       1     dirty flags: bit 0 header, bit 1 pages (run time)
//   8       1     between flag (run time)
//   9       1     work number: 0 = the dictionary's index, k >= 1 = work
//                 index number k (extension "ID" + digit k - 1)
//   10      2     first key number of this file within the set
//   12      2     current key number within this file
//   14      4     address of the current key's descriptor (run time)
//   18      2     current key length
//   20      2     current leaf page; 0 = no current entry
//   22      2     current slot in that page
//   24      4     record position of the current entry
//   28      80    key value of the current entry
//   108     L     persistent header: the bytes at file offsets 4 .. 4 + L
//                 (update counter, L, number of keys, set number, free-page
//                 head, next never-allocated page, key descriptors)
//
// The stored image is therefore 108 + L bytes. On this platform real
// pointers do not fit the 4-byte fields, so the run-time block is the
// struct IndexControl below: its persistent header is kept as the exact
// file bytes, the other fields as ordinary members.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int INDEX_PAGE_SIZE = 1024;
constexpr int INDEX_MAX_KEY_LENGTH = 80;
constexpr int INDEX_IMAGE_HEADER_OFFSET = 108;  // persistent header in the image
constexpr int INDEX_MAX_HEADER_LENGTH = 1020;   // L can reach at most byte 1023
constexpr int INDEX_MAX_KEYS = 255;
constexpr int INDEX_MAX_PAGES = 32767;  // page numbers are taken as signed
constexpr int INDEX_MAX_LEVELS = 16;
constexpr int INDEX_CHECKED_KEYS = 4;

// Offsets inside the persistent header (file offset minus 4).
constexpr int IXH_COUNTER = 0;
constexpr int IXH_LENGTH = 4;
constexpr int IXH_KEYS = 6;
constexpr int IXH_SET = 7;
constexpr int IXH_FREE_HEAD = 8;
constexpr int IXH_NEXT_PAGE = 10;
constexpr int IXH_DESCRIPTORS = 12;

// Offsets inside a key descriptor, and its two fixed sizes.
constexpr int KD_FIXED_SIZE = 0;
constexpr int KD_SEGMENTS = 1;
constexpr int KD_KEY_LENGTH = 2;
constexpr int KD_DUPLICATES = 3;
constexpr int KD_HEIGHT = 4;
constexpr int KD_ROOT = 6;
constexpr int KD_FIRST_LEAF = 8;
constexpr int KD_LAST_LEAF = 10;
constexpr int KD_FILTER = 12;
constexpr int KD_FILTER_ARG = 16;
constexpr int KD_PLAIN_SIZE = 12;
constexpr int KD_FILTER_SIZE = 20;

// Dirty flags.
constexpr uint8_t INDEX_DIRTY_HEADER = 0x01;
constexpr uint8_t INDEX_DIRTY_PAGES = 0x02;

// A filter decides whether a record has an entry in a key: 0 = no entry.
// The dictionary can only mark a descriptor as filtered (fixed size 20);
// the routine is attached at run time with index_set_filter. This system
// attaches none; a filtered descriptor without a routine admits every
// record.
using IndexFilter = int (*)(const uint8_t* record, uint32_t arg);

// The page cache knows a file by the address of its block: an open block is
// never copied or moved.
struct IndexControl;

// An entry of a page: child, position (btree_page.h), then the key value.
constexpr int INDEX_ENTRY_OVERHEAD = 6;
constexpr int ENTRY_MAX_SIZE = INDEX_ENTRY_OVERHEAD + INDEX_MAX_KEY_LENGTH;

// The work area of the tree routines on one index file (its cursor through
// a descent, an insertion, a deletion or a step; db/btree.h): the key in
// use, the search entry, the result slot, the pages visited and two page
// buffers. Page buffer A is longer than a page: during an insertion it
// holds one entry more than fits before the split.
struct BtreeWork {
    IndexControl* ix = nullptr;  // block in use
    uint8_t* desc = nullptr;     // descriptor in use (in ix->header)
    int key = 0;                 // key number within the file
    int key_length = 0;
    int entry_size = 0;   // E
    int max_entries = 0;  // floor(1014 / E)
    int duplicates = 0;
    uint8_t search[ENTRY_MAX_SIZE] = {};  // child, position, key value
    uint8_t second[ENTRY_MAX_SIZE] = {};  // the new key of an update
    int slot = 0;                         // result slot of the last search
    uint16_t a_page = 0;                  // page held in buffer A
    uint8_t a[INDEX_PAGE_SIZE + ENTRY_MAX_SIZE + 2] = {};
    uint8_t b[INDEX_PAGE_SIZE] = {};
    uint16_t path[INDEX_MAX_LEVELS] = {};  // page visited per level, leaf first
};

struct IndexControl {
    IndexControl* next = nullptr;  // next file of the set's chain
    int handle = -1;               // DOS handle; -1 = not open
    int8_t sharing_mode = 0;
    uint8_t dirty = 0;
    uint8_t between = 0;
    uint8_t work_number = 0;
    uint16_t first_key = 0;
    uint16_t current_key = 0;
    const uint8_t* descriptor = nullptr;  // into header[]; current key's
    uint16_t key_length = 0;
    uint16_t current_page = 0;  // 0 = no current entry
    uint16_t current_slot = 0;
    uint32_t current_position = 0;
    uint8_t current_value[INDEX_MAX_KEY_LENGTH] = {};
    // Persistent header: the exact bytes of file offsets 4 .. 4 + L.
    uint8_t header[INDEX_MAX_HEADER_LENGTH] = {};
    // Run-time only: the file's DOS path (for work-file deletion), filters
    // per key, and whether closing a work index frees the block (then it
    // was allocated with new).
    char path[80] = {};
    IndexFilter filters[INDEX_MAX_KEYS] = {};
    uint8_t owned = 0;
    // Leaf pages stepped in one direction since the last positioning: more
    // steps than the file has pages means the links run in a circle.
    int8_t walk_direction = 0;
    uint16_t walk_steps = 0;
    // Where the handle's file position stands after the last transfer of
    // the index layer, -1 when unknown: a seek to it is skipped.
    int32_t file_offset = -1;
    // Per key (the first INDEX_CHECKED_KEYS): the last leaf, when a descent
    // since the file was opened reached it through pages that were all
    // checked; 0 when none. An entry above every other may go there
    // without a descent (see btree_keys.cpp).
    uint16_t checked_last[INDEX_CHECKED_KEYS] = {};
    // A change section of a shared set holds the file's writes
    // (db/shared_write.h): index_flush leaves the dirty pages and header
    // in this program until the section's commit writes them.
    uint8_t held = 0;
    // The work area of the tree routines on this file (btree_use).
    BtreeWork work;
};

// ---- Stored image (dictionary loader, dictionary builder) ---------------

// Size of the stored image whose persistent header starts at
// image[INDEX_IMAGE_HEADER_OFFSET]: 108 + L, or 0 when fewer than 108 + 12
// bytes are given or L is out of range.
uint32_t index_image_size(const uint8_t* image, uint32_t available);

// Fills `ix` from a stored image of `size` bytes (the dictionary's copy):
// zeroes the run-time fields and copies L bytes of persistent header.
// Checks the descriptors (index_check_descriptors). Returns 1, or 0 when
// the image is damaged (nothing is reported; the caller reports its own
// dictionary error).
int index_load_image(IndexControl* ix, const uint8_t* image, uint32_t size);

// One key as the dictionary builder describes it.
struct IndexSegmentDefinition {
    uint16_t field_offset = 0;
    uint8_t type = 0;    // 0..6 or 0x10..0x1F
    uint8_t length = 0;  // types 0 and 1 only
};
struct IndexKeyDefinition {
    const IndexSegmentDefinition* segments = nullptr;
    uint8_t segment_count = 0;
    uint8_t duplicates = 0;
    uint8_t filtered = 0;  // 1 = fixed size 20
};

// Writes the stored image for `count` keys into out[0 .. cap): 108 zero
// bytes, then the persistent header with L, the number of keys and the
// descriptors (key length computed from the segments; height, pages and
// counters zero). Returns the image size, or 0 when it does not fit `cap`,
// a segment type is unknown, a key exceeds 80 bytes or L exceeds 1020.
uint32_t index_image_build(const IndexKeyDefinition* keys, int count, uint8_t* out, uint32_t cap);

// Checks every descriptor of a persistent header: sizes 12 or 20, known
// segment types, segments adding up to the key length, key length 1..80,
// all within L. Returns 1 when sound.
int index_check_descriptors(const IndexControl* ix);

// Checks that every key segment reads inside a record of `record_length`
// bytes. Returns 1 when all do.
int index_fits_record(const IndexControl* ix, uint32_t record_length);

// Attaches a filter to key `key` of this file (nullptr removes it).
void index_set_filter(IndexControl* ix, int key, IndexFilter filter);

// ---- Files ----------------------------------------------------------------

// Creates the index file at `path` (DOS path) from the descriptors already
// in ix->header: header page, one empty root leaf per key, header block.
// Returns 1, or 0 with 6 (create failed) or 7 (header write short) reported.
int index_create(IndexControl* ix, const char* path, int8_t sharing_mode, uint8_t set_number);

// Opens an existing index file; reads L bytes (L as in ix->header, the
// dictionary's copy) into the persistent header. Returns 1, or 0 with 2
// (open failed), 3 (short read) or 4 (magic not "LNI4") reported; a file
// whose header is unsound (keys other than the dictionary's, pages outside
// the file, more than 32767 pages, heights beyond 16, a file shorter than
// its pages) is reported as 8 with the database marked corrupt. On failure
// the handle is closed again.
int index_open(IndexControl* ix, const char* path, int8_t sharing_mode, uint8_t set_number);

// Closes every file of the chain starting at `first`: flushes (exclusive
// mode writes back its pages and a dirty header), drops its cache slots,
// closes the handle; work indexes are deleted and their blocks freed.
// Returns the dictionary's block of the chain (work number 0), which the
// set keeps pointing at, or nullptr.
IndexControl* index_close_chain(IndexControl* first);

// Brings every file of the chain on the disk: its dirty pages and a dirty
// header are written, then the file is committed. Returns 1, or 0 after
// reporting 7 or 9.
int index_commit_chain(IndexControl* first);

// Writes this file's dirty state as its sharing mode requires (nothing
// while a change section holds it). Returns 1, or 0 when a write failed (7
// or 9 reported).
int index_flush(IndexControl* ix);

// ---- Keys -----------------------------------------------------------------

// Reorders the chain so that the file holding key k is first; makes k its
// current key with no current entry. Returns the new chain head (the
// unchanged chain when no file holds k).
IndexControl* index_select_key(IndexControl* chain, int k);

// First key number + current key of the chain's first file.
int index_current_key_number(const IndexControl* ix);

// Results of index_insert_keys and index_update_keys.
enum IndexKeysResult {
    INDEX_KEYS_DONE = 1,
    // A unique key would be duplicated: every change of the call has been
    // undone; nothing is reported.
    INDEX_KEYS_DUPLICATE = 0,
    // index_update_keys only: there is no current entry; nothing changed.
    INDEX_KEYS_NO_CURRENT = -1,
    // An error has been reported, and the changes of the call have been
    // undone as far as the files allowed. A file without room for the
    // splits is reported as DBE_INDEX_FULL after a complete undo, so its
    // trees are exactly as before the call.
    INDEX_KEYS_FAILED = -2,
};

// Inserts every key of `record` at `position` into every file of the
// chain: INDEX_KEYS_DONE, INDEX_KEYS_DUPLICATE or INDEX_KEYS_FAILED.
int index_insert_keys(IndexControl* ix, const uint8_t* record, uint32_t position);

// Deletes the keys of the current record. Returns 1, or 0 when there is no
// current entry (or, shared, the first key of a file is already gone) or
// after a reported error.
int index_delete_keys(IndexControl* ix, const uint8_t* record, uint32_t position);

// Moves the keys from `old_record` to `new_record` at `position`:
// INDEX_KEYS_DONE, INDEX_KEYS_DUPLICATE, INDEX_KEYS_NO_CURRENT or
// INDEX_KEYS_FAILED.
int index_update_keys(IndexControl* ix, const uint8_t* new_record, uint32_t position,
                      const uint8_t* old_record);

// ---- Navigation in the current key ---------------------------------------

// Searches the current key for the key of `record` with *set_position as
// the record position (duplicates keys order by it). mode +1: position on
// the result; -1: position only on an exact match (else between).
// Returns 0 (nothing at or after), 1 (on the next greater entry), 2 (key
// found: unique key, or equal key with another position), 3 (key and
// position found). *set_position receives the entry's position whenever
// the current entry is set.
int index_find(IndexControl* ix, const uint8_t* record, uint32_t* set_position, int mode);

// Each returns 1 when positioned (*set_position := the entry's record
// position) and 0 when there is no such entry.
int index_first(IndexControl* ix, uint32_t* set_position);
int index_last(IndexControl* ix, uint32_t* set_position);
int index_next(IndexControl* ix, uint32_t* set_position);
int index_previous(IndexControl* ix, uint32_t* set_position);
// 1 when the current entry still exists (position stored), else 0.
int index_current(IndexControl* ix, uint32_t* set_position);

// The cheap check of an index as it opens, against the live count of its
// data file: every key whose tree is one leaf (and that has no filter)
// holds one entry per live record, so that an index page zeroed or
// overwritten is not read as an empty set. 1, or 0 after reporting the file
// as damaged.
int index_single_leaves_fit(IndexControl* ix, uint32_t live);

// Whether `record` carries the key value of the current entry of the
// current key (the record that entry led to, just read): 1, else 0 after
// reporting the index file as damaged (the database marked).
// REQUIRES: a current entry.
int index_current_matches(IndexControl* ix, const uint8_t* record);

// Errors are reported through report_index_error (db/db_error.h), which
// names the index file; a damaged file is reported as DBE_FILE_READ after
// marking the dictionary corrupt (db_mark_corrupt).
