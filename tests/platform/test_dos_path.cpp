/*
 * Checks how DOS paths are split, completed and searched, and how environment values and the
 * program's directory are copied into fixed buffers. Most tests run a table of inputs through one
 * loop and compare both the return code and the text left in the buffer. The splitting tests work
 * on text alone, while the drive tests first build a scratch tree and map it as C: through
 * ZAV_DRIVES and drives_init(). Relative names there depend on the current directory, so it is set
 * before the table is run.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_env.h"
#include "platform/dos_find.h"
#include "tests/support/scratch_dir.h"


namespace {

// The parts come back in upper case with backslashes, the name cut to 8 characters and the
// extension to 3. The last dot starts the extension, so "a.b.c" gives "A.B" and "C", but ".."
// stays a name. The separator before the name is dropped unless it is the root.
TEST(PathSplit, DriveDirectoryNameAndExtension) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {
        {"c:\\src\\file.c", "C:\\SRC", "FILE", "C"},
        {"c:/src/sub/file.txt", "C:\\SRC\\SUB", "FILE", "TXT"},
        {"C:\\FILE.C", "C:\\", "FILE", "C"},
        {"\\file.c", "\\", "FILE", "C"},
        {"file.c", "", "FILE", "C"},
        {"d:file.c", "D:", "FILE", "C"},
        {"longfilename.extension", "", "LONGFILE", "EXT"},
        {"dir.d\\name", "DIR.D", "NAME", ""},
        {"name.", "", "NAME", ""},
        {"a.b.c", "", "A.B", "C"},
        {"..\\x.c", "..", "X", "C"},
        {"src\\..", "SRC", "..", ""},
        {"c:\\src\\", "C:\\SRC", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        char dir[PATH_DIR_MAX + 1], name[PATH_NAME_MAX + 1], ext[PATH_EXT_MAX + 1];
        path_split(c.path, dir, name, ext);
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(PathSplit, LongDirectoryIsCutAndOutputsMayBeNull) {
    std::string path = "C:\\" + std::string(70, 'd') + "\\x.c";
    char dir[PATH_DIR_MAX + 1];
    path_split(path.c_str(), dir, nullptr, nullptr);
    // The drive and root take 3 characters and 63 of the 70 letters follow, so the directory is
    // cut at 66.
    EXPECT_EQ(std::string(dir), "C:\\" + std::string(63, 'D'));
    char ext[PATH_EXT_MAX + 1];
    path_split("x.abcd", nullptr, nullptr, ext);
    EXPECT_STREQ(ext, "ABC");
}

// A drive C over a scratch directory holding src/sub, two C files, a
// header and a directory whose name matches the file pattern.
class PathDriveTest : public ::testing::Test {
protected:
    // Must stay declared before root_, which is initialised from it.
    ScratchDir scratch_{"zav_path"};
    fs::path root_ = scratch_.path();

    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        fs::create_directories(root_ / "src" / "sub");
        fs::create_directories(root_ / "dir.c");
        for (const char* f : {"b.c", "a.c", "c.h"}) std::ofstream(root_ / f) << "x\n";
        setenv("ZAV_DRIVES", ("C:" + root_.string()).c_str(), 1);
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
        ASSERT_EQ(drive_current(), 3);
    }

    void TearDown() override {
        unsetenv("ZAV_DRIVES");
        std::string err;
        // Reads the drive map again without the variable, so later tests do not inherit a drive
        // over the removed directory.
        drives_init(&err);
    }

    std::string cwd_of_c() {
        std::string cwd;
        dos_get_cwd(3, &cwd);
        return cwd;
    }
};

TEST_F(PathDriveTest, AbsoluteGivesTheFullFormAndLeavesTheDriveWhereItWas) {
    ASSERT_EQ(dos_chdir("C:\\SRC"), 0);
    struct Case {
        const char* in;
        int rc;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\src", 1, "C:\\SRC"},   {"c:/src/sub", 1, "C:\\SRC\\SUB"}, {"C:sub", 1, "C:\\SRC\\SUB"},
        {"sub", 1, "C:\\SRC\\SUB"},  {"C:", 1, "C:\\SRC"},           {"", 1, "C:\\SRC"},
        {"C:\\", 1, "C:\\"},         {"..", 1, "C:\\"},
        {"C:\\nope", 0, "C:\\nope"}, {"Q:\\", 0, "Q:\\"},
    };
    // The buffer is both input and output. On failure it keeps the text as given, which is why
    // "C:\\nope" stays in lower case.
    for (const Case& c : cases) {
        char buf[PATH_TEXT_SIZE];
        std::strcpy(buf, c.in);
        EXPECT_EQ(path_absolute(buf, sizeof buf), c.rc) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
        EXPECT_EQ(cwd_of_c(), "SRC") << c.in;
    }
    // The full form "C:\\SRC\\SUB" needs 11 bytes with its terminator and the buffer has 6, so the
    // call fails and the input survives.
    char tiny[6] = "C:sub";
    EXPECT_EQ(path_absolute(tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "C:sub");
}

TEST_F(PathDriveTest, DirectoryOfAFileNeverEndsInASeparator) {
    ASSERT_EQ(dos_chdir("C:\\SRC"), 0);
    struct Case {
        const char* path;
        int rc;
        const char* dir;
    };
    const Case cases[] = {
        {"C:\\SRC\\FILE.C", 1, "C:\\SRC"}, {"c:/src/sub/f.c", 1, "C:\\SRC\\SUB"},
        {"C:\\FILE.C", 1, "C:"},           {"\\FILE.C", 1, "C:"},
        {"FILE.C", 1, "C:\\SRC"},           {"C:FILE.C", 1, "C:\\SRC"},
        {"sub\\*.c", 1, "C:\\SRC\\SUB"},    {"C:\\NOPE\\X.C", 0, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so that the failing row proves the output is emptied and not merely
        // left alone.
        char out[PATH_TEXT_SIZE] = "junk";
        EXPECT_EQ(path_directory(c.path, out, sizeof out), c.rc) << c.path;
        EXPECT_STREQ(out, c.dir) << c.path;
    }
}

TEST_F(PathDriveTest, FindWalksTheMatchesInOrder) {
    // Carries the state of the search from find_first to each find_next, so the same record must
    // be passed on.
    DosFindData dta{};
    ASSERT_EQ(find_first("C:\\*.c", 0, &dta), 1);
    EXPECT_STREQ(dta.name, "A.C");
    ASSERT_EQ(find_next(&dta), 1);
    EXPECT_STREQ(dta.name, "B.C");
    EXPECT_EQ(find_next(&dta), 0);   // the directory DIR.C needs attribute 10h

    // A pattern without matches gives 0, while a missing directory gives -1 and sets an error
    // code.
    EXPECT_EQ(find_first("C:\\*.x", 0, &dta), 0);
    EXPECT_EQ(find_first("C:\\nodir\\*.c", 0, &dta), -1);
    EXPECT_EQ(find_error(), 3);
}

TEST(EnvValue, CopiesWhatFitsWholeOrGivesEmpty) {
    setenv("ZAV_TEST_ENV_VALUE", "hello", 1);
    struct Case {
        size_t size;
        int rc;
        // "hello" needs 6 bytes with its terminator: size 6 still fits, and size 5 gives an empty
        // string instead of a shortened value.
        const char* out;
    } cases[] = {{16, 1, "hello"}, {6, 1, "hello"}, {5, 0, ""}, {1, 0, ""}};
    for (const Case& c : cases) {
        char buf[16] = "junk";
        EXPECT_EQ(env_value("ZAV_TEST_ENV_VALUE", buf, c.size), c.rc) << c.size;
        EXPECT_STREQ(buf, c.out) << c.size;
    }
    unsetenv("ZAV_TEST_ENV_VALUE");
    char buf[16] = "junk";
    // An unset variable counts as success with an empty value, unlike one that does not fit.
    EXPECT_EQ(env_value("ZAV_TEST_ENV_VALUE", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
}

TEST(ProgramDirectory, IsTheProgramPathUpToItsLastSeparator) {
    std::string path = dos_program_path();
    char dir[PATH_TEXT_SIZE];
    ASSERT_EQ(program_directory(dir, sizeof dir), 1);
    // The program may lie under no mapped drive; its path is then empty and so is the directory.
    if (path.empty()) {
        EXPECT_STREQ(dir, "");
    } else {
        // Searching backwards from position 0 can match only at the start, so this tests that dir
        // is a prefix.
        EXPECT_EQ(path.rfind(dir, 0), 0u) << path;
        EXPECT_EQ(std::string(dir).back(), '\\');
        EXPECT_EQ(path.find('\\', std::strlen(dir)), std::string::npos) << path;
    }
    char tiny[2];
    // Two bytes hold one character and the terminator, too little for even a bare drive root.
    if (path.size() > 2) {
        EXPECT_EQ(program_directory(tiny, sizeof tiny), 0);
    }
}

}  // namespace
