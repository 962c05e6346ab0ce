// The sharing rules as the lock services see them: a recording service in
// place of the host's shows which locks each operation asks for, with
// which names, modes and waits, and what a refusal does.
#include <string>

#include "db/db_lock.h"
#include "db/lock_service.h"
#include "db/journal.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

// One call to the services: p present, r lock ranges (data headers),
// R clear them, w lock a set's writer range, W clear it, y say that this
// program waits for it (Y the end of that), b and B the same for headers
// and writer ranges at once, o open names, c close names,
// n lock name, N clear name, h ask whether a name is held.
struct Call {
    char what = 0;
    int exclusive = 0;
    int wait = 0;
    int count = 0;
    std::string name;  // the name's text (after its length byte)
};

std::vector<Call> g_calls;
int g_present = 1;
int g_refuse_ranges = 0;
int g_refuse_names = 0;
int g_refuse_users = 0;  // names of users (first byte 99) only

int rec_present() {
    g_calls.push_back({'p'});
    return g_present;
}
// The kind of a set of ranges: header ranges (bytes 0..7), writer ranges
// (the byte at 2^32), both, the waiting byte after a writer range alone,
// or anything else ('?').
char range_kind(const DosLockRange* ranges, int count, const char* kinds) {
    constexpr uint64_t kWriter = uint64_t{1} << 32;
    if (count == 1 && ranges[0].offset == kWriter + 1 && ranges[0].length == 1) return kinds[3];
    int headers = 0, writers = 0;
    for (int i = 0; i < count; ++i) {
        if (ranges[i].offset == 0 && ranges[i].length == 8) ++headers;
        else if (ranges[i].offset == kWriter && ranges[i].length == 1) ++writers;
        else return '?';
    }
    return writers == 0 ? kinds[0] : headers == 0 ? kinds[1] : kinds[2];
}
int rec_lock_ranges(const DosLockRange* ranges, int count, int exclusive, uint16_t wait) {
    g_calls.push_back({range_kind(ranges, count, "rwby"), exclusive, wait, count});
    return g_refuse_ranges ? LOCK_TIMED_OUT : LOCK_DONE;
}
void rec_clear_ranges(const DosLockRange* ranges, int count) {
    g_calls.push_back({range_kind(ranges, count, "RWBY"), 0, 0, count});
}
int rec_range_held(const DosLockRange&) { return 0; }
int rec_open_names(Database*) {
    g_calls.push_back({'o'});
    return 0;
}
void rec_close_names(Database*) { g_calls.push_back({'c'}); }
std::string text_of(const uint8_t* name) { return std::string(reinterpret_cast<const char*>(name + 1), name[0]); }
int rec_lock_name(Database*, const uint8_t* name, int exclusive, uint16_t wait) {
    g_calls.push_back({'n', exclusive, wait, 0, text_of(name)});
    return g_refuse_names || (g_refuse_users && name[1] == 99) ? LOCK_TIMED_OUT : LOCK_DONE;
}
void rec_clear_name(Database*, const uint8_t* name) { g_calls.push_back({'N', 0, 0, 0, text_of(name)}); }

int rec_name_held(Database*, const uint8_t* name) {
    g_calls.push_back({'h', 0, 0, 0, text_of(name)});
    return 0;
}

const LockService kRecorder = {rec_present,     rec_lock_ranges, rec_clear_ranges, rec_range_held, rec_open_names,
                               rec_close_names, rec_lock_name,   rec_clear_name,   rec_name_held};

// The kinds of the calls so far, in order ("rR" for a header lock and its
// release), and a fresh start.
std::string kinds() {
    std::string out;
    for (const Call& c : g_calls) out += c.what;
    return out;
}

const char* dictionary() {
    return "database ZAV version 1\n"
           "set 1 length 16\n"
           "field 0 number 2 4 int32\n"
           "set 2 length 20\n"
           "field 0 number 2 4 int32\n"
           "field 1 name 6 10 text\n"
           "field 2 word 16 2 uint16\n"
           "key 0 unique number\n"
           "set 5 length 36\n"
           "field 0 number 2 4 int32\n";
}

// The database lock's name for this fixture: five characters of code 64,
// the name, the directory (the drive's root); and the name of user 1 (A).
const std::string kDatabaseName = "@@@@@ZAVC:\\";
const std::string kUserName = std::string("\x63\x41\x00\x00\x00", 5) + "ZAVC:\\";

class LockRulesTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        open_database(dictionary(), {1, 2, 5});
        db_close();
        g_calls.clear();
        g_present = 1;
        g_refuse_ranges = g_refuse_names = g_refuse_users = 0;
        set_lock_service(&kRecorder);
    }
    void TearDown() override {
        DbFixture::TearDown();
        set_lock_service(nullptr);
        db_set_lock_wait(728);
    }
    // Opens as user 1 with the access mode, sets 1, 2 and 5 open; the calls
    // of the opening are dropped.
    void open_as_user(int16_t access = 1) {
        ASSERT_EQ(db_open("ZAV", 1, 1, access), 0);
        set_error_hook(record_report);
        for (int s : {1, 2, 5}) ASSERT_NE(set_open(s), nullptr);
        g_calls.clear();
    }
};

TEST_F(LockRulesTest, OpeningTouchesTheLocksOnlyWithAUserNumber) {
    // A single user takes no lock at all, whatever it does.
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    set_error_hook(record_report);
    ASSERT_NE(set_open(2), nullptr);
    ASSERT_EQ(add_record(2, 1), 1);
    ASSERT_EQ(rec_first(2), 1);
    EXPECT_EQ(rec_lock(2, 0), 0);
    rec_unlock(2);
    txn_begin();
    ASSERT_EQ(add_record(2, 2), 1);
    EXPECT_EQ(txn_commit(), TXN_APPLIED);
    db_close();
    EXPECT_EQ(kinds(), "");

    struct Case {
        const char* what;
        uint16_t user;
        int16_t access;
        int present, refuse, refuse_user, corrupt;
        int result;
        const char* calls;
        int exclusive;  // of the database lock
    } cases[] = {
        {"user 27", 27, 1, 1, 0, 0, 0, DBE_USER_RANGE, "", 0},
        {"no lock services", 1, 1, 0, 0, 0, 0, DBE_NO_NETWORK, "p", 0},
        {"sharing", 1, 1, 1, 0, 0, 0, 0, "ponn", 0},
        {"exclusive", 1, 0, 1, 0, 0, 0, 0, "ponn", 1},
        {"committing, exclusive", 1, -1, 1, 0, 0, 0, 0, "ponn", 1},
        {"sharing, refused", 1, 1, 1, 1, 0, 0, DBE_SHARED_DENIED, "ponc", 0},
        {"exclusive, refused", 1, 0, 1, 1, 0, 0, DBE_EXCLUSIVE_DENIED, "ponc", 1},
        {"the user number in use", 1, 1, 1, 0, 1, 0, DBE_SHARED_DENIED, "ponnNc", 0},
        {"corrupt: exclusive", 1, 1, 1, 0, 0, 1, DBE_CORRUPT, "ponn", 1},
        {"corrupt, refused", 1, 1, 1, 1, 0, 1, DBE_CORRUPT_DENIED, "ponc", 1},
    };
    std::vector<uint8_t> sound = file_bytes("ZAV.DB");
    for (const Case& c : cases) {
        std::vector<uint8_t> dict = sound;
        dict[10] = static_cast<uint8_t>(c.corrupt);
        write_file("ZAV.DB", dict);
        g_calls.clear();
        g_present = c.present;
        g_refuse_names = c.refuse;
        g_refuse_users = c.refuse_user;
        EXPECT_EQ(db_open("ZAV", 1, c.user, c.access), c.result) << c.what;
        EXPECT_EQ(kinds(), c.calls) << c.what;
        if (g_calls.size() >= 3) {
            EXPECT_EQ(g_calls[2].name, kDatabaseName) << c.what;
            EXPECT_EQ(g_calls[2].exclusive, c.exclusive) << c.what;
            EXPECT_EQ(g_calls[2].wait, 0) << c.what;
        }
        if (g_calls.size() >= 4 && g_calls[3].what == 'n') {
            EXPECT_EQ(g_calls[3].name, kUserName) << c.what;
            EXPECT_EQ(g_calls[3].exclusive, 1) << c.what;
        }
        if (g_calls.size() >= 5) {
            EXPECT_EQ(g_calls[4].name, kDatabaseName) << c.what;  // the database lock given up
        }
        EXPECT_EQ(db_current() != nullptr, c.result == 0 || c.result == DBE_CORRUPT) << c.what;
        g_calls.clear();
        db_close();
        if (c.result == 0 || c.result == DBE_CORRUPT) {
            EXPECT_EQ(kinds(), "NNc") << c.what;
        }
    }
}

// A read holds the shareable header lock while it runs. A change holds
// the set's writer range (asked for without a wait first: nobody waits
// for it here), and for its commit the header lock exclusively
// (db/shared_write.h), both released before it returns.
TEST_F(LockRulesTest, EveryOperationHoldsTheHeaderLockWhileItRuns) {
    open_as_user();
    for (uint32_t n : {10u, 20u, 30u}) ASSERT_EQ(add_record(2, n), 1);
    ASSERT_EQ(rec_first(2), 1);
    struct Case {
        const char* what;
        std::function<int()> run;
        const char* calls;
        int exclusive;
    } cases[] = {
        {"add", [&] { return add_record(2, 40); }, "wrRW", 1},
        {"first", [] { return rec_first(2); }, "rR", 0},
        {"next", [] { return rec_next(2); }, "rR", 0},
        {"last", [] { return rec_last(2); }, "rR", 0},
        {"previous", [] { return rec_prev(2); }, "rR", 0},
        {"reread", [] { return rec_reread(2); }, "rR", 0},
        {"find", [] { return rec_find(2); }, "rR", 0},
        {"goto", [] { return rec_goto(2, 16); }, "rR", 0},
        {"count", [] { return static_cast<int>(set_record_count(2)); }, "rR", 0},
        {"update",
         [] {
             set_buffer(2)[16] = 9;
             return rec_update(2);
         },
         "wrRW", 1},
        {"record lock", [] { return rec_lock(2, 0) == 0; }, "nrR", 0},
        {"record unlock",
         [] {
             rec_unlock(2);
             return 1;
         },
         "N", 0},
        {"nested open, close",
         [] {
             int opened = set_open(2) != nullptr;
             set_close(2);  // finds the outer level's record again
             return opened;
         },
         "rR", 0},
        {"delete",
         [] {
             rec_delete(2);
             return 1;
         },
         "wrRW", 1},
        {"file order", [] { return rec_first(1) == 0; }, "rR", 0},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_EQ(kinds(), c.calls) << c.what;
        for (const Call& call : g_calls) {
            if (call.what != 'r' && call.what != 'w') continue;
            EXPECT_EQ(call.exclusive, call.what == 'w' ? 1 : c.exclusive) << c.what;
            EXPECT_EQ(call.wait, call.what == 'w' ? 0 : 728) << c.what;
            EXPECT_EQ(call.count, 1) << c.what;
        }
    }
    EXPECT_TRUE(reports().empty());

    // Opening a set checks its files under the shareable lock.
    set_close(1);
    g_calls.clear();
    ASSERT_NE(set_open(1), nullptr);
    EXPECT_EQ(kinds(), "rR");
    EXPECT_EQ(g_calls[0].exclusive, 0);
}

TEST_F(LockRulesTest, ARefusedHeaderLockIs169AndChangesNothing) {
    open_as_user();
    ASSERT_EQ(add_record(2, 10), 1);
    g_calls.clear();
    g_refuse_ranges = 1;
    EXPECT_EQ(add_record(2, 20), 0);
    EXPECT_EQ(rec_first(2), 0);
    EXPECT_EQ(codes(), (std::vector<int>{DBE_LOCK_REFUSED, DBE_LOCK_REFUSED}));
    EXPECT_EQ(reports()[0].detail, "ZAV02.DAT");
    // The writer range refused at once, the wait said (refused too), the
    // standard wait; then the read's header lock. Nothing to release.
    EXPECT_EQ(kinds(), "wywr");
    EXPECT_EQ(g_calls[2].wait, 728);
    g_refuse_ranges = 0;
    reports().clear();
    EXPECT_EQ(set_record_count(2), 1u);

    // Another program marks the database: every operation stops at the
    // check, before it asks for its lock.
    std::vector<uint8_t> dict = file_bytes("ZAV.DB");
    dict[10] = 1;
    write_file("ZAV.DB", dict);
    g_calls.clear();
    EXPECT_EQ(rec_first(2), 0);
    EXPECT_EQ(add_record(2, 30), 0);
    EXPECT_EQ(codes(), (std::vector<int>{DBE_CORRUPT, DBE_CORRUPT}));
    EXPECT_EQ(reports()[0].detail, "ZAV");
    EXPECT_EQ(kinds(), "");
}

TEST_F(LockRulesTest, RecordLocksCarryTheSetAndPositionAndWaitAsAsked) {
    open_as_user();
    // Record 130 of set 5 (36 bytes a record) lies at 16 + 129 * 36 = 0x1234.
    for (uint32_t n = 1; n <= 130; ++n) ASSERT_EQ(add_record(5, n), 1);
    ASSERT_EQ(rec_goto(5, 0x1234), 1);
    ASSERT_EQ(number_of(5), 130u);
    db_set_lock_wait(33);
    struct Case {
        int16_t wait;
        int refuse;
        int result;
        int waited;
        std::vector<int> reported;
    } cases[] = {
        {0, 0, 0, 0, {}},
        {5, 0, 0, 5, {}},
        {-1, 0, 0, 33, {}},
        {0, 1, 1, 0, {}},
        {5, 1, 1, 5, {}},
        {-1, 1, 1, 33, {DBE_LOCK_REFUSED}},
    };
    const std::string record_name = std::string("\x05\x34\x12\x00\x00", 5) + "ZAVC:\\";
    for (const Case& c : cases) {
        g_calls.clear();
        reports().clear();
        g_refuse_names = c.refuse;
        EXPECT_EQ(rec_lock(5, c.wait), c.result) << c.wait;
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls[0].what, 'n');
        EXPECT_EQ(g_calls[0].name, record_name);
        EXPECT_EQ(g_calls[0].exclusive, 1);
        EXPECT_EQ(g_calls[0].wait, c.waited);
        EXPECT_EQ(codes(), c.reported) << c.wait;
    }
    g_refuse_names = 0;
    g_calls.clear();
    rec_unlock(5);
    ASSERT_EQ(kinds(), "N");
    EXPECT_EQ(g_calls[0].name, record_name);

    // After a record lock, db_close releases the database lock by its own
    // name.
    ASSERT_EQ(rec_lock(5, 0), 0);
    g_calls.clear();
    db_close();
    ASSERT_EQ(kinds(), "NNc");
    EXPECT_EQ(g_calls[0].name, kDatabaseName);
    EXPECT_EQ(g_calls[1].name, kUserName);
}

// A transaction's commit keeps out readers and the writers of other
// programs' change sections alike.
TEST_F(LockRulesTest, ACommitLocksTheHeadersOfItsSetsAsOneSet) {
    open_as_user();
    txn_begin();
    ASSERT_EQ(add_record(1, 1), 1);
    ASSERT_EQ(add_record(2, 2), 1);
    ASSERT_EQ(add_record(1, 3), 1);
    EXPECT_EQ(kinds(), "");  // journaled: nothing locked yet
    EXPECT_EQ(txn_commit(), TXN_APPLIED);
    // One lock of both headers and both writer ranges, no lock per
    // operation, the release.
    ASSERT_EQ(kinds(), "bB");
    EXPECT_EQ(g_calls[0].count, 4);
    EXPECT_EQ(g_calls[0].exclusive, 1);
    EXPECT_EQ(g_calls[0].wait, 728);
    EXPECT_EQ(set_record_count(1), 2u);

    // Refused: nothing is applied.
    txn_begin();
    ASSERT_EQ(add_record(2, 4), 1);
    g_refuse_ranges = 1;
    EXPECT_EQ(txn_commit(), TXN_FAILED);
    EXPECT_EQ(codes(), (std::vector<int>{DBE_LOCK_REFUSED}));
    EXPECT_EQ(reports()[0].detail, "ZAV");
    g_refuse_ranges = 0;
    EXPECT_EQ(set_record_count(2), 1u);
    EXPECT_FALSE(host_exists("ZAV99A.DAT"));
}

}  // namespace
}  // namespace db_test
