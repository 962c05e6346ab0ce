// Deleting the records at the front of a key at once: the oldest records of
// a set whose keys all lead with the same age, such as the results kept of
// the searches, which lead with the search's number.
#pragma once
#include <cstddef>

// Deletes every record whose value in the set's current key is below the
// value built from the key fields of the record buffer (as rec_find builds
// it; the position plays no part). The files are left as rec_delete leaves
// them when it deletes those records one by one, from the last slot of the
// data file back to the first: the slots head the free chain in file
// order, every key loses the records' entries (emptied leaves stay, as for
// rec_delete; set_reclaim_index_pages gives them back), the live count
// drops. Each record is read first and must be the one its entry names
// (152 for a slot neither live nor free, 157 for a free one, a damaged
// index reported against the index file when the record does not carry
// the entry's key); the fields outside the keys are not checked, since the
// record is going. The records whose entries 16 MB hold are read and
// checked before anything changes; a larger front goes in parts of that
// size, and damage in a later part is found after the earlier parts left
// the keys (the database is marked for the repair then, as for any
// damage). An entry
// that is missing from another key is reported as 175 and the rest go on,
// as for rec_delete.
//
// Without sharing and outside a transaction the records go together, and
// the index pages their going empties at the front of each key go back to
// the free-page list as set_reclaim_index_pages gives them back (the files
// are those of the deletes one by one followed by set_reclaim_index_pages):
// each index page and each run of adjacent slots is written once.
// Otherwise they are deleted one by one (rec_delete: journaled, locked,
// committed as the set's sharing asks) and no page is given back.
// Afterwards the set has no current record.
// Returns the number of records deleted, or -1 after a reported error
// (141, 158 for a set without keys, 145, and those above or of the data
// and index files).
int rec_delete_front(int set_number);

// The records rec_delete_front takes in one part (0, the default: as many
// as 16 MB of their entries hold). For tests, which make parts small.
void rec_delete_front_batch(size_t records);
