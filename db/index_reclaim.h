// Giving back the index pages that deletes emptied at the front of a tree.
//
// A delete takes an entry out of its leaf and never frees a page, so a set
// whose oldest records are deleted while new ones come at the end of each
// key (the results kept of the searches: every key leads with the search's
// number) would grow its index file for ever. The leaves such deletes empty
// are the first ones of each key, with every entry of the pages above them
// that leads to nothing else. They go to the file's free-page list, which
// the next page allocation takes first, so such a file stops growing.
#pragma once

// For every key of the set's index files: takes the empty leaves at the
// front of the tree out of the leaf chain (the first leaf becomes the first
// one that holds an entry), the entries that lead to them out of the pages
// above, frees those pages when they lead to nothing else, and drops a root
// that leads to one page only; every page taken out goes to the free-page
// list. A tree whose only leaf is empty stays as it is. The set's current
// record stays; the current entry of each key is cleared. Files opened for
// sharing and a set in a transaction are left as they are (0).
// Returns the number of pages freed, or -1 after an error was reported
// (the database is then marked for repair, as for any damage found).
int set_reclaim_index_pages(int set_number);

// ---- inside the index layer -------------------------------------------------

struct IndexControl;
struct PageOverlay;

// The reclaim of key k of ix alone, on the pages of `pages` (an overlay of
// the file that the caller begun and writes out; db/page_overlay.h), so
// that an operation that has just emptied the front of the tree there
// writes each page once. The caller has marked the set as changing and
// clears the current entries. *freed grows by the pages freed. 1, or 0
// after a report.
int index_reclaim_key(IndexControl* ix, int k, PageOverlay* pages, int* freed);
