// Two programs on one database: this test and a peer process, each with a
// user number of its own. The database lock keeps exclusive users and
// sharing users apart; a reader sees what a writer adds, in the right
// place of its walk even when the writer's inserts moved its index entry;
// record locks follow the wait rules; a killed program leaves no lock.
#include <unistd.h>

#include "tests/db/db_fixture.h"
#include "tests/support/peer_process.h"

namespace db_test {
namespace {

// The peer's steps: an operation times 100000 plus its argument.
enum Op {
    OPEN = 1,     // arg user * 10 + access mode: db_open; sets 1 and 2 opened when it gives 0
    CLOSE,        // db_close
    FIRST,        // arg set: the number read, or -1
    NEXT,         // arg set
    PREV,         // arg set
    LAST,         // arg set
    COUNT,        // arg set: set_record_count
    LOCK,         // arg wait + 1000: rec_lock of set 2's current record
    UNLOCK_SOON,  // rec_unlock of set 2 after 150 ms
    READ_ON,      // walks set 2 again and again, never answering
    CHURN,        // arg n: adds n records to set 2 (numbers 10000 on), deleting every
                  // fourth a moment later; the code last reported, or 0
    LAST_REPORT,  // the code last reported, or 0
    BEGIN,        // txn_begin; the code last reported, or 0
    ADD,          // arg n: adds number n to set 2 (journaled in a transaction)
    COMMIT,       // txn_commit
};
constexpr int step(Op op, int arg = 0) { return op * 100000 + arg; }
constexpr int open_as(int user, int access) { return step(OPEN, user * 10 + access); }

int number(int set) {
    const uint8_t* b = set_buffer(set);
    return b[2] | (b[3] << 8) | (b[4] << 16) | (b[5] << 24);
}
int moved(int found, int set) { return found ? number(set) : -1; }

// What the peer does for a step.
int station(int s) {
    int arg = s % 100000;
    switch (s / 100000) {
    case OPEN: {
        int rc = db_open("ZAV", 1, static_cast<uint16_t>(arg / 10), static_cast<int16_t>(arg % 10));
        set_error_hook(record_report);
        if (rc == 0 && (!set_open(1) || !set_open(2))) return -2;
        return rc;
    }
    case CLOSE: db_close(); return 0;
    case FIRST: return moved(rec_first(arg), arg);
    case NEXT: return moved(rec_next(arg), arg);
    case PREV: return moved(rec_prev(arg), arg);
    case LAST: return moved(rec_last(arg), arg);
    case COUNT: return static_cast<int>(set_record_count(arg));
    case LOCK: return rec_lock(2, static_cast<int16_t>(arg - 1000));
    case UNLOCK_SOON:
        usleep(150000);
        rec_unlock(2);
        return 0;
    case READ_ON:
        for (;;)
            for (int r = rec_first(2); r; r = rec_next(2)) {
            }
    case CHURN:
        for (int i = 0; i < arg; ++i) {
            uint8_t* b = set_buffer(2);
            rec_clear(2);
            for (int k = 0; k < 4; ++k) b[2 + k] = static_cast<uint8_t>((10000 + i) >> (8 * k));
            rec_add(2);
            if (i % 4 == 3 && rec_prev(2)) rec_delete(2);
        }
        return reports().empty() ? 0 : reports().back().code;
    case LAST_REPORT: return reports().empty() ? 0 : reports().back().code;
    case BEGIN: txn_begin(); return reports().empty() ? 0 : reports().back().code;
    case ADD: {
        uint8_t* b = set_buffer(2);
        rec_clear(2);
        for (int k = 0; k < 4; ++k) b[2 + k] = static_cast<uint8_t>(arg >> (8 * k));
        return rec_add(2);
    }
    case COMMIT: return txn_commit();
    default: return -99;
    }
}

class SharingTest : public DbFixture {
protected:
    // The dictionary and empty sets 1 and 2, made by a single user; then no
    // database is open, so that a peer forked now shares nothing with us.
    void SetUp() override {
        DbFixture::SetUp();
        open_database(small_dictionary(), {1, 2});
        db_close();
    }
    // Opens as user 1 with sets 1 and 2.
    void open_shared(int16_t access = 1) {
        ASSERT_EQ(db_open("ZAV", 1, 1, access), 0);
        set_error_hook(record_report);
        ASSERT_NE(set_open(1), nullptr);
        ASSERT_NE(set_open(2), nullptr);
    }
    // Finds set 2's record with the number: 1 when found.
    int find_number(uint32_t n) {
        rec_clear(2);
        put32(set_buffer(2) + 2, n);
        rec_set_position(2, 0);
        return rec_find(2) >= 2;
    }
};

TEST_F(SharingTest, AReaderFollowsWhatTheWriterAdds) {
    PeerProcess reader(station);
    ASSERT_TRUE(reader.ok());
    open_shared();
    ASSERT_EQ(reader.run(open_as(2, 1)), 0);
    EXPECT_EQ(reader.run(step(COUNT, 1)), 0);
    EXPECT_EQ(reader.run(step(FIRST, 2)), -1);

    for (uint32_t n : {1u, 2u, 3u}) ASSERT_EQ(add_record(1, n), 1);
    for (uint32_t n : {1000u, 2000u, 3000u}) ASSERT_EQ(add_record(2, n), 1);
    EXPECT_EQ(reader.run(step(COUNT, 1)), 3);
    EXPECT_EQ(reader.run(step(LAST, 1)), 3);
    EXPECT_EQ(reader.run(step(FIRST, 2)), 1000);
    EXPECT_EQ(reader.run(step(NEXT, 2)), 2000);

    // Inserts before the reader's entry split its leaf: the reader finds
    // its place again and steps on from there.
    for (uint32_t n = 1001; n <= 1300; ++n) ASSERT_EQ(add_record(2, n), 1);
    EXPECT_EQ(reader.run(step(NEXT, 2)), 3000);
    EXPECT_EQ(reader.run(step(PREV, 2)), 2000);
    EXPECT_EQ(reader.run(step(PREV, 2)), 1300);
    EXPECT_EQ(reader.run(step(NEXT, 2)), 2000);

    // The writer deletes the record the reader stands on.
    ASSERT_TRUE(find_number(2000));
    rec_delete(2);
    EXPECT_EQ(reader.run(step(NEXT, 2)), 3000);
    EXPECT_EQ(reader.run(step(PREV, 2)), 1300);

    // A new first record: the reader's cached pages of the first leaf are
    // stale and must be dropped.
    ASSERT_EQ(add_record(2, 5), 1);
    EXPECT_EQ(reader.run(step(FIRST, 2)), 5);
    EXPECT_EQ(reader.run(step(COUNT, 2)), 303);

    EXPECT_EQ(reader.run(step(LAST_REPORT)), 0);
    EXPECT_TRUE(reports().empty());
}

// The header locks keep a reader out of changes half done: without them
// it would follow index entries to records not yet written or already
// freed.
TEST_F(SharingTest, ReadersNeverMeetAChangeHalfDone) {
    PeerProcess writer(station);
    ASSERT_TRUE(writer.ok());
    open_shared();
    ASSERT_EQ(writer.run(open_as(2, 1)), 0);
    writer.send(step(CHURN, 400));
    int walks = 0, result = PeerProcess::NO_ANSWER;
    bool ordered = true;
    while ((result = writer.answer(0)) == PeerProcess::NO_ANSWER && reports().empty()) {
        uint32_t last = 0;
        for (int r = rec_first(2); r && ordered; r = rec_next(2)) {
            ordered = number_of(2) > last;
            last = number_of(2);
        }
        ++walks;
    }
    if (result == PeerProcess::NO_ANSWER) result = writer.answer();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(reports().empty()) << reports()[0].code;
    EXPECT_GE(walks, 1);  // a walk began while the writer was at work
    EXPECT_EQ(set_record_count(2), 300u);
}

TEST_F(SharingTest, RecordLocksFollowTheWaitRules) {
    PeerProcess peer(station);
    ASSERT_TRUE(peer.ok());
    open_shared();
    ASSERT_EQ(add_record(2, 10), 1);
    ASSERT_EQ(add_record(2, 20), 1);
    ASSERT_EQ(peer.run(open_as(2, 1)), 0);
    ASSERT_EQ(peer.run(step(FIRST, 2)), 10);
    ASSERT_EQ(peer.run(step(LOCK, 1000)), 0);
    ASSERT_EQ(peer.run(step(LOCK, 1000)), 0);  // its own lock again

    ASSERT_EQ(rec_first(2), 1);
    EXPECT_EQ(rec_lock(2, 0), 1);  // refused at once
    EXPECT_EQ(rec_lock(2, 2), 1);  // refused after two ticks
    EXPECT_TRUE(reports().empty());
    db_set_lock_wait(1);
    EXPECT_EQ(rec_lock(2, -1), 1);  // the standard wait ran out: 169
    EXPECT_EQ(codes(), (std::vector<int>{DBE_LOCK_REFUSED}));
    db_set_lock_wait(728);
    reports().clear();

    // Another record is free; the locked one can still be read and changed.
    ASSERT_EQ(rec_next(2), 1);
    EXPECT_EQ(rec_lock(2, 0), 0);
    rec_unlock(2);
    ASSERT_EQ(rec_first(2), 1);
    put32(set_buffer(2) + 16, 7);
    EXPECT_EQ(rec_update(2), 1);

    // Released while this side waits: granted.
    peer.send(step(UNLOCK_SOON));
    EXPECT_EQ(rec_lock(2, 182), 0);
    EXPECT_EQ(peer.answer(), 0);
    EXPECT_EQ(set_buffer(2)[16], 7);  // re-read with the lock
    EXPECT_EQ(peer.run(step(LOCK, 1000)), 1);
    rec_unlock(2);
    EXPECT_EQ(peer.run(step(LOCK, 1000)), 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(SharingTest, TheDatabaseLockKeepsExclusiveAndSharingUsersApart) {
    struct Case {
        const char* what;
        int first_user, first_access, first_result;
        int user, access, result;
    } cases[] = {
        {"shared, then shared", 2, 1, 0, 1, 1, 0},
        {"shared, then exclusive", 2, 1, 0, 1, 0, DBE_EXCLUSIVE_DENIED},
        {"exclusive, then shared", 2, 0, 0, 1, 1, DBE_SHARED_DENIED},
        {"exclusive, then exclusive", 2, 0, 0, 1, 0, DBE_EXCLUSIVE_DENIED},
        {"exclusive, then a single user", 2, 0, 0, 0, 0, 0},
        {"one user number twice", 2, 1, 0, 2, 1, DBE_SHARED_DENIED},
    };
    PeerProcess peer(station);
    ASSERT_TRUE(peer.ok());
    for (const Case& c : cases) {
        ASSERT_EQ(peer.run(open_as(c.first_user, c.first_access)), c.first_result) << c.what;
        EXPECT_EQ(db_open("ZAV", 1, static_cast<uint16_t>(c.user), static_cast<int16_t>(c.access)), c.result)
            << c.what;
        db_close();
        ASSERT_EQ(peer.run(step(CLOSE)), 0);
        // Once the first has closed, the second opens.
        EXPECT_EQ(db_open("ZAV", 1, static_cast<uint16_t>(c.user), static_cast<int16_t>(c.access)), 0) << c.what;
        db_close();
    }

    // A corrupt dictionary: the first opener holds the database
    // exclusively for the recovery; the next is refused with 17.
    std::vector<uint8_t> dict = file_bytes("ZAV.DB");
    dict[10] = 1;
    write_file("ZAV.DB", dict);
    ASSERT_EQ(peer.run(open_as(2, 1)), DBE_CORRUPT);
    EXPECT_EQ(db_open("ZAV", 1, 1, 1), DBE_CORRUPT_DENIED);
    EXPECT_EQ(db_current(), nullptr);
    ASSERT_EQ(peer.run(step(CLOSE)), 0);
    EXPECT_EQ(db_open("ZAV", 1, 1, 1), DBE_CORRUPT);
}

TEST_F(SharingTest, AKilledProgramLeavesNothingLocked) {
    // Both peers are forked before this side opens anything.
    PeerProcess exclusive(station), reader(station);
    ASSERT_TRUE(exclusive.ok() && reader.ok());
    ASSERT_EQ(exclusive.run(open_as(2, 0)), 0);
    EXPECT_EQ(db_open("ZAV", 1, 1, 0), DBE_EXCLUSIVE_DENIED);
    exclusive.kill();
    ASSERT_EQ(db_open("ZAV", 1, 1, 0), 0);
    db_close();

    open_shared();
    for (uint32_t n = 1; n <= 50; ++n) ASSERT_EQ(add_record(2, n), 1);
    ASSERT_EQ(reader.run(open_as(2, 1)), 0);
    ASSERT_EQ(reader.run(step(FIRST, 2)), 1);
    ASSERT_EQ(reader.run(step(LOCK, 1000)), 0);
    // Killed holding its record lock, in the middle of its reads (under
    // the header lock of set 2 nearly all the time).
    reader.send(step(READ_ON));
    usleep(100000);
    reader.kill();
    db_set_lock_wait(1);
    ASSERT_EQ(rec_first(2), 1);
    EXPECT_EQ(rec_lock(2, 0), 0);
    EXPECT_EQ(add_record(2, 51), 1);
    db_set_lock_wait(728);
    db_close();
    EXPECT_EQ(db_open("ZAV", 1, 1, 0), 0);
    EXPECT_TRUE(reports().empty());
}

// Opening the database undoes the journals that crashes left, but not the
// journal of a program that shares the database and is in the middle of a
// transaction.
TEST_F(SharingTest, AJournalInUseIsNoLeftover) {
    PeerProcess live(station), crashed(station);
    ASSERT_TRUE(live.ok() && crashed.ok());
    ASSERT_EQ(live.run(open_as(2, 1)), 0);
    ASSERT_EQ(live.run(step(BEGIN)), 0);
    ASSERT_EQ(live.run(step(ADD, 7)), 1);
    ASSERT_EQ(crashed.run(open_as(3, 1)), 0);
    ASSERT_EQ(crashed.run(step(BEGIN)), 0);
    ASSERT_EQ(crashed.run(step(ADD, 8)), 1);
    crashed.kill();
    ASSERT_TRUE(host_exists("ZAV99B.DAT"));
    ASSERT_TRUE(host_exists("ZAV99C.DAT"));

    open_shared();
    EXPECT_TRUE(host_exists("ZAV99B.DAT"));
    EXPECT_FALSE(host_exists("ZAV99C.DAT"));
    EXPECT_EQ(live.run(step(COMMIT)), TXN_APPLIED);
    EXPECT_FALSE(host_exists("ZAV99B.DAT"));
    ASSERT_EQ(rec_first(2), 1);
    EXPECT_EQ(number_of(2), 7u);
    EXPECT_EQ(rec_next(2), 0);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace db_test
