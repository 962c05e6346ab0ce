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

}  // namespace
