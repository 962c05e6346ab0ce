// Drive map parsing, DOS path resolution and the per-drive current
// directories.
#include "platform/dos_drives.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_search.h"
#include "tests/platform/test_dos_scratch.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(DosDrivesInit, RejectsMalformedMaps) {
    DosScratch s;
    s.dir("a");
    s.file("plain");
    const std::string a = s.path("a");
    struct Case {
        std::string value;
        const char* message_part;
    } cases[] = {
        {"C", "malformed"},
        {"1:" + a, "malformed"},
        {"C:", "malformed"},
        {"C" + a, "malformed"},
        {"C:|LABEL", "no host directory"},
        {"C:" + s.path("missing"), "not found"},
        {"C:" + s.path("plain"), "not found"},
        {"C:" + a + ";c:" + a, "twice"},
        {"C:" + a + "|TWELVECHARSX", "11"},
    };
    for (const Case& c : cases) {
        setenv("ZAV_DRIVES", c.value.c_str(), 1);
        std::string err;
        EXPECT_FALSE(drives_init(&err)) << c.value;
        EXPECT_NE(err.find(c.message_part), std::string::npos) << c.value << " -> " << err;
        // A failed map leaves no drive behind: services report drive errors.
        std::string host;
        EXPECT_EQ(dos_resolve("C:\\X", false, &host), DOS_INVALID_DRIVE) << c.value;
    }
}

TEST(DosDrivesInit, MapsDrivesWithLabels) {
    DosScratch s;
    s.dir("a");
    s.dir("b");
    s.map("C:" + s.path("a") + ";d:" + s.path("b") + "|Work Disk;");
    EXPECT_TRUE(drive_mapped(3));
    EXPECT_TRUE(drive_mapped(4));
    EXPECT_FALSE(drive_mapped(5));
    EXPECT_EQ(drive_host_root(4), s.path("b"));
    EXPECT_EQ(drive_label(4), "WORK DISK");
    EXPECT_EQ(drive_label(3), "");
    EXPECT_EQ(drive_host_root(7), "");
}

TEST(DosDrivesInit, UnsetMapsTheHostRootAsC) {
    DosScratch s;
    s.dir("Work");
    ASSERT_EQ(chdir(s.path("Work").c_str()), 0);
    unsetenv("ZAV_DRIVES");
    std::string err;
    ASSERT_TRUE(drives_init(&err)) << err;
    EXPECT_EQ(drive_host_root(3), "/");
    EXPECT_EQ(drive_current(), 3);
    std::string cwd, full;
    ASSERT_EQ(dos_get_cwd(0, &cwd), 0);
    ASSERT_EQ(dos_full_path(".", &full), 0);
    EXPECT_EQ("C:\\" + cwd, full);
    EXPECT_EQ(full, dos_from_host(s.path("Work")));
    EXPECT_EQ(full.substr(full.size() - 5), "\\WORK");
}

// C: is the scratch root, D: its subdirectory Src.
class DosPaths : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.dir("Src");
        s.dir("Src/deep");
        s.file("Src/Main.c", "int main;");
        s.file("Notes.txt");
        s.file("notes.TXT");
        s.map("C:" + s.root + ";D:" + s.path("Src"));
        drive_select(3);
    }
};

TEST_F(DosPaths, ResolvesComponentByComponent) {
    struct Case {
        const char* path;
        bool must_exist;
        int rc;
        const char* host;   // below the scratch root
    } cases[] = {
        {"C:\\SRC\\MAIN.C", true, 0, "Src/Main.c"},
        {"c:/src/main.c", true, 0, "Src/Main.c"},
        {"\\Src\\Main.c", true, 0, "Src/Main.c"},
        {"C:\\SRC\\..\\SRC\\.\\MAIN.C", true, 0, "Src/Main.c"},
        {"C:\\..\\..\\SRC\\MAIN.C", true, 0, "Src/Main.c"},
        {"C:\\SRC\\\\MAIN.C", true, 0, "Src/Main.c"},
        {"SRC/DEEP", true, 0, "Src/deep"},
        {"NOTES.TXT", true, 0, "Notes.txt"},     // first in byte order
        {"notes.TXT", true, 0, "notes.TXT"},     // exact name first
        {"D:MAIN.C", true, 0, "Src/Main.c"},
        {"D:\\..\\MAIN.C", true, 0, "Src/Main.c"},  // never above D's root
        {"C:\\SRC\\NEW.C", false, 0, "Src/NEW.C"},
        {"C:\\SRC\\NEW.C", true, DOS_FILE_NOT_FOUND, nullptr},
        {"C:\\NODIR\\X.C", false, DOS_PATH_NOT_FOUND, nullptr},
        {"C:\\SRC\\MAIN.C\\X", false, DOS_PATH_NOT_FOUND, nullptr},
        {"Q:\\X", false, DOS_INVALID_DRIVE, nullptr},
        {"", false, DOS_PATH_NOT_FOUND, nullptr},
    };
    for (const Case& c : cases) {
        std::string host;
        dos_set_error(0);
        EXPECT_EQ(dos_resolve(c.path, c.must_exist, &host), c.rc) << c.path;
        if (c.rc == 0) {
            EXPECT_EQ(host, s.path(c.host)) << c.path;
        } else {
            EXPECT_EQ(dos_error(), c.rc) << c.path;
        }
    }
}

TEST_F(DosPaths, FullPathsAreUpperCaseWithBackslashes) {
    struct Case {
        const char* path;
        const char* full;
    } cases[] = {
        {"src/main.c", "C:\\SRC\\MAIN.C"},
        {"C:", "C:\\"},
        {"\\", "C:\\"},
        {"d:new.txt", "D:\\NEW.TXT"},
        {"src\\deep\\..", "C:\\SRC"},
    };
    for (const Case& c : cases) {
        std::string full;
        EXPECT_EQ(dos_full_path(c.path, &full), 0) << c.path;
        EXPECT_EQ(full, c.full) << c.path;
    }
}

TEST_F(DosPaths, EachDriveKeepsItsCurrentDirectory) {
    ASSERT_EQ(dos_chdir("c:\\src\\deep"), 0);
    ASSERT_EQ(dos_chdir("D:DEEP"), 0);
    EXPECT_EQ(drive_current(), 3);   // chdir on D: does not select it
    std::string cwd;
    ASSERT_EQ(dos_get_cwd(0, &cwd), 0);
    EXPECT_EQ(cwd, "SRC\\DEEP");
    ASSERT_EQ(dos_get_cwd(4, &cwd), 0);
    EXPECT_EQ(cwd, "DEEP");

    std::string full;
    ASSERT_EQ(dos_full_path("D:..\\MAIN.C", &full), 0);
    EXPECT_EQ(full, "D:\\MAIN.C");
    ASSERT_EQ(dos_full_path("..\\MAIN.C", &full), 0);
    EXPECT_EQ(full, "C:\\SRC\\MAIN.C");

    EXPECT_EQ(dos_chdir("\\"), 0);
    ASSERT_EQ(dos_get_cwd(3, &cwd), 0);
    EXPECT_EQ(cwd, "");

    EXPECT_EQ(dos_chdir("C:\\SRC\\MAIN.C"), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos_chdir("C:\\NOWHERE"), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos_chdir("Q:\\"), DOS_INVALID_DRIVE);
    EXPECT_EQ(dos_get_cwd(17, &cwd), DOS_INVALID_DRIVE);

    EXPECT_EQ(drive_select(4), 26);
    EXPECT_EQ(drive_current(), 4);
    EXPECT_EQ(drive_select(17), 26);   // unmapped: stays on D:
    EXPECT_EQ(drive_current(), 4);
}

TEST_F(DosPaths, StartsFromTheHostWorkingDirectory) {
    ASSERT_EQ(chdir(s.path("Src/deep").c_str()), 0);
    s.map("C:" + s.root + ";D:" + s.path("Src"));
    // D: is the longer prefix of the working directory.
    EXPECT_EQ(drive_current(), 4);
    std::string cwd;
    ASSERT_EQ(dos_get_cwd(0, &cwd), 0);
    EXPECT_EQ(cwd, "DEEP");
    ASSERT_EQ(dos_get_cwd(3, &cwd), 0);
    EXPECT_EQ(cwd, "");

    // A working directory outside every drive: the first drive at its root.
    ASSERT_EQ(chdir("/"), 0);
    s.map("E:" + s.path("Src") + ";C:" + s.root);
    EXPECT_EQ(drive_current(), 5);
    ASSERT_EQ(dos_get_cwd(0, &cwd), 0);
    EXPECT_EQ(cwd, "");
}

TEST_F(DosPaths, HostPathsMapBackThroughTheLongestPrefix) {
    EXPECT_EQ(dos_from_host(s.path("Src/Main.c")), "D:\\MAIN.C");
    EXPECT_EQ(dos_from_host(s.path("Notes.txt")), "C:\\NOTES.TXT");
    EXPECT_EQ(dos_from_host(s.path("Src/../Notes.txt")), "C:\\NOTES.TXT");
    EXPECT_EQ(dos_from_host(s.root), "C:\\");
    EXPECT_EQ(dos_from_host("/"), "");
    // A sibling whose name extends the root's is not below it.
    EXPECT_EQ(dos_from_host(s.root + "x/file"), "");
}

TEST_F(DosPaths, MakesAndRemovesDirectories) {
    EXPECT_EQ(dos_mkdir("C:\\NEWDIR"), 0);
    EXPECT_EQ(dos_get_attr("c:\\newdir"), 0x10);
    EXPECT_EQ(dos_mkdir("C:\\NEWDIR"), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_mkdir("C:\\NONE\\SUB"), DOS_PATH_NOT_FOUND);
    s.file("Src/deep/x.c");
    EXPECT_EQ(dos_rmdir("C:\\SRC\\DEEP"), DOS_ACCESS_DENIED);   // not empty
    EXPECT_EQ(dos_rmdir("C:\\SRC"), DOS_CURRENT_DIRECTORY);       // the root of D:
    ASSERT_EQ(dos_chdir("C:\\NEWDIR"), 0);
    EXPECT_EQ(dos_rmdir("C:\\NEWDIR"), DOS_CURRENT_DIRECTORY);
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    EXPECT_EQ(dos_rmdir("C:\\NEWDIR"), 0);
    EXPECT_EQ(dos_rmdir("C:\\NEWDIR"), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos_rmdir("C:\\NOTES.TXT"), DOS_PATH_NOT_FOUND);
}

// The listings kept for case-insensitive lookups: whatever changes the
// names of a directory after a lookup, the next lookup sees the change.
// The directory's modification time is set back before every lookup (each
// time to another moment), so that its listing counts as settled and is
// kept; a change then has to be noticed through the directory's times.
class DosListings : public ::testing::Test {
protected:
    DosScratch s;
    long age_s = 3600;
    void SetUp() override {
        s.dir("Lib");
        s.file("Lib/Alpha.c");
        s.map("C:" + s.root);
        drive_select(3);
    }
    void settle() {
        age_s += 10;
        struct timespec times[2] = {};
        times[0].tv_sec = time(nullptr) - age_s;
        times[1].tv_sec = times[0].tv_sec;
        ASSERT_EQ(utimensat(AT_FDCWD, s.path("Lib").c_str(), times, 0), 0);
    }
    // The host name below the scratch root that `path` resolves to, or ""
    // when it does not exist.
    std::string resolved(const char* path) {
        std::string host;
        if (dos_resolve(path, true, &host) != 0) return "";
        return host.substr(s.root.size() + 1);
    }
    // Runs `change` in a child process, as another program would.
    static void elsewhere(const std::function<void()>& change) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            change();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
    }
};

TEST_F(DosListings, ChangesByAnotherProcessAreSeen) {
    const std::string lib = s.path("Lib") + "/";
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* path;
        const char* host;   // "" when not found
    } steps[] = {
        {"first lookup", [] {}, "C:\\LIB\\ALPHA.C", "Lib/Alpha.c"},
        {"missing name", [] {}, "C:\\LIB\\BETA.C", ""},
        {"created", [&] { close(open((lib + "beta.c").c_str(), O_CREAT | O_WRONLY, 0666)); },
         "C:\\LIB\\BETA.C", "Lib/beta.c"},
        {"renamed in case", [&] { rename((lib + "Alpha.c").c_str(), (lib + "alpha.c").c_str()); },
         "C:\\LIB\\ALPHA.C", "Lib/alpha.c"},
        // Of two names that differ in case only, the smaller in byte order.
        {"smaller twin", [&] { close(open((lib + "ALPHA.c").c_str(), O_CREAT | O_WRONLY, 0666)); },
         "C:\\LIB\\ALPHA.C", "Lib/ALPHA.c"},
        {"exact among twins", [] {}, "C:\\LIB\\alpha.c", "Lib/alpha.c"},
        {"twin deleted", [&] { unlink((lib + "ALPHA.c").c_str()); }, "C:\\LIB\\ALPHA.C", "Lib/alpha.c"},
        {"deleted", [&] { unlink((lib + "beta.c").c_str()); }, "C:\\LIB\\BETA.C", ""},
        {"directory made", [&] { mkdir((lib + "Sub").c_str(), 0777); }, "C:\\LIB\\SUB", "Lib/Sub"},
    };
    for (const Step& step : steps) {
        elsewhere(step.change);
        EXPECT_EQ(resolved(step.path), step.host) << step.what;
        settle();
        // Asked again from the kept listing: the same answer.
        EXPECT_EQ(resolved(step.path), step.host) << step.what << ", again";
    }
}

TEST_F(DosListings, ChangesThroughTheDosServicesAreSeen) {
    settle();
    EXPECT_EQ(resolved("C:\\LIB\\GAMMA.C"), "");
    int h = dos_create("C:\\LIB\\Gamma.c", 0);
    ASSERT_GE(h, 0);
    dos_close(h);
    EXPECT_EQ(resolved("c:\\lib\\GAMMA.C"), "Lib/Gamma.c");
    settle();
    EXPECT_EQ(resolved("C:\\LIB\\GAMMA.C"), "Lib/Gamma.c");
    ASSERT_EQ(dos_rename("C:\\LIB\\GAMMA.C", "C:\\LIB\\delta.c"), 0);
    EXPECT_EQ(resolved("C:\\LIB\\GAMMA.C"), "");
    EXPECT_EQ(resolved("C:\\LIB\\DELTA.C"), "Lib/delta.c");
    settle();
    EXPECT_EQ(resolved("C:\\LIB\\DELTA.C"), "Lib/delta.c");
    ASSERT_EQ(dos_delete("C:\\LIB\\DELTA.C"), 0);
    EXPECT_EQ(resolved("C:\\LIB\\DELTA.C"), "");
    settle();
    EXPECT_EQ(resolved("C:\\LIB\\NEWDIR"), "");
    ASSERT_EQ(dos_mkdir("C:\\LIB\\NewDir"), 0);
    EXPECT_EQ(resolved("C:\\LIB\\NEWDIR"), "Lib/NewDir");
    settle();
    EXPECT_EQ(resolved("C:\\LIB\\NEWDIR"), "Lib/NewDir");
    ASSERT_EQ(dos_rmdir("C:\\LIB\\NEWDIR"), 0);
    EXPECT_EQ(resolved("C:\\LIB\\NEWDIR"), "");
}

// A directory of many names is looked up through its sorted index: the
// same answers as name by name (the exact name first, else the smallest
// alike in byte order), fresh or kept.
TEST_F(DosListings, ManyNamesAnswerAsFew) {
    for (int i = 0; i < 100; ++i) s.file("Lib/f" + std::to_string(i) + ".c");
    s.file("Lib/F7.C");
    s.file("Lib/F9.c");
    struct Case {
        const char* path;
        const char* host;
    } cases[] = {
        {"C:\\LIB\\F7.C", "Lib/F7.C"},  // exact
        {"C:\\LIB\\f7.c", "Lib/f7.c"},  // exact
        {"C:\\LIB\\F9.C", "Lib/F9.c"},  // alike: the smaller
        {"C:\\LIB\\F42.C", "Lib/f42.c"},
        {"C:\\LIB\\F100.C", ""},
    };
    for (int round = 0; round < 2; ++round) {
        settle();
        for (const Case& c : cases) EXPECT_EQ(resolved(c.path), c.host) << c.path << " round " << round;
    }
}

// A directory changed just now: a change made right after a lookup, within
// the same tick of the file system's clock, is still seen.
TEST_F(DosListings, ChangesRightAfterAFreshChangeAreSeen) {
    const std::string lib = s.path("Lib") + "/";
    for (int i = 0; i < 20; ++i) {
        std::string name = "f" + std::to_string(i) + ".c";
        std::string dos = "C:\\LIB\\F" + std::to_string(i) + ".C";
        EXPECT_EQ(resolved(dos.c_str()), "") << name;
        close(open((lib + name).c_str(), O_CREAT | O_WRONLY, 0666));
        EXPECT_EQ(resolved(dos.c_str()), "Lib/" + name);
    }
}

// A path that exists as written resolves at once; one that only exists in
// another case, or through "..", is still resolved component by component.
TEST_F(DosListings, WholePathsAndComponentsAgree) {
    s.dir("Lib/sub");
    s.file("Lib/sub/x.c");
    symlink("sub", s.path("Lib/link").c_str());
    struct Case {
        const char* path;
        const char* host;
    } cases[] = {
        {"C:\\Lib\\sub\\x.c", "Lib/sub/x.c"},
        {"C:\\LIB\\SUB\\X.C", "Lib/sub/x.c"},
        {"C:\\Lib\\link\\x.c", "Lib/link/x.c"},
        {"C:\\Lib\\sub\\..\\Alpha.c", "Lib/Alpha.c"},
        {"C:\\Lib\\Alpha.c\\x.c", ""},
        {"C:\\Lib\\none\\..\\Alpha.c", ""},   // every directory on the way must exist
    };
    for (const Case& c : cases) EXPECT_EQ(resolved(c.path), c.host) << c.path;
    ASSERT_EQ(chdir(s.path("Lib/sub").c_str()), 0);
    s.map("C:" + s.root);
    EXPECT_EQ(resolved("x.c"), "Lib/sub/x.c");
    EXPECT_EQ(resolved("X.C"), "Lib/sub/x.c");
}

// A search for one plain name takes its entries from the kept listings:
// it matches as the directory now is, with the same rules as a wildcard
// search.
TEST_F(DosListings, PlainNameSearchesSeeTheDirectoryAsItIs) {
    auto find = [](const char* pattern, int attr = 0) {
        DosFindData dta{};
        return dos_find_first(pattern, attr, &dta) == 0 ? std::string(dta.name) : std::string();
    };
    settle();
    EXPECT_EQ(find("C:\\LIB\\ALPHA.C"), "ALPHA.C");
    EXPECT_EQ(find("C:\\LIB\\BETA.C"), "");
    elsewhere([&] { close(open(s.path("Lib/beta.c").c_str(), O_CREAT | O_WRONLY, 0666)); });
    EXPECT_EQ(find("C:\\LIB\\BETA.C"), "BETA.C");
    // An empty extension matches the name without one; a name with a dot
    // more is found as any long name is.
    s.file("Lib/readme");
    s.file("Lib/a.b.c");
    s.dir("Lib/Sub");
    settle();
    struct Case {
        const char* pattern;
        int attr;
        const char* name;
    } cases[] = {
        {"C:\\LIB\\README.", 0, "README"},
        {"C:\\LIB\\README", 0, "README"},
        {"C:\\LIB\\README..", 0, ""},
        {"C:\\LIB\\A.B.C", 0, "A.B.C"},
        {"C:\\LIB\\SUB", 0, ""},        // a directory only with its attribute
        {"C:\\LIB\\SUB", 0x10, "SUB"},
        {"C:\\LIB\\.", 0x10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(find(c.pattern, c.attr), c.name) << c.pattern;
    // Of two names alike but for case, a broken link gives way to the
    // file, which goes by its alias (the link, first in byte order, owns
    // the name).
    ASSERT_EQ(symlink("gone.c", s.path("Lib/ALPHA.C").c_str()), 0);
    settle();
    DosFindData dta{};
    ASSERT_EQ(dos_find_first("C:\\LIB\\ALPHA.C", 0, &dta), 0);
    EXPECT_EQ(std::string(dta.name), "ALPH~EBT.C");
    EXPECT_EQ(dos_find_next(&dta), -1);
}

}  // namespace
