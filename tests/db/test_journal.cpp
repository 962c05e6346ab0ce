// The transaction journal: journaled operations leave the files alone,
// commit applies them in order and fills position notes, a failing entry
// undoes the applied ones exactly, and a journal left by a crash is undone
// when the database opens again.
#include <string>
#include <unistd.h>
#include <vector>

#include "db/journal.h"
#include "db/repair.h"
#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

class JournalTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        open_database(small_dictionary(), {1, 2});
        ASSERT_NE(set_open(1), nullptr);
        ASSERT_NE(set_open(2), nullptr);
    }
    // Reads the record of set 2 with this number into the buffer.
    void go_to(uint32_t number) {
        rec_clear(2);
        put32(set_buffer(2) + 2, number);
        rec_set_position(2, 0);
        ASSERT_EQ(rec_find(2), 2) << number;
    }
    void rename(const char* name) {
        std::snprintf(reinterpret_cast<char*>(set_buffer(2) + 6), 10, "%s", name);
    }
    void crash_mid_commit();
    // Number and name of every record of set 2 in key 0 order.
    std::vector<std::string> contents() {
        std::vector<std::string> out;
        for (int r = rec_first(2); r == 1; r = rec_next(2))
            out.push_back(std::to_string(number_of(2)) + ":" +
                          reinterpret_cast<const char*>(set_buffer(2) + 6));
        return out;
    }
};

TEST_F(JournalTest, CommitAppliesTheEntriesInOrderAndFillsPositionNotes) {
    ASSERT_EQ(add_record(2, 2, "B"), 1);
    ASSERT_EQ(add_record(2, 3, "C"), 1);
    std::vector<uint8_t> before = file_bytes("ZAV02.DAT");

    txn_begin();
    EXPECT_EQ(txn_state(), TXN_JOURNALING);
    uint32_t where_a = 0;
    EXPECT_EQ(add_record(2, 1, "A"), 1);
    txn_note_position(2, &where_a);
    go_to(2);
    rename("B2");
    EXPECT_EQ(rec_update(2), 1);
    go_to(3);
    rec_delete(2);
    EXPECT_EQ(file_bytes("ZAV02.DAT"), before);
    EXPECT_TRUE(host_exists("ZAV99@.DAT"));

    EXPECT_EQ(txn_commit(), TXN_APPLIED);
    EXPECT_EQ(txn_state(), TXN_NONE);
    EXPECT_FALSE(host_exists("ZAV99@.DAT"));
    EXPECT_EQ(contents(), (std::vector<std::string>{"1:A", "2:B2"}));
    EXPECT_EQ(where_a, 16u + 2 * 20);
    EXPECT_TRUE(reports().empty());
}

// add(A), update(B), delete(C) whose C has gone meanwhile (deleted while
// journaling was suspended, and its slot taken by A at commit): the commit
// returns -4, and A is gone again and B holds its old contents.
TEST_F(JournalTest, ADeleteOfAVanishedRecordUndoesTheAppliedEntries) {
    ASSERT_EQ(add_record(2, 2, "B"), 1);
    ASSERT_EQ(add_record(2, 3, "C"), 1);
    txn_begin();
    ASSERT_EQ(add_record(2, 1, "A"), 1);
    go_to(2);
    rename("B2");
    ASSERT_EQ(rec_update(2), 1);
    go_to(3);
    rec_delete(2);
    txn_suspend();
    go_to(3);
    rec_delete(2);
    txn_resume();

    EXPECT_EQ(txn_commit(), TXN_DELETE_GONE);
    EXPECT_EQ(contents(), (std::vector<std::string>{"2:B"}));
    EXPECT_EQ(set_record_count(2), 1u);
    EXPECT_FALSE(host_exists("ZAV99@.DAT"));
    EXPECT_TRUE(reports().empty());
}

TEST_F(JournalTest, RefusedAddAndUnfinishedTransactionsApplyNothing) {
    ASSERT_EQ(add_record(2, 7, "SEVEN"), 1);
    txn_begin();
    ASSERT_EQ(add_record(2, 8, "EIGHT"), 1);
    ASSERT_EQ(add_record(2, 7, "AGAIN"), 1);  // refused only at commit
    EXPECT_EQ(txn_commit(), TXN_ADD_REFUSED);
    EXPECT_EQ(contents(), (std::vector<std::string>{"7:SEVEN"}));

    // Never committed: db_close drops the journal.
    txn_begin();
    ASSERT_EQ(add_record(2, 9, "NINE"), 1);
    db_close();
    EXPECT_FALSE(host_exists("ZAV99@.DAT"));
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    set_error_hook(record_report);
    ASSERT_NE(set_open(2), nullptr);
    EXPECT_EQ(contents(), (std::vector<std::string>{"7:SEVEN"}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(JournalTest, BeginWhileAJournalExistsReports165) {
    write_file("ZAV99@.DAT", {});
    txn_begin();
    EXPECT_EQ(codes(), (std::vector<int>{DBE_JOURNAL_EXISTS}));
    EXPECT_EQ(reports()[0].detail, "ZAV99@.DAT");
    EXPECT_EQ(txn_state(), TXN_NONE);
    EXPECT_EQ(add_record(2, 1, "DIRECT"), 1);
    EXPECT_EQ(set_record_count(2), 1u);
}

// A commit that ends half way (here the program stops, without closing
// anything, when the second entry names a set no longer open) leaves the
// journal with the first entry, the add of number 200 to set 1, marked
// applied.
void JournalTest::crash_mid_commit() {
    EXPECT_EXIT(
        {
            db_open("ZAV", 1, 0, 0);
            set_error_hook([](int, const char*) { _exit(3); });
            set_open(1);
            set_open(2);
            txn_begin();
            add_record(1, 200, "GONE");
            add_record(2, 1, "NEVER");
            set_close(2);
            txn_commit();
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(JournalTest, AJournalLeftByACrashIsUndoneByTheRecovery) {
    ASSERT_EQ(add_record(1, 100, "KEPT"), 1);
    db_close();
    crash_mid_commit();
    ASSERT_TRUE(host_exists("ZAV99@.DAT"));
    EXPECT_EQ(file_bytes("ZAV01.DAT").size(), 16u + 2 * 16);

    // The crash also left the sets it changed marked: the database needs
    // the repair, which undoes the journal once the sets are sound.
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), DBE_CORRUPT);
    set_error_hook(record_report);
    RepairReport repair;
    EXPECT_EQ(db_repair(&repair), 0);
    EXPECT_EQ(repair.journals, 1);
    EXPECT_FALSE(host_exists("ZAV99@.DAT"));
    ASSERT_NE(set_open(1), nullptr);
    std::vector<uint32_t> numbers;
    for (int r = rec_first(1); r == 1; r = rec_next(1)) numbers.push_back(number_of(1));
    EXPECT_EQ(numbers, (std::vector<uint32_t>{100}));
    EXPECT_TRUE(reports().empty());
}

// A program that dies while it journals has changed no set: the next open
// finds the database clean and drops the journal, applying nothing.
TEST_F(JournalTest, AJournalLeftBeforeItsCommitIsDroppedAtTheNextOpen) {
    db_close();
    EXPECT_EXIT(
        {
            db_open("ZAV", 1, 0, 0);
            set_open(2);
            txn_begin();
            add_record(2, 1, "NEVER");
            _exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    ASSERT_TRUE(host_exists("ZAV99@.DAT"));
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    EXPECT_FALSE(host_exists("ZAV99@.DAT"));
    set_error_hook(record_report);
    ASSERT_NE(set_open(2), nullptr);
    EXPECT_TRUE(contents().empty());
    EXPECT_TRUE(reports().empty());
}

// The record that the applied add made has been changed since: the undo
// cannot take it back and reports 167. The repair removes the journal all
// the same (else no open could ever get past it), says so, and leaves the
// sets sound and the database clean.
TEST_F(JournalTest, AnUndoThatCannotCompleteReports167) {
    db_close();
    crash_mid_commit();
    std::vector<uint8_t> data = file_bytes("ZAV01.DAT");
    ASSERT_EQ(data.size(), 32u);
    put32(&data[16 + 2], 201);
    write_file("ZAV01.DAT", data);
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), DBE_CORRUPT);
    set_error_hook(record_report);
    RepairReport repair;
    EXPECT_EQ(db_repair(&repair), 0);
    EXPECT_TRUE(repair.clean);
    EXPECT_EQ(repair.journals, 1);
    EXPECT_EQ(repair.journal_code, DBE_UNDO_FAILED);
    EXPECT_FALSE(host_exists("ZAV99@.DAT"));
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 0);
    EXPECT_TRUE(reports().empty());  // the repair keeps its errors
}

// A journal that cannot be read, left in a database whose flag is clear:
// db_open reports nothing and answers 18 with the database marked, keeping
// the journal for the repair, which removes it and clears the flag.
TEST_F(JournalTest, ADamagedJournalAtTheOpenIsLeftToTheRepair) {
    db_close();
    write_file("ZAV99@.DAT", std::vector<uint8_t>(100, 0x5A));
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), DBE_CORRUPT);
    EXPECT_TRUE(host_exists("ZAV99@.DAT"));
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 1);
    set_error_hook(record_report);
    RepairReport repair;
    EXPECT_EQ(db_repair(&repair), 0);
    EXPECT_NE(repair.journal_code, 0);
    EXPECT_EQ(repair.journal_file, "ZAV99@.DAT");
    EXPECT_FALSE(host_exists("ZAV99@.DAT"));
    EXPECT_EQ(get16(file_bytes("ZAV.DB"), 10), 0);
    ASSERT_NE(set_open(2), nullptr);
    EXPECT_EQ(add_record(2, 1, "AFTER"), 1);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace db_test
