// srcdoc's start: the suite marker and the job marker.
#include "tests/docjobs/srcdoc_fixture.h"

namespace {

using SrcdocJobs = SrcdocRun;

TEST_F(SrcdocJobs, TheMarkersAreTestedByPrefixAndCase) {
    const char kRefusal[] =
        "\n\nThis program cannot be run from the command line.\n"
        "Please run ZAV and make your selection from the menu.\n\n";
    SuiteRun r = run_suite("srcdoc", {}, "");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, kRefusal);
    r = run_suite("srcdoc", {"*zav*", "*DRIVES*"}, "x");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, kRefusal);
    // A key typed at once ends the drive display, which ends with 0.
    r = run_suite("srcdoc", {"*ZAV*more", "*DRIVES*extra"}, "x");
    EXPECT_EQ(r.status, 0) << r.err;
    // The file-time form: its first wait shows it.
    r = run_suite("srcdoc", {"*ZAV*", "*SETFTIME*X"}, "<Esc>");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.screens.find("File Date and Time"), std::string::npos);
    // Any other marker is the set-up menu.
    r = run_suite("srcdoc", {"*ZAV*", "*OTHER*"}, "<Esc>");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screens.find("Choose what to set up:"), std::string::npos);
}

}  // namespace
