// DOS directory search and the wildcard matcher.
#include "platform/dos_clock.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_search.h"
#include "tests/platform/test_dos_scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <utime.h>
#include <vector>

namespace {

TEST(DosWildcard, MatchesNameAndExtensionApart) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "MAIN.C", true},
        {"*.*", "README", true},
        {"*.*", ".GIT", true},
        {"*", "README", true},
        {"*", "MAIN.C", false},          // no '.': only names without extension
        {"*.C", "main.c", true},         // case-insensitive
        {"*.C", "MAIN.CPP", false},
        {"*.C*", "MAIN.CPP", true},
        {"M*N.C", "MAIN.C", true},
        {"M*N.C", "MAIN.H", false},
        {"?AIN.C", "MAIN.C", true},
        {"?AIN.C", "AIN.C", false},      // '?' is exactly one character
        {"MAIN.?", "MAIN.C", true},
        {"MAIN.?", "MAIN", false},
        {"MAIN.", "MAIN", true},
        {"MAIN.C", "MAIN.C", true},
        {"MAIN.C", "MAINX.C", false},
        {"*.", "README", true},
        {"*.", "A.B", false},
        {"A*B*C.*", "AXXBYYC.TXT", true},
        {"A*B*C.*", "AXXBYY.TXT", false},
        {"*X", "ABX", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
    }
}

std::vector<std::string> find_all(const char* pattern, int attr, int* first_rc = nullptr) {
    std::vector<std::string> names;
    DosFindData dta;
    int rc = dos_find_first(pattern, attr, &dta);
    if (first_rc) *first_rc = rc == 0 ? 0 : dos_error();
    while (rc == 0) {
        names.push_back(dta.name);
        rc = dos_find_next(&dta);
    }
    return names;
}

class DosSearch : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.file("main.c", "int main(void) { return 0; }\n");
        s.file("Util.C");
        s.file("abc.c");
        s.file("ABC.C", "upper");
        s.file("readme");
        s.file("ro.h", "", 0444);
        s.file("CMakeLists.txt");   // long names, found like the others
        s.file("a.b.c");
        s.file("block_validity.c");
        s.file(".rc");
        s.file(".profile");
        s.file("tab\tname.c");      // no DOS path can carry these: found by their aliases
        s.file("star*.c");
        s.file("trailing.");
        s.dir(".git");
        s.dir("sub");
        s.file("sub/inner.txt", "x");
        ASSERT_EQ(symlink("main.c", s.path("link.c").c_str()), 0);
        ASSERT_EQ(symlink("gone.c", s.path("broken.c").c_str()), 0);
        ASSERT_EQ(mkfifo(s.path("pipe").c_str(), 0666), 0);
        s.map("C:" + s.root + ";L:" + s.path("sub") + "|SHORT;M:" + s.path("sub") + "|ELEVENCHARS");
        drive_select(3);
    }
};

TEST_F(DosSearch, FindsNamesInByteOrderWithTheAttributeFilter) {
    using V = std::vector<std::string>;
    struct Case {
        const char* pattern;
        int attr;
        V names;
    } cases[] = {
        // abc.c goes by its alias: ABC.C, first in byte order, owns the name.
        {"*.*", 0, V{"A.B.C", "ABC.C", "ABC~EKK.C", "BLOCK_VALIDITY.C", "CMAKELISTS.TXT", "LINK.C", "MAIN.C",
                     "README", "RO.H", "STAR~GPG.C", "TAB_~FNG.C", "TRAI~VKG", "UTIL.C"}},
        {"*.*", 0x10, V{"A.B.C", "ABC.C", "ABC~EKK.C", "BLOCK_VALIDITY.C", "CMAKELISTS.TXT", "LINK.C", "MAIN.C",
                        "README", "RO.H", "STAR~GPG.C", "SUB", "TAB_~FNG.C", "TRAI~VKG", "UTIL.C"}},
        {"*.*", 0x12, V{".GIT", ".PROFILE", ".RC", "A.B.C", "ABC.C", "ABC~EKK.C", "BLOCK_VALIDITY.C",
                        "CMAKELISTS.TXT", "LINK.C", "MAIN.C", "README", "RO.H", "STAR~GPG.C", "SUB", "TAB_~FNG.C",
                        "TRAI~VKG", "UTIL.C"}},
        {"*.c", 0, V{"A.B.C", "ABC.C", "ABC~EKK.C", "BLOCK_VALIDITY.C", "LINK.C", "MAIN.C", "STAR~GPG.C",
                     "TAB_~FNG.C", "UTIL.C"}},
        // A wildcard matches the host name in capitals or the alias.
        {"abc.*", 0, V{"ABC.C", "ABC~EKK.C"}},
        {"*~*.c", 0, V{"ABC~EKK.C", "STAR~GPG.C", "TAB_~FNG.C"}},
        {"tab*name.c", 0, V{"TAB_~FNG.C"}},
        // A plain name finds what path resolution takes: the exact host
        // name, else the first alike in byte order, else an alias.
        {"abc.c", 0, V{"ABC~EKK.C"}},
        {"ABC.C", 0, V{"ABC.C"}},
        {"Abc.C", 0, V{"ABC.C"}},
        {"abc~ekk.c", 0, V{"ABC~EKK.C"}},
        {"TRAI~VKG", 0, V{"TRAI~VKG"}},
        {"b*_v*.c", 0, V{"BLOCK_VALIDITY.C"}},
        {"block_validity.c", 0, V{"BLOCK_VALIDITY.C"}},
        {"a.b.*", 0, V{"A.B.C"}},
        {"*.txt", 0, V{"CMAKELISTS.TXT"}},
        {"*", 0x10, V{"README", "SUB", "TRAI~VKG"}},
        {"m*.?", 0, V{"MAIN.C"}},
        {"MAIN.C", 0, V{"MAIN.C"}},
        {"sub\\*.*", 0, V{"INNER.TXT"}},
        {"C:/SUB/*.TXT", 0, V{"INNER.TXT"}},
        {"\\*.H", 0, V{"RO.H"}},
        {"C:*.H", 0, V{"RO.H"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_all(c.pattern, c.attr), c.names) << c.pattern << " attr " << c.attr;
    }
}

TEST_F(DosSearch, ReportsMissingNamesDirectoriesAndDrives) {
    struct Case {
        const char* pattern;
        int code;
    } cases[] = {
        {"NOTHING.*", DOS_NO_MORE_FILES},
        {"PIPE", DOS_NO_MORE_FILES},       // not a file or directory
        {"BROKEN.C", DOS_NO_MORE_FILES},   // a link to nothing
        {"SUB\\", DOS_NO_MORE_FILES},
        {"NODIR\\*.*", DOS_PATH_NOT_FOUND},
        {"MAIN.C\\*.*", DOS_PATH_NOT_FOUND},
        {"Q:*.*", DOS_INVALID_DRIVE},
        {"", DOS_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        int rc = -1;
        EXPECT_TRUE(find_all(c.pattern, 0x16, &rc).empty()) << c.pattern;
        EXPECT_EQ(rc, c.code) << c.pattern;
    }
}

TEST_F(DosSearch, FillsAttributesSizeAndTime) {
    struct utimbuf times = {};
    times.modtime = dos_unpack_time((27 << 9) | (3 << 5) | 14, (13 << 11) | (45 << 5) | 10);
    times.actime = times.modtime;
    ASSERT_EQ(utime(s.path("main.c").c_str(), &times), 0);
    DosFindData dta;
    ASSERT_EQ(dos_find_first("MAIN.C", 0, &dta), 0);
    EXPECT_EQ(dta.attr, DOS_ATTR_ARCHIVE);
    EXPECT_EQ(uint32_t{dta.size}, 29u);
    EXPECT_EQ(uint16_t{dta.date}, (27 << 9) | (3 << 5) | 14);
    EXPECT_EQ(uint16_t{dta.time}, (13 << 11) | (45 << 5) | 10);
    ASSERT_EQ(dos_find_first("RO.H", 0, &dta), 0);
    EXPECT_EQ(dta.attr, DOS_ATTR_ARCHIVE | DOS_ATTR_READONLY);
    ASSERT_EQ(dos_find_first("SUB", 0x10, &dta), 0);
    EXPECT_EQ(dta.attr, DOS_ATTR_DIRECTORY);
    EXPECT_EQ(uint32_t{dta.size}, 0u);
    // Of two names that differ only in case, the one that opens is shown.
    ASSERT_EQ(dos_find_first("ABC.C", 0, &dta), 0);
    EXPECT_EQ(uint32_t{dta.size}, 5u);
    EXPECT_EQ(dos_find_next(&dta), -1);
    EXPECT_EQ(dos_error(), DOS_NO_MORE_FILES);
}

// A name found opens under the path of its host names; an entry gone
// since the search began is passed over; a name changed through DOS after
// it was found is looked at anew when it is opened.
TEST_F(DosSearch, FoundNamesOpenUnderTheirHostPaths) {
    DosFindData dta;
    std::string path;
    ASSERT_EQ(dos_find_first("SUB\\*.TXT", 0, &dta), 0);
    ASSERT_TRUE(dos_find_exact_path(&dta, &path));
    EXPECT_EQ(path, "C:\\sub\\inner.txt");
    int h = dos_open(path.c_str(), DOS_READ);
    EXPECT_GE(h, 5);
    dos_close(h);
    EXPECT_EQ(dos_find_next(&dta), -1);
    EXPECT_FALSE(dos_find_exact_path(&dta, &path));  // the search is over
    ASSERT_EQ(dos_find_first("M:\\*.*", 0x08, &dta), 0);
    EXPECT_FALSE(dos_find_exact_path(&dta, &path));  // a volume label

    ASSERT_EQ(dos_find_first("*.C", 0, &dta), 0);
    ASSERT_EQ(unlink(s.path("block_validity.c").c_str()), 0);
    std::vector<std::string> names{dta.name};
    while (dos_find_next(&dta) == 0) names.push_back(dta.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.B.C", "ABC.C", "ABC~EKK.C", "LINK.C", "MAIN.C", "STAR~GPG.C",
                                               "TAB_~FNG.C", "UTIL.C"}));

    ASSERT_EQ(dos_find_first("MAIN.C", 0, &dta), 0);
    ASSERT_TRUE(dos_find_exact_path(&dta, &path));
    ASSERT_EQ(dos_delete("MAIN.C"), 0);
    ASSERT_EQ(dos_rename("SUB", "main.c"), 0);  // now a directory of that host name
    EXPECT_EQ(dos_open(path.c_str(), DOS_READ), -1);
    EXPECT_EQ(dos_error(), DOS_ACCESS_DENIED);
}

// A search for reading finds what any search finds; each file it returns
// opens as found with its own bytes, also when something else was opened
// in between, through the descriptor the search opened (a file renamed on
// the host since still opens; for a plain search it is gone), and a match
// that is never opened holds no host descriptor for long.
TEST_F(DosSearch, ASearchForReadingOpensWhatItFinds) {
    std::vector<std::string> names;
    std::vector<std::string> texts;
    DosFindData dta;
    for (int rc = dos_find_first_to_read("*.*", 0, &dta); rc == 0; rc = dos_find_next(&dta)) {
        names.push_back(dta.name);
        if (names.size() == 2) {  // another file opened first: it is itself
            int other = dos_open("SUB\\INNER.TXT", DOS_READ);
            char x[4] = {};
            EXPECT_EQ(dos_read(other, x, sizeof x), 1);
            EXPECT_EQ(x[0], 'x');
            dos_close(other);
        }
        int h = dos_open_found(&dta, DOS_READ);
        ASSERT_GE(h, 0) << dta.name;
        char buf[64] = {};
        int32_t n = dos_read(h, buf, sizeof buf - 1);
        const uint32_t size = dta.size;  // a field of the packed record
        EXPECT_EQ(static_cast<uint32_t>(n), size) << dta.name;
        texts.push_back(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0));
        dos_close(h);
    }
    EXPECT_EQ(names, find_all("*.*", 0));
    auto at = std::find(names.begin(), names.end(), "ABC.C");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(texts[static_cast<size_t>(at - names.begin())], "upper");
    at = std::find(names.begin(), names.end(), "LINK.C");  // a link: read through it
    ASSERT_NE(at, names.end());
    EXPECT_EQ(texts[static_cast<size_t>(at - names.begin())], "int main(void) { return 0; }\n");

    for (bool to_read : {true, false}) {
        ASSERT_EQ(to_read ? dos_find_first_to_read("MAI?.C", 0, &dta) : dos_find_first("MAI?.C", 0, &dta), 0);
        ASSERT_EQ(rename(s.path("main.c").c_str(), s.path("moved.c").c_str()), 0);
        int h = dos_open_found(&dta, DOS_READ);
        EXPECT_EQ(h >= 0, to_read) << to_read;
        if (h >= 0) dos_close(h);
        EXPECT_EQ(dos_open_found(&dta, DOS_READ), -1) << "taken once";
        ASSERT_EQ(rename(s.path("moved.c").c_str(), s.path("main.c").c_str()), 0);
    }
    ASSERT_EQ(dos_find_first_to_read("MAIN.C", 0, &dta), 0);
    EXPECT_EQ(dos_open_found(&dta, DOS_READ_WRITE), -1);
    EXPECT_EQ(dos_error(), DOS_INVALID_ACCESS);
    EXPECT_EQ(dos_find_next(&dta), -1);
    EXPECT_EQ(dos_open_found(&dta, DOS_READ), -1);  // the search has ended
    EXPECT_EQ(dos_error(), DOS_FILE_NOT_FOUND);

    auto open_descriptors = [] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.exists() ? 1 : 0;
        return n;
    };
    int before = open_descriptors();
    for (int i = 0; i < 200; ++i) {
        DosFindData left;
        ASSERT_EQ(dos_find_first_to_read("*.C", 0, &left), 0);
    }
    EXPECT_LE(open_descriptors(), before + 1);
}

TEST_F(DosSearch, VolumeLabelIsTheOnlyEntryOfAttribute8) {
    using V = std::vector<std::string>;
    EXPECT_EQ(find_all("L:\\*.*", 0x08), V{"SHORT"});
    EXPECT_EQ(find_all("M:\\*.*", 0x08), V{"ELEVENCH.ARS"});
    EXPECT_EQ(find_all("M:*.*", 0x18), V{"ELEVENCH.ARS"});
    DosFindData dta;
    ASSERT_EQ(dos_find_first("M:\\*.*", 0x08, &dta), 0);
    EXPECT_EQ(dta.attr, DOS_ATTR_VOLUME);
    int rc = 0;
    EXPECT_TRUE(find_all("C:\\*.*", 0x08, &rc).empty());   // no label
    EXPECT_EQ(rc, DOS_NO_MORE_FILES);
}

TEST_F(DosSearch, NestedSearchesSurviveAbandonedOnes) {
    DosFindData outer;
    ASSERT_EQ(dos_find_first("*.*", 0x10, &outer), 0);
    std::vector<std::string> names{outer.name};
    std::vector<DosFindData> abandoned(100);
    size_t next = 0;
    // Between every step of the outer walk, searches that are never
    // finished: far more than the table holds.
    for (;;) {
        for (int i = 0; i < 15 && next < abandoned.size(); ++i, ++next) {
            ASSERT_EQ(dos_find_first("*.C", 0, &abandoned[next]), 0);
        }
        if (dos_find_next(&outer) != 0) break;
        names.push_back(outer.name);
    }
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(dos_error(), DOS_NO_MORE_FILES);
    // The oldest abandoned searches were dropped: they end cleanly.
    EXPECT_EQ(dos_find_next(&abandoned[0]), -1);
    EXPECT_EQ(dos_error(), DOS_NO_MORE_FILES);
    // A recent one goes on where it stopped.
    ASSERT_EQ(dos_find_next(&abandoned[99]), 0);
    EXPECT_STREQ(abandoned[99].name, "ABC.C");
    // A damaged record is no search at all.
    DosFindData junk;
    memset(&junk, 0xFF, sizeof junk);
    EXPECT_EQ(dos_find_next(&junk), -1);
    memset(&junk, 0, sizeof junk);
    EXPECT_EQ(dos_find_next(&junk), -1);
    EXPECT_EQ(dos_error(), DOS_NO_MORE_FILES);
}

}  // namespace
