// Results kept: set 3 holds the output of many searches, told apart by
// their result tag. Before each search zav keeps the newest N of them and
// drops the records of the older ones, so that the set's files stay
// bounded.
//
// The older searches' records are deleted in place: their data slots go
// to the free chain and the next search takes them again, so the data
// file stays bounded. The database never frees an index page (a B+-tree
// page emptied by deletes stays in the tree), so the index grows with
// every search; once it is close to its page limit the set is rewritten
// instead: the kept records are copied in key order into a keep file of
// the data directory (written, synced, then renamed into place), the set
// is created afresh and the records are added back from it, and the keep
// file is removed. A command that finds a keep file (zav was killed while
// rewriting) adds its records back first; one killed while deleting leaves
// a set that the next command repairs, and its keeping drops what is left
// of the older searches.
#pragma once
#include <string>

enum { ZAV_KEEP_DEFAULT = 10, ZAV_KEEP_MAX = 1000 };

// The number of searches kept: ZAV_KEEP, 1 to 1000, default 10. Returns 0,
// or 1 with a message for another value.
int zav_keep_setting(int* keep, std::string* message);

// REQUIRES: the database of `data_dir` is open, set 3 not. When set 3
// holds more than `keep` searches, deletes the older ones. When its index
// lacks the room the next search may take (a quarter of its page limit, or
// what the newest search took), rewrites it with only the newest `keep`,
// or fewer, down to none, saying so on standard error. *dropped gets the
// number of searches dropped, *kept the number left. Returns 0, or 1 with
// a message (the keep file could not be written; nothing changed).
int zav_keep_newest(const std::string& data_dir, int keep, int* dropped, int* kept, std::string* message);

// REQUIRES: the database of `data_dir` is open. Finishes a rewrite that an
// interrupted command left (its keep file). Returns 0, or 1 with a message.
int zav_keep_finish(const std::string& data_dir, std::string* message);

// Removes a keep file left in the data directory (zav init).
void zav_keep_discard(const std::string& data_dir);
