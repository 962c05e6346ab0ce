// The globs of -g and of host patterns: what each part of the syntax
// matches and what it leaves.
#include <gtest/gtest.h>

#include "programs/zav/path_glob.h"

namespace {

TEST(PathGlob, EachPartMatchesWhatTheShellsAndRipgrepsDo) {
    struct Case {
        const char* glob;
        const char* text;
        bool match;
    } cases[] = {
        {"*.c", "inode.c", true},
        {"*.c", "inode.h", false},
        {"*.c", "fs/inode.c", false},         // '*' stays within a part
        {"*.[ch]", "x.h", true},
        {"*.[!ch]", "x.h", false},
        {"*.[!ch]", "x.s", true},
        {"[a-c]*", "block.c", true},
        {"[a-c]*", "dir.c", false},
        {"?.c", "a.c", true},
        {"?.c", "ab.c", false},
        {"a?b", "a/b", false},                // '?' is no separator
        {"fs/**/inode.c", "fs/inode.c", true},   // "**/" stands for no directory too
        {"fs/**/inode.c", "fs/ext4/sub/inode.c", true},
        {"fs/**", "fs/ext4/inode.c", true},
        {"**/test_*.c", "a/b/test_x.c", true},
        {"\\*.c", "*.c", true},               // an escaped '*' is itself
        {"\\*.c", "x.c", false},
        {"[.c", "[.c", true},                 // a set that is not closed is the character
        {"Makefile", "makefile", false},       // case counts
    };
    for (const Case& c : cases) EXPECT_EQ(zav_glob_match(c.glob, c.text), c.match) << c.glob << " " << c.text;
}

}  // namespace
