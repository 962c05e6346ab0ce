// The DOS environment: path lists through the drive map, the program path.
#include "platform/dos_env.h"
#include "tests/platform/test_dos_scratch.h"

#include <climits>
#include <gtest/gtest.h>
#include <libgen.h>
#include <string>

namespace {

// D: maps a directory that also lies below the root of C:, so a path under inc fits both drives;
// the expected values show the deeper mapping winning.
class DosEnv : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.dir("inc");
        s.dir("bin");
        s.map("C:" + s.root + ";D:" + s.path("inc"));
    }
    void TearDown() override {
        unsetenv("INCLUDE");
        unsetenv("ZAV_TEST_VALUE");
    }
};

TEST_F(DosEnv, TranslatesHostPathListsThroughTheDriveMap) {
    // Entries with no drive are dropped, but a list with an empty entry, a relative entry or a
    // semicolon between host paths comes back whole and unchanged.
    struct Case {
        std::string value;
        std::string dos;
    } cases[] = {
        {s.path("inc") + ":" + s.path("bin"), "D:\\;C:\\BIN"},
        {s.path("inc"), "D:\\"},
        {s.path("bin") + ":/usr/bin", "C:\\BIN"},     // unmapped entries are left out
        {"/usr/bin", ""},
        {"C:\\BIN;D:\\", "C:\\BIN;D:\\"},             // already DOS form
        {"C:\\BIN", "C:\\BIN"},
        {s.path("inc") + "::" + s.path("bin"), s.path("inc") + "::" + s.path("bin")},
        {"bin:" + s.path("bin"), "bin:" + s.path("bin")},
        {s.path("bin") + ";" + s.path("inc"), s.path("bin") + ";" + s.path("inc")},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_path_list(c.value), c.dos) << c.value;
}

// Both variables hold the same host list, so the differing results can come only from the names.
TEST_F(DosEnv, OnlyPathListVariablesAreTranslated) {
    std::string host = s.path("inc") + ":" + s.path("bin");
    setenv("INCLUDE", host.c_str(), 1);
    setenv("ZAV_TEST_VALUE", host.c_str(), 1);
    EXPECT_EQ(dos_getenv("INCLUDE"), "D:\\;C:\\BIN");
    EXPECT_EQ(dos_getenv("ZAV_TEST_VALUE"), host);
    EXPECT_TRUE(dos_env_isset("ZAV_TEST_VALUE"));
    unsetenv("ZAV_TEST_VALUE");
    EXPECT_EQ(dos_getenv("ZAV_TEST_VALUE"), "");
    EXPECT_FALSE(dos_env_isset("ZAV_TEST_VALUE"));
}

TEST_F(DosEnv, ProgramPathIsTheExecutableInDosForm) {
    char exe[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string name = basename(exe);
    // The extra 1 drops the slash: "/a/b/prog" has 9 characters, and 9 - 4 - 1 leaves "/a/b".
    std::string dir = std::string(exe, strlen(exe) - name.size() - 1);
    s.map("C:" + s.root + ";X:" + dir);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(dos_program_path(), "X:\\" + upper);
    // With X: gone, no drive covers the directory of the executable, and the path becomes empty.
    s.map("C:" + s.root);
    EXPECT_EQ(dos_program_path(), "");
}

}  // namespace
