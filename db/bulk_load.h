// A bulk load: many records added to a set whose index is empty, with its
// keys built once they are all in, each key in key order. Inserted so, an
// entry always goes in at the right end of its key, where the split rule
// keeps the full page on the left: the index holds the records in about
// as many pages as their entries fill, where entries added one record at
// a time leave pages half full (a run of equal keys grows in the middle
// of a tree, where a full page splits in halves).
#pragma once

enum { BULK_FAILED = 0, BULK_DONE = 1, BULK_DUPLICATE = 2 };

// Starts a bulk load of set `set_number`: open in exclusive use, outside a
// transaction, and holding no record. From here rec_add writes each record
// into the data file alone, and nothing else may change the set until
// set_bulk_end. 1; 0 when the set is not open so or holds a record
// (nothing changes then).
int set_bulk_begin(int set_number);

// Ends a bulk load begun on the set: every key gets the entries of the
// set's live records, inserted in key order (equal entries of a key with
// duplicates in record order). `spare`, when given, holds for each key of
// the set the share (percent) of each page's room to keep free, for a key
// whose values change later (a key with duplicates: its pages stay about
// that much below full; otherwise full). BULK_DONE; BULK_DUPLICATE when two records
// share a value of a unique key (nothing reported; the keys are built
// only so far); BULK_FAILED after an error was reported through the error
// hook: DBE_INDEX_FULL when a key does not fit the index file, a read
// error of the data file. Whatever the result, rec_add takes the keys
// again; after anything but BULK_DONE the index misses records, and the
// caller takes the set out (empty_set).
int set_bulk_end(int set_number, const int* spare = nullptr);

// The pages that the index files of the open set `set_number` have taken
// (the header page included); 0 for a set without keys or not open.
unsigned set_index_page_count(int set_number);
