// The file-time job: the DOS date word, and srcdoc's form run over a
// scratch project.
#include <sys/stat.h>

#include <ctime>

#include "docjobs/file_times.h"
#include "screen/date.h"
#include "tests/docjobs/srcdoc_fixture.h"

namespace {

// Checks the packing of a day into a DOS date word, then runs srcdoc's file-time form on real
// files. The first test calls the two date functions directly. The form tests fill a scratch
// folder, send a key script to the program and compare the files' modification times on the host
// with the expected text. Files that must stay alone are checked too, against the new time or
// against their time before the run.
TEST(DosDateWord, PacksYearsFrom1980To2107) {
    struct Case {
        int year, month, day;
        uint16_t word;
    };
    // The word holds the year since 1980 from bit 9 up, the month from bit 5 and the day below it:
    // 2007-03-04 gives 13824 + 96 + 4 = 13924. Seven bits for the year end at 2107, and a day
    // outside the range gives 0.
    const Case cases[] = {
        {1980, 1, 1, (0 << 9) | (1 << 5) | 1},
        {2007, 3, 4, (27 << 9) | (3 << 5) | 4},
        {2107, 12, 31, (127 << 9) | (12 << 5) | 31},
        {1979, 12, 31, 0},   // before the first DOS date
        {2108, 1, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_date_word(day_number(c.year, c.month, c.day)), c.word) << c.year;
    EXPECT_EQ(dos_date_word(0), 0);
}

class FileTimes : public SrcdocRun {
protected:
    // The host modification time of a file as "YYYY-MM-DD HH:MM:SS".
    std::string mtime(const std::string& rel) {
        struct stat st {};
        if (stat((root_ / rel).c_str(), &st) != 0) return "missing";
        char text[32];
        struct tm local {};
        // The text is in local time, so it can be compared with the date and time as the form
        // shows or takes them.
        localtime_r(&st.st_mtime, &local);
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return text;
    }
    void make_project() {
        for (const char* f : {"one.c", "two.c", "one.h", "notes.txt", "sub/deep.h", "sub/deep.c", "last.txt"})
            write(f, "x\n");
        write("ro.c", "x\n");
        // ro.c fits the wildcard *.C by name. Without any write bit it shows that a read-only file
        // is passed over.
        fs::permissions(root_ / "ro.c", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // Blanks around a line, a comment, an empty line, no newline at the end.
        write("specs.lst", "  sub\\*.h  \n; sub\\*.c\n\nlast.txt");
    }
};

const char kNewTime[] = "2007-03-04 10:20:30";   // the fixture's clock: the form's start values

TEST_F(FileTimes, ListsWildcardsAndListFilesGetTheFormsDateAndTime) {
    make_project();
    // Two blanks in a row give an empty name, which matches nothing.
    SuiteRun r = srcdoc("*SETFTIME*", {}, "*.C  *.H @specs.lst<Enter><Enter><Enter><idle 100000><Enter>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    for (const char* f : {"one.c", "two.c", "one.h", "sub/deep.h", "last.txt"}) EXPECT_EQ(mtime(f), kNewTime) << f;
    for (const char* f : {"notes.txt", "sub/deep.c", "ro.c"}) EXPECT_NE(mtime(f), kNewTime) << f;
    // The five are one.c and two.c from *.C, one.h from *.H, and sub/deep.h and last.txt from the
    // list file. The blank after the 5 keeps a longer number from matching.
    EXPECT_NE(r.screens.find("Files given the new date and time: 5 "), std::string::npos) << r.screens;
}

TEST_F(FileTimes, TheDateAndTimeAsTyped) {
    write("one.c", "x\n");
    SuiteRun r = srcdoc("*SETFTIME*", {}, "one.c<Enter>01-Jan-1995<Enter>23:59:58<Enter><idle 100000><Enter>");
    ASSERT_EQ(r.status, 0) << r.err << r.screens;
    EXPECT_EQ(mtime("one.c"), "1995-01-01 23:59:58");
}

TEST_F(FileTimes, EscOnTheFormChangesNothingAndEndsWith255) {
    write("one.c", "x\n");
    const std::string before = mtime("one.c");
    SuiteRun r = srcdoc("*SETFTIME*", {}, "*.c<Esc>");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(mtime("one.c"), before);
}

TEST_F(FileTimes, AMissingListFileEndsTheJobAfterTheFilesBeforeIt) {
    write("one.c", "x\n");
    // The names are worked through from left to right, so one.c already has its new time when the
    // missing list ends the job with 1.
    SuiteRun r = srcdoc("*SETFTIME*", {}, "one.c @none.lst<Enter><Enter><Enter><Enter>");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screens.find("Can't open @file [none.lst]"), std::string::npos) << r.screens;
    EXPECT_EQ(mtime("one.c"), kNewTime);
}

TEST_F(FileTimes, ADateBeforeTheFirstDosDateIsRefused) {
    write("one.c", "x\n");
    const std::string before = mtime("one.c");
    // The refused date keeps the form open, so the script needs the final Esc to leave it, and
    // that gives the status 255.
    SuiteRun r = srcdoc("*SETFTIME*", {}, "one.c<Enter>01-Jan-1975<Enter><Enter><Esc>");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.screens.find("A file date lies between 1980 and 2107."), std::string::npos) << r.screens;
    EXPECT_EQ(mtime("one.c"), before);
}

}  // namespace
