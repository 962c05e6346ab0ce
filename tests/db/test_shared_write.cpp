// Shared writers in change sections: a reader sees a writer's changes only
// at their commit and then whole; two writers take turns; a writer killed
// at any write leaves its last commit, whole, or a set that says it is
// damaged, never a set silently wrong; value locks keep a drop away from a
// part a reader holds.
#include <unistd.h>

#include "db/db_lock.h"
#include "db/lock_service.h"
#include "tests/db/db_files_reader.h"
#include "tests/db/db_fixture.h"
#include "tests/support/peer_process.h"

namespace db_test {
namespace {

// The peer's steps: an operation times 100000 plus its argument (below
// 100000).
enum Op {
    OPEN = 1,     // arg user: db_open shared, set 2 opened; the code
    BEHIND,       // arg ms: db_set_write_behind
    ADD,          // arg n: adds numbers first .. first + n - 1 (first set by FROM); the
                  // code last reported, else how many adds were refused
    FROM,         // arg: the next number ADD starts from
    DUE,          // db_commit_due
    CLOSE_SET,    // set_close(2)
    GROUPS,       // arg n: n groups of kGroup adds, each in a section of set_change_begin
    KILL_AT,      // arg n: the process ends by SIGKILL at its n-th write from now
    HOLD,         // arg value: db_value_lock(2, value) shareable, lock wait; the result
    DROP_HOLD,    // arg value: db_value_unlock
    DELETE_ODD,   // deletes the records with odd numbers, then changes the name of the others
    LAST_REPORT,  // the code last reported, or 0
};
constexpr int step(Op op, int arg = 0) { return op * 100000 + arg; }

constexpr int kGroup = 7;
uint32_t g_next = 1;

int add_number(uint32_t n) {
    uint8_t* b = set_buffer(2);
    rec_clear(2);
    put32(b + 2, n);
    std::snprintf(reinterpret_cast<char*>(b + 6), 10, "n%07u", n % 1000);
    return rec_add(2);
}

uint32_t number_in_buffer() {
    const uint8_t* b = set_buffer(2);
    return b[2] | (b[3] << 8) | (b[4] << 16) | (static_cast<uint32_t>(b[5]) << 24);
}

int last_report() { return reports().empty() ? 0 : reports().back().code; }

int station(int s) {
    int arg = s % 100000;
    switch (s / 100000) {
    case OPEN: {
        int rc = db_open("ZAV", 1, static_cast<uint16_t>(arg), 1);
        set_error_hook(record_report);
        if (rc == 0 && !set_open(2)) return -2;
        return rc;
    }
    case BEHIND: db_set_write_behind(static_cast<uint16_t>(arg)); return 0;
    case FROM: g_next = static_cast<uint32_t>(arg); return 0;
    case ADD: {
        int refused = 0;
        for (int i = 0; i < arg; ++i) refused += add_number(g_next++) ? 0 : 1;
        return last_report() ? last_report() : refused;
    }
    case DUE: return db_commit_due() ? 0 : last_report();
    case CLOSE_SET: set_close(2); return last_report();
    case GROUPS:
        for (int g = 0; g < arg; ++g) {
            set_change_begin(2);
            for (int i = 0; i < kGroup; ++i) add_number(g_next++);
            set_change_end(2);
        }
        return last_report();
    case KILL_AT: dos_fail_after('k', arg, 0); return 0;
    case HOLD: return db_value_lock(2, static_cast<uint32_t>(arg), 0, db_lock_wait());
    case DROP_HOLD: db_value_unlock(2, static_cast<uint32_t>(arg)); return 0;
    case DELETE_ODD: {
        set_change_begin(2);
        for (int r = rec_first(2); r;) {
            if (number_in_buffer() % 2) {
                rec_delete(2);
                r = rec_next(2);
            } else {
                set_buffer(2)[6] = 'e';
                rec_update(2);
                r = rec_next(2);
            }
        }
        set_change_end(2);
        return last_report();
    }
    case LAST_REPORT: return last_report();
    default: return -99;
    }
}

class SharedWriteTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        open_database(small_dictionary(), {2});
        db_close();
        empty_data_ = file_bytes("ZAV02.DAT");
        empty_index_ = file_bytes("ZAV02.IDX");
    }
    void open_shared(uint16_t user = 1) {
        ASSERT_EQ(db_open("ZAV", 1, user, 1), 0);
        set_error_hook(record_report);
        ASSERT_NE(set_open(2), nullptr);
    }
    // The numbers of set 2 in key order (0 numbers, 1 names), read through
    // the database.
    std::vector<uint32_t> numbers(int key = 0) {
        std::vector<uint32_t> out;
        set_select_key(2, key);
        for (int r = rec_first(2); r; r = rec_next(2)) out.push_back(number_of(2));
        set_select_key(2, 0);
        return out;
    }
    std::string files_check() { return db_files::check_set(host("ZAV02.DAT"), host("ZAV02.IDX"), 20); }
    std::vector<uint8_t> empty_data_, empty_index_;
};

std::vector<uint32_t> one_to(uint32_t n) {
    std::vector<uint32_t> v;
    for (uint32_t i = 1; i <= n; ++i) v.push_back(i);
    return v;
}

// Under write-behind nothing of a section reaches the files before its
// commit; the first section of a run is due at once, later ones when they
// are old enough, and the set's close commits what is left. The reader
// then finds the whole group, by either key, and the deletes and updates
// of a section at once.
TEST_F(SharedWriteTest, AReaderSeesAWritersChangesOnlyWholeAtTheirCommit) {
    PeerProcess writer(station);
    ASSERT_TRUE(writer.ok());
    open_shared();
    ASSERT_EQ(writer.run(step(OPEN, 2)), 0);
    ASSERT_EQ(writer.run(step(BEHIND, 60000)), 0);

    ASSERT_EQ(writer.run(step(ADD, 500)), 0);
    EXPECT_EQ(set_record_count(2), 0u);
    EXPECT_TRUE(numbers().empty());
    EXPECT_EQ(file_bytes("ZAV02.DAT"), empty_data_);  // not a byte on the host yet
    EXPECT_EQ(file_bytes("ZAV02.IDX"), empty_index_);
    ASSERT_EQ(writer.run(step(DUE)), 0);  // the run's first section: due at once
    EXPECT_EQ(numbers(), one_to(500));

    ASSERT_EQ(writer.run(step(ADD, 300)), 0);
    ASSERT_EQ(writer.run(step(DUE)), 0);  // not due yet
    EXPECT_EQ(set_record_count(2), 500u);
    EXPECT_EQ(numbers().size(), 500u);
    ASSERT_EQ(writer.run(step(CLOSE_SET)), 0);
    EXPECT_EQ(numbers(), one_to(800));
    EXPECT_EQ(numbers(1).size(), 800u);
    EXPECT_EQ(files_check(), "");

    // Deletes and updates in one section.
    ASSERT_EQ(writer.run(step(OPEN, 2)), 0);
    ASSERT_EQ(writer.run(step(DELETE_ODD)), 0);
    std::vector<uint32_t> even;
    for (uint32_t n = 2; n <= 800; n += 2) even.push_back(n);
    EXPECT_EQ(numbers(), even);
    rec_first(2);
    EXPECT_EQ(set_buffer(2)[6], 'e');
    EXPECT_EQ(files_check(), "");
    EXPECT_EQ(writer.run(step(LAST_REPORT)), 0);
    EXPECT_TRUE(reports().empty());
}

// Two writers at once, each committing small groups: each waits its turn
// for the set's writer lock, and every record of both arrives, the files
// agreeing with each other.
TEST_F(SharedWriteTest, TwoWritersTakeTurnsAndEveryRecordArrives) {
    PeerProcess a(station), b(station);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.run(step(OPEN, 2)), 0);
    ASSERT_EQ(b.run(step(OPEN, 3)), 0);
    for (PeerProcess* p : {&a, &b}) ASSERT_EQ(p->run(step(BEHIND, 2)), 0);
    ASSERT_EQ(b.run(step(FROM, 50001)), 0);
    // Each closes the set right after its adds, as a program ends: a
    // writer's last section stays open until its next change, its
    // db_commit_due or its set's close, and keeps the other one waiting.
    for (PeerProcess* p : {&a, &b}) {
        p->send(step(ADD, 300));
        p->send(step(CLOSE_SET));
    }
    for (PeerProcess* p : {&a, &b}) {
        EXPECT_EQ(p->answer(), 0);
        EXPECT_EQ(p->answer(), 0);
    }
    open_shared();
    std::vector<uint32_t> all = one_to(300);
    for (uint32_t n = 50001; n <= 50300; ++n) all.push_back(n);
    EXPECT_EQ(numbers(), all);
    EXPECT_EQ(files_check(), "");
}

// The writer is killed at each of its writes in turn, while it adds groups
// of records, each group in a section of its own. What it leaves is its
// last commit, whole (a number of complete groups, the files agreeing),
// or a set that carries its mark. A reader that had the set open then
// reads the last commit whole, or, once the dead writer's index header
// has reached the file (the update counter moved), finds the set damaged;
// a new opener is refused it, and the repair mends it.
TEST_F(SharedWriteTest, AWriterKilledAtAnyWriteLeavesItsLastCommitOrAMark) {
    int marked = 0, whole = 0;
    for (int n = 0; n < 80; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n));
        write_file("ZAV02.DAT", empty_data_);
        write_file("ZAV02.IDX", empty_index_);
        reports().clear();
        PeerProcess writer(station);
        ASSERT_TRUE(writer.ok());
        open_shared();
        ASSERT_EQ(writer.run(step(OPEN, 2)), 0);
        ASSERT_EQ(writer.run(step(GROUPS, 2)), 0);  // two groups committed before the kills begin
        EXPECT_EQ(numbers().size(), 2u * kGroup);
        ASSERT_EQ(writer.run(step(KILL_AT, n)), 0);
        writer.send(step(GROUPS, 4));
        bool killed = writer.answer() == PeerProcess::NO_ANSWER;
        if (!killed) break;  // the run has fewer writes than n: every moment seen

        std::vector<uint8_t> data = file_bytes("ZAV02.DAT");
        bool mark = data.size() >= 12 && (data[10] | data[11]) != 0;
        std::vector<uint32_t> seen = numbers();
        if (mark) {
            ++marked;
            if (reports().empty()) {
                EXPECT_EQ(seen.size() % kGroup, 0u) << seen.size();
                EXPECT_EQ(seen, one_to(static_cast<uint32_t>(seen.size())));
            } else {
                EXPECT_EQ(codes(), (std::vector<int>{DBE_CORRUPT}));
            }
            db_close();
            reports().clear();
            ASSERT_EQ(db_open("ZAV", 1, 0, 0), reports().empty() && file_bytes("ZAV.DB")[10] ? DBE_CORRUPT : 0);
            set_error_hook(record_report);
            EXPECT_EQ(set_open(2), nullptr);
            EXPECT_EQ(codes(), (std::vector<int>{DBE_CORRUPT}));
            db_close();
            ASSERT_EQ(db_open("ZAV", 1, 0, 0), DBE_CORRUPT);
            RepairReport report;
            EXPECT_EQ(db_repair(&report), 0);
            db_close();
            EXPECT_EQ(files_check(), "");
        } else {
            ++whole;
            EXPECT_TRUE(reports().empty());
            EXPECT_EQ(seen.size() % kGroup, 0u) << seen.size();
            EXPECT_EQ(seen, one_to(static_cast<uint32_t>(seen.size())));
            db_close();
            EXPECT_EQ(files_check(), "");
        }
    }
    EXPECT_GT(marked, 0);
    EXPECT_GT(whole, 0);
}

// A reader holds a value shareable: a program that wants it exclusively
// is refused at once, and gets it once the reader lets go or dies; a value
// claimed exclusively keeps a new reader waiting. db_user_alive tells a
// live program by its user number without taking its name.
TEST_F(SharedWriteTest, ValueLocksKeepADropAwayFromWhatAReaderHolds) {
    PeerProcess reader(station);
    ASSERT_TRUE(reader.ok());
    open_shared();
    EXPECT_EQ(db_user_alive(2), 0);
    ASSERT_EQ(reader.run(step(OPEN, 2)), 0);
    EXPECT_EQ(db_user_alive(2), 1);
    EXPECT_EQ(db_user_alive(1), 0);  // this program itself

    ASSERT_EQ(reader.run(step(HOLD, 7)), LOCK_DONE);
    EXPECT_EQ(db_value_lock(2, 7, 1, 0), LOCK_TIMED_OUT);
    EXPECT_EQ(db_value_lock(2, 8, 1, 0), LOCK_DONE);
    ASSERT_EQ(reader.run(step(DROP_HOLD, 7)), 0);
    EXPECT_EQ(db_value_lock(2, 7, 1, 0), LOCK_DONE);
    db_value_unlock(2, 7);
    // A reader that comes while 8 is claimed waits for it.
    reader.send(step(HOLD, 8));
    EXPECT_EQ(reader.answer(150), PeerProcess::NO_ANSWER);
    db_value_unlock(2, 8);
    EXPECT_EQ(reader.answer(), LOCK_DONE);
    EXPECT_EQ(db_value_lock(2, 8, 1, 0), LOCK_TIMED_OUT);

    ASSERT_EQ(reader.run(step(HOLD, 9)), LOCK_DONE);
    reader.kill();
    EXPECT_EQ(db_value_lock(2, 9, 1, 0), LOCK_DONE);
    EXPECT_EQ(db_user_alive(2), 0);
}

}  // namespace
}  // namespace db_test
