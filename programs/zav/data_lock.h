// One zav command at a time per data directory: an OS file lock on a file
// of the data directory, held for the whole run of a command.
#pragma once
#include <string>

// The file of the data directory that carries the lock.
extern const char kZavLockName[];

// Creates the data directory when missing and takes an exclusive lock on
// its lock file, held until the process ends. When another command holds
// it, says once on standard error that this one waits (naming that
// command's process when known) and waits up to `timeout_s` seconds. Returns 0 with the lock
// held, or 1 with a message (directory or file not creatable, wait over,
// a signal noted meanwhile).
int zav_lock_data_dir(const std::string& data_dir, int timeout_s, std::string* message);

// The descriptor that holds the lock, -1 before it is taken. A module that
// zav starts inherits it, so that the lock stays held while the module
// runs, even when zav itself was killed.
int zav_lock_fd();
