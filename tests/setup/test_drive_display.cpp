// The drive display: the bar, and srcdoc's display run over a drive map of
// scratch directories.
#include "setup/drive_display.h"
#include "setup/drive_table.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/docjobs/srcdoc_fixture.h"

namespace {

// The free share is scaled to the 48 cells: 1000 of 4000 gives 12 dark ones. One block of 4000
// would be 0.012 of a cell and shows none, and a total of 0 gives no dark cells either.
TEST(DriveBar, TheFreePartIsTheLastCharacters) {
    struct Case {
        double free, total;
        int dark;
    };
    const Case cases[] = {{1000, 4000, 12}, {0, 4000, 0}, {4000, 4000, 48}, {1, 4000, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        char bar[DRIVE_BAR_WIDTH];
        // The common factor leaves the share as the case states it, while the sizes passed in
        // grow.
        fill_bar(bar, c.free * 8192, c.total * 8192);
        std::string expected = std::string(DRIVE_BAR_WIDTH - c.dark, char(BAR_USED)) + std::string(c.dark, char(BAR_FREE));
        // The array has no room for a closing zero, so the string is built with an explicit
        // length.
        EXPECT_EQ(std::string(bar, DRIVE_BAR_WIDTH), expected) << c.free << " of " << c.total;
    }
    EXPECT_EQ(safe_divide(3000, 4000) * 100, 75.0);
    // A total of zero yields 0 instead of infinity.
    EXPECT_EQ(safe_divide(1, 0), 0.0);
}

class DriveDisplay : public SrcdocRun {
protected:
    void SetUp() override {
        SrcdocRun::SetUp();
        write("edrive/a.txt", "a");
        write("edrive/sub/b.txt", "b");
        write("edrive/sub/deep/c.txt", "c");
        write("edrive/sub/.hidden", "h");
        // Assigned, not appended: E is the drive this fixture adds, and a test that needs more
        // appends its own entries. An entry starts with ';', and an optional label follows the
        // path after '|'.
        more_drives_ = ";E:" + (root_ / "edrive").string() + "|TESTVOLUME1";
    }
    // Each scenario has a slot of 50 in the configuration, so number 2 starts 100 after the first.
    void scenario(int n, const std::string& letters) { set_config_text(CFG_DRIVE_SCENARIOS + 50 * n, 50, letters); }
};

// The rows of a snapshot that mention `what`.
std::string rows_with(const std::string& shot, const std::string& what) {
    std::string out;
    size_t at = 0;
    while ((at = shot.find(what, at)) != std::string::npos) {
        // In the first line rfind gives npos, and adding 1 wraps it to 0, the start of the text.
        size_t begin = shot.rfind('\n', at) + 1, end = shot.find('\n', at);
        out += shot.substr(begin, end - begin) + "\n";
        // Going on from the line's end gives a row once even if it mentions the text twice. For a
        // last line without line end this is npos, which ends the search.
        at = end;
    }
    return out;
}

TEST_F(DriveDisplay, ShowsLabelsInvalidDrivesAndTheFileCounts) {
    scenario(0, "E, X");
    // The long idle after F3 leaves time for the count to finish before Esc.
    SuiteRun r = srcdoc("*DRIVES*", {}, "<idle 100><F3><idle 1000><Esc>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    // First the bar chart (the option's default), then the file counts.
    size_t second = r.screens.find("--- screen 2");
    ASSERT_NE(second, std::string::npos) << r.screens;
    std::string bars = r.screens.substr(0, second), files = r.screens.substr(second);
    EXPECT_NE(bars.find("Used ░   Free ▓"), std::string::npos) << bars;
    EXPECT_NE(rows_with(bars, "E:").find("TESTVOLUME1"), std::string::npos) << bars;
    EXPECT_NE(rows_with(bars, "X:").find("INVALID DRV!"), std::string::npos) << bars;
    // Three ordinary files in three directories; the hidden one is not counted.
    EXPECT_NE(rows_with(files, "TESTVOLUME1").find("3   ║"), std::string::npos) << files;
    EXPECT_NE(rows_with(files, "Total").find("3   ║"), std::string::npos) << files;
}

TEST_F(DriveDisplay, EscStopsTheCountAndTheLayoutBeforeComesBack) {
    scenario(0, "E");
    // The first Esc follows F3 without an idle, so it arrives during the count; the second one
    // leaves the display.
    SuiteRun r = srcdoc("*DRIVES*", {}, "<idle 100><F3><Esc><idle 100><Esc>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    size_t second = r.screens.find("--- screen 2");
    ASSERT_NE(second, std::string::npos) << r.screens;
    EXPECT_NE(r.screens.find("Used ░   Free ▓", second), std::string::npos) << r.screens.substr(second);
    EXPECT_EQ(r.screens.find("Files   ║", second), std::string::npos);
}

TEST_F(DriveDisplay, F5PassesOverAnEmptyScenario) {
    // X is not in the drive map and E is, so the second screen tells which scenario F5 chose.
    scenario(0, "X");
    scenario(1, "");
    scenario(2, "E");
    SuiteRun r = srcdoc("*DRIVES*", {}, "<idle 100><F5><idle 100><Esc>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    size_t second = r.screens.find("--- screen 2");
    ASSERT_NE(second, std::string::npos);
    std::string after = r.screens.substr(second);
    EXPECT_NE(after.find("TESTVOLUME1"), std::string::npos) << after;
    EXPECT_EQ(after.find("INVALID DRV!"), std::string::npos) << after;
}

TEST_F(DriveDisplay, MoreThanFifteenLettersShowTheFirstFifteen) {
    // X stands beyond the fifteenth letter, so an invalid drive on the screen would mean that the
    // list was not cut. The repeated E gets a row each time.
    scenario(0, "EEEEEEEEEEEEEEEEX");
    SuiteRun r = srcdoc("*DRIVES*", {}, "<idle 100><Esc>");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string first = r.screens.substr(0, r.screens.find("--- screen 2"));
    size_t rows = 0;
    // Without the step past each hit, find would return the same one forever.
    for (size_t at = 0; (at = first.find("TESTVOLUME1", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rows, 15u) << first;
    EXPECT_EQ(first.find("INVALID DRV!"), std::string::npos);
}

// The total bytes of a row of the bytes layout: the number that ends
// where the column's heading "Total bytes" ends, its separators dropped.
std::string total_bytes(const std::string& screen, const std::string& row_label) {
    std::string heading = rows_with(screen, "Total bytes"), row = rows_with(screen, row_label);
    size_t end = heading.find("Total bytes");
    // An empty result lets the caller stop before std::stod, which throws on it. The 11 is the
    // length of the heading text.
    if (end == std::string::npos || row.size() < end + 11) return "";
    end += 11;
    // The blank before the number bounds it on the left: "1,234,567" comes back as "1234567".
    size_t begin = row.find_last_of(' ', end - 1) + 1;
    std::string digits;
    for (char c : row.substr(begin, end - begin))
        if (c != ',') digits += c;
    return digits;
}

TEST_F(DriveDisplay, TheTotalsCountEachFileSystemOnce) {
    // E and F lie on the scratch directory's file system; G, where there is
    // one, on a tmpfs of its own.
    write("fdrive/x.txt", "x");
    more_drives_ += ";F:" + (root_ / "fdrive").string();
    bool shm = fs::is_directory("/dev/shm");
    if (shm) more_drives_ += ";G:/dev/shm|SHM";
    scenario(0, shm ? "E, F, G" : "E, F");
    SuiteRun r = srcdoc("*DRIVES*", {}, "<idle 100><F2><idle 100><Esc>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    size_t second = r.screens.find("--- screen 2");
    ASSERT_NE(second, std::string::npos) << r.screens;
    std::string bytes = r.screens.substr(second);
    // Plain "Total" would also find the heading row, so the label includes the border before it.
    std::string e = total_bytes(bytes, "E:"), f = total_bytes(bytes, "F:"), total = total_bytes(bytes, "\u2551 Total");
    ASSERT_FALSE(e.empty()) << bytes;
    EXPECT_EQ(e, f) << bytes;
    if (!shm) {
        EXPECT_EQ(total, e) << bytes;
        return;
    }
    std::string g = total_bytes(bytes, "G:");
    ASSERT_FALSE(g.empty() || total.empty()) << bytes;
    // If E and F both show 100 and G shows 20, the total has to be 120, not 220.
    EXPECT_EQ(std::stod(total), std::stod(e) + std::stod(g)) << bytes;
}

// An ordinary key, sent without an idle before it, is enough; Esc is not required.
TEST_F(DriveDisplay, AKeyWhileTheDrivesAreMeasuredEndsTheDisplay) {
    scenario(0, "E");
    SuiteRun r = srcdoc("*DRIVES*", {}, "x");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.screens.find(" wait"), std::string::npos) << r.screens;
}

// zav finds the layout in bytes in a screen log by its heading row: the
// screens of that layout show it, and no other screen does.
TEST(DriveScreens, OnlyTheLayoutInBytesShowsItsHeading) {
    namespace fs = std::filesystem;
    int shown = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(ZAV_SOURCE_DIR) / "data" / "screens")) {
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = e.path().filename().string();
        bool bytes = name.rfind("005-", 0) == 0 || name.rfind("006-", 0) == 0;
        // Compared in both directions: a missing heading fails as much as one on another screen.
        EXPECT_EQ(text.find(DRIVES_BYTES_HEADING) != std::string::npos, bytes) << name;
        shown += bytes;
    }
    // Without this count the test would pass if the two screens were absent from the directory.
    EXPECT_EQ(shown, 2);
}

}  // namespace
