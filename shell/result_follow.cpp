#include "shell/result_follow.h"

#include <cstdint>

#include "db/db.h"
#include "db/db_bytes.h"
#include "db/db_lock.h"
#include "platform/dos_clock.h"
#include "shell/suite_records.h"

namespace {

uint32_t tag_of(const uint8_t* r) { return le32(r + kHitLayout.result_tag); }
int32_t line_of(const uint8_t* r) { return static_cast<int32_t>(le32(r + kHitLayout.output_line)); }

// A record of the search read: noted as the last one handed out.
int took(ResultFollower* f, const uint8_t* r) {
    f->last_line = line_of(r);
    f->in_run = true;
    return 1;
}

// One look for the next record: 1 read, 0 none there now, -1 after a
// reported error. Standing on the last record handed out, the next one in
// key order; else (after a look that found nothing) a search for the line
// after it, which also finds the records a writer's insert moved into
// other index pages meanwhile.
int look(ResultFollower* f) {
    uint8_t* r = set_buffer(SET_HITS);
    if (!r) return -1;
    if (f->in_run) {
        if (rec_next(SET_HITS) && tag_of(r) == f->tag) return took(f, r);
        // Nothing after it in the pages as this program last read them:
        // the search below reads them afresh.
        f->in_run = false;
    }
    if (f->last_line == INT32_MAX) return 0;
    rec_clear(SET_HITS);
    put_le32(r + kHitLayout.result_tag, f->tag);
    put_le32(r + kHitLayout.output_line, static_cast<uint32_t>(f->last_line + 1));
    rec_set_position(SET_HITS, 0);
    if (rec_find(SET_HITS) && tag_of(r) == f->tag) return took(f, r);
    return 0;
}

// Whether the writer may still add records: not said to be done, and
// alive now or not seen yet (it has not opened the database yet).
bool writer_may_add(ResultFollower* f) {
    if (f->writer_user == 0 || f->writer_done) return false;
    if (db_user_alive(f->writer_user)) {
        f->writer_seen = true;
        return true;
    }
    return !f->writer_seen;
}

}  // namespace

void result_follow_begin(ResultFollower* f, uint32_t tag, uint16_t writer_user) {
    *f = ResultFollower{};
    f->tag = tag;
    f->writer_user = writer_user;
}

int result_follow_next(ResultFollower* f, int wait_ms) {
    const uint64_t deadline = clock_monotonic_ms() + static_cast<uint64_t>(wait_ms > 0 ? wait_ms : 0);
    for (;;) {
        // The writer is looked at before the set: when it is gone by then,
        // everything it wrote was committed before the look at the set.
        const bool more_to_come = writer_may_add(f);
        int got = look(f);
        if (got < 0) return FOLLOW_ERROR;
        if (got > 0) return FOLLOW_RECORD;
        if (!more_to_come) return FOLLOW_END;
        if (clock_monotonic_ms() >= deadline) return FOLLOW_WAITING;
        clock_sleep_ms(FOLLOW_POLL_MS);
    }
}

void result_follow_writer_done(ResultFollower* f) { f->writer_done = true; }


