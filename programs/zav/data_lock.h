// The data directory's lock: an OS file lock on a file of the data
// directory, held for the whole run of a command. The commands that share
// the database (programs/zav/db_access.h: find, text, show) hold it
// shareable, so that they run at once, the database's own locks keeping
// their records apart; every other command holds it exclusively, alone
// with the data directory: it may replace the dictionary or create sets
// afresh (init, a restored dictionary), move documentation markers, or
// run a module that opens the database single-user.
#pragma once
#include <string>

// The file of the data directory that carries the lock.
extern const char kZavLockName[];

// Creates the data directory when missing and takes a lock on its lock
// file (shareable with `shared`, else exclusive), held until the process
// ends. When another command holds it in a way that excludes this one,
// says once on standard error that this one waits (naming that command's
// process when known) and waits up to `timeout_s` seconds. Returns 0 with
// the lock held, or 1 with a message (directory or file not creatable,
// wait over, a signal noted meanwhile).
int zav_lock_data_dir(const std::string& data_dir, bool shared, int timeout_s, std::string* message);

// The searches' lock: a second lock file of the data directory
// ("zav-search.lock"), exclusive, from a search's preparation (its result
// tag, the results kept) to the end of its last srcfind run and the
// merge of its runs. srcfind reads the search's tag from the configuration
// record when it starts, so two searches at once would write under one
// tag; the printing of a search's hits comes after and is not held up.
// Waits as zav_lock_data_dir, saying so unless this command said it waited
// already. 0 with the lock held, or 1 with a message.
int zav_lock_searches(const std::string& data_dir, int timeout_s, std::string* message);
void zav_unlock_searches();

// The descriptor that holds the lock, -1 before it is taken. A module that
// zav starts inherits it, so that the lock stays held while the module
// runs, even when zav itself was killed.
int zav_lock_fd();
