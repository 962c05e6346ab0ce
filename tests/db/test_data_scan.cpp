// Records read straight from a data file: live slots in file order, free
// ones passed over, a torn tail left out, the index never read.
#include "db/data_scan.h"

#include "tests/db/db_fixture.h"

namespace db_test {
namespace {

using DataScanTest = DbFixture;

TEST_F(DataScanTest, LiveSlotsAreReadWithoutTheIndex) {
    open_database(small_dictionary(), {2});
    ASSERT_NE(set_open(2), nullptr);
    for (uint32_t n : {10u, 20u, 30u}) ASSERT_EQ(add_record(2, n, "x"), 1);
    ASSERT_EQ(rec_first(2), 1);
    rec_delete(2);   // slot 0 free
    set_close(2);
    db_close();
    // A torn record after the last whole one, and an index that says
    // nothing: neither is read.
    std::vector<uint8_t> d = file_bytes("ZAV02.DAT");
    d.insert(d.end(), 7, 0);
    write_file("ZAV02.DAT", d);
    write_file("ZAV02.IDX", std::vector<uint8_t>(16, 0xEE));
    ASSERT_EQ(db_open("ZAV", 1, 0, 0), 0);
    set_error_hook(record_report);

    DataScan scan;
    ASSERT_EQ(data_scan_open(&scan, 2), 1);
    EXPECT_EQ(scan.slots, 3u);
    std::vector<int> results;
    std::vector<uint32_t> numbers;
    for (uint32_t slot = 0; slot <= scan.slots; ++slot) {
        int rc = data_scan_read(&scan, slot);
        results.push_back(rc);
        if (rc == 1) numbers.push_back(get32(scan.record, 2));
    }
    data_scan_close(&scan);
    EXPECT_EQ(results, (std::vector<int>{0, 1, 1, -1}));
    EXPECT_EQ(numbers, (std::vector<uint32_t>{20, 30}));
    EXPECT_EQ(file_bytes("ZAV02.DAT"), d) << "nothing written";
    EXPECT_TRUE(reports().empty());

    // A set the dictionary does not define has nothing to read.
    EXPECT_EQ(data_scan_open(&scan, 40), 0);
    data_scan_close(&scan);
}

}  // namespace
}  // namespace db_test
