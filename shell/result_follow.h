// Following one search's records in set 3 while srcfind writes them: the
// caller (the menu program) prints each hit as it is found.
//
// The writer is srcfind, started with a user number of its own in
// ZAV_DB_USER (shell/suite_files.h): it opens the database shared and
// commits its records in groups, each group whole, at least every
// SUITE_WRITE_BEHIND_MS while it adds records and at the end of every file
// (db/shared_write.h). The follower reads set 3 in the order of its key 0
// (result tag, output line), from the line after the last one it handed
// out, so a record comes out once, in order, never half written, and
// wherever the writer's inserts moved the index entries. When it has
// caught up it looks again every FOLLOW_POLL_MS, so that a group is seen
// well within 0.1 s of its commit.
//
// The writer's end: the name of its user is held by the writer from its
// db_open to its db_close (db_user_alive tells, taking nothing), and
// everything it wrote is committed before it lets go. The follower ends
// once it has seen the writer and then seen it gone, or the caller has
// said the writer is done (its process has ended: it may have come and
// gone between two looks), and one last look found nothing more.
#pragma once
#include <cstdint>

enum { FOLLOW_POLL_MS = 5 };

struct ResultFollower {
    uint32_t tag = 0;
    int32_t last_line = 0;     // the output line last handed out; 0 none yet
    uint16_t writer_user = 0;  // the writer's user number, 0 when none is followed
    bool writer_seen = false;  // the writer was seen alive
    bool writer_done = false;  // the caller said it has ended
    bool in_run = false;       // the set stands on the last record handed out
};

enum {
    FOLLOW_RECORD = 1,   // a record in set 3's buffer
    FOLLOW_END = 0,      // the writer is done and every record was handed out
    FOLLOW_WAITING = 2,  // no new record within the wait; the writer may add more
    FOLLOW_ERROR = -1,   // a database error was reported
};

// Starts following the records of result tag `tag`, written by the program
// with user number `writer_user` (0: no writer; the records there are all).
// REQUIRES: the database open with a user number and access mode 1, set 3
// open and its current key 0.
void result_follow_begin(ResultFollower* f, uint32_t tag, uint16_t writer_user);

// The next record of the search, into set 3's buffer: FOLLOW_RECORD,
// FOLLOW_END, FOLLOW_WAITING after `wait_ms` with nothing new (0: one look
// only), or FOLLOW_ERROR.
int result_follow_next(ResultFollower* f, int wait_ms);

// Tells the follower that the writer has ended (its process was reaped):
// from now on FOLLOW_END comes as soon as nothing more is there.
void result_follow_writer_done(ResultFollower* f);

