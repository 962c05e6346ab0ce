// Backup names: the extension rule, and the names of one run's backups,
// which never overwrite each other.
#include "shell/backup_names.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/platform/test_dos_scratch.h"

namespace {

TEST(BackupNames, ExtensionReplacedAfterTheLastSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"SRC\\MAIN.C", "SRC\\MAIN.BAK"}, {"MAKEFILE", "MAKEFILE.BAK"}, {"V1.2\\README", "V1.2\\README.BAK"},
        {"v1.2/readme", "v1.2/readme.BAK"}, {"a.b.c", "a.b.BAK"}, {"C:X.H", "C:X.BAK"}, {".\\X", ".\\X.BAK"},
    };
    for (const Case& c : cases) EXPECT_EQ(backup_name(c.path, "BAK"), c.expected) << c.path;
    EXPECT_EQ(backup_name("x.c", "OLD"), "x.OLD");
}

// Two sources of a run whose backups would be one file keep theirs under
// their whole names; backups are compared as files, whatever the names.
TEST(BackupNames, BackupsOfOneRunNeverOverwriteEachOther) {
    DosScratch s;
    s.dir("sub");
    s.map("C:" + s.root);
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    using Names = std::vector<std::string>;
    struct Case {
        Names sources;
        Names expected;
    } cases[] = {
        {{"a.c", "b.c"}, {"a.BAK", "b.BAK"}},
        {{"a.c", "A.H", "b.c"}, {"a.c.BAK", "A.H.BAK", "b.BAK"}},
        {{"sub\\x.c", ".\\SUB\\X.H", "x.c"}, {"sub\\x.c.BAK", ".\\SUB\\X.H.BAK", "x.BAK"}},
        {{"sub/x.c", "C:\\SUB\\X.H"}, {"sub/x.c.BAK", "C:\\SUB\\X.H.BAK"}},
        // A whole name that is still another's backup: no backup of its own.
        {{"q.c", "q.h", "q.c.c"}, {"", "q.h.BAK", ""}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(run_backup_names(c.sources, "BAK"), c.expected) << testing::PrintToString(c.sources);
    EXPECT_EQ(source_identity("sub\\..\\a.c"), "C:\\A.C");
    EXPECT_EQ(source_identity("./sub/A.c"), "C:\\SUB\\A.C");
    EXPECT_EQ(source_identity("Z:\\none\\x.c"), "Z:\\NONE\\X.C");
}

// Where a backup goes: its planned name when free, else past every earlier
// backup of other bytes; one of the source's bytes already there stands;
// a link or a directory in the way is refused, never written through.
TEST(BackupNames, TheBackupNeverGoesOverAnEarlierOriginalNorThroughALink) {
    DosScratch s;
    s.map("C:" + s.root);
    ASSERT_EQ(dos_chdir("C:\\"), 0);
    s.file("a.c", "now\n");
    s.file("victim", "not yours\n");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name, content ("->X": a link to X; "/": a dir)
        int choice;
        const char* name;
    } cases[] = {
        {"nothing there", {}, BACKUP_COPY, "A.BAK"},
        {"the same bytes there", {{"A.BAK", "now\n"}}, BACKUP_STANDS, "A.BAK"},
        {"an earlier original", {{"A.BAK", "before\n"}}, BACKUP_COPY, "A.1.BAK"},
        {"two earlier, the later the same", {{"A.BAK", "first\n"}, {"A.1.BAK", "now\n"}}, BACKUP_STANDS, "A.1.BAK"},
        {"a link", {{"A.BAK", "->victim"}}, BACKUP_REFUSED, "A.BAK"},
        {"a link that leads nowhere", {{"A.BAK", "->gone"}}, BACKUP_REFUSED, "A.BAK"},
        {"a link past an earlier original", {{"A.BAK", "before\n"}, {"A.1.BAK", "->victim"}}, BACKUP_REFUSED,
         "A.1.BAK"},
        {"a directory", {{"A.BAK", "/"}}, BACKUP_REFUSED, "A.BAK"},
    };
    for (const Case& c : cases) {
        for (const auto& [name, text] : c.files) {
            if (text == "/") s.dir(name);
            else if (text.rfind("->", 0) == 0) ASSERT_EQ(symlink(text.c_str() + 2, s.path(name).c_str()), 0);
            else s.file(name, text);
        }
        std::string name;
        EXPECT_EQ(backup_choose("a.c", "A.BAK", &name), c.choice) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        for (const auto& f : c.files) fs::remove(s.path(f.first));
        EXPECT_EQ(slurp(s.path("victim")), "not yours\n") << c.what;
    }
    // A source that bears the backup's name is no backup of itself.
    s.file("A.BAK", "now\n");
    std::string name;
    EXPECT_EQ(backup_choose("A.BAK", "A.BAK", &name), BACKUP_COPY);
    EXPECT_EQ(name, "A.1.BAK");
    EXPECT_EQ(numbered_backup_name("SUB.D\\X.C.BAK", 2), "SUB.D\\X.C.2.BAK");
    EXPECT_EQ(numbered_backup_name("SUB.D\\X", 3), "SUB.D\\X.3");
}

}  // namespace
