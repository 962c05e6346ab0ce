// The start place of the drive display: recorded, then made current again
// from another drive and directory.
#include <string>

#include "platform/dos_drives.h"
#include "shell/start_place.h"
#include "shell_fixture.h"

namespace {

using StartPlace = ShellScratch;

std::string current_place() {
    std::string cwd;
    dos_get_cwd(0, &cwd);
    return std::string(1, char('A' + drive_current() - 1)) + ":\\" + cwd;
}

TEST_F(StartPlace, NothingRecordedChangesNothing) {
    start_place_drive = 0;
    write("SUB/X.C", "");
    ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
    start_place_restore();
    EXPECT_EQ(current_place(), "C:\\SUB");
}

TEST_F(StartPlace, TheRecordedDriveAndDirectoryComeBack) {
    write("SRC/LIB/X.C", "");
    ASSERT_EQ(dos_chdir("C:\\SRC\\LIB"), 0);
    start_place_record();
    EXPECT_EQ(start_place_drive, 'C');
    EXPECT_STREQ(start_place_dir, "\\SRC\\LIB");
    // Elsewhere on C, then on drive D.
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    drive_select(4);
    ASSERT_EQ(dos_chdir("D:\\TESTS"), 0);
    start_place_restore();
    EXPECT_EQ(current_place(), "C:\\SRC\\LIB");
    start_place_drive = 0;
}

}  // namespace
