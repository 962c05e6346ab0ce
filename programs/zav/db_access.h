// How zav opens the database of the data directory while other programs
// may have it open: the commands that read it, or that run a search whose
// hits they print as srcfind writes them, share it (find, text, show: a
// user number of their own, access mode 1); every other command holds the
// data directory's lock exclusively and opens it single-user (user 0, access
// mode 0), as before. An opening of a sharing command
// that another program's hold refuses is tried again until it is granted,
// said once on standard error.
#pragma once
#include <string>

// Whether this command shares the database (set once, before the first
// opening; off by default).
void zav_db_set_sharing(bool shared);
bool zav_db_sharing();

// Opens the database `dos_name` (the DOS path of ZAV in the data
// directory) with user number and access mode as above: the first user
// number from 26 down that no other program runs as. A refusal by another
// program's hold (db_open's 15 for every free number, 16, 17) is tried
// again every 50 ms for up to `timeout_s` seconds, once said as "zav:
// waiting for another program to let go of the database in DIR". A
// database that needs its recovery (18) comes out held alone. Returns
// db_open's last code (0 or 18 open; another with the database closed);
// a wait that ends or is interrupted by a signal: -1 with *message set.
int zav_db_open_with_user(const std::string& dos_name, const std::string& data_dir, int timeout_s,
                          std::string* message);

// While on, openings of a sharing command have the database alone, and
// one that other programs' holds refuse is not tried again (the code is
// returned with *message set): for work that wants the database alone
// and can do without it.
void zav_db_try_alone(bool on);

// The user number of the database zav has open, 0 when none.
int zav_db_user();

// A user number for a module that zav starts to share the database with
// it while zav has it open shared: one that no live program runs as and
// no other zav has picked, held for that module until
// zav_module_user_release; 0 when none is free. REQUIRES: zav has the
// database open with a user number.
int zav_module_user_pick();
void zav_module_user_release(int user);
