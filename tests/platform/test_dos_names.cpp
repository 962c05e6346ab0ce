// DOS names of host entries: the rules for one name, the names of one
// directory, numbered spellings, and paths resolved and formed with them.
//
// Aliases are written into stored records (the module names of an
// analysis): the values pinned here must stay what they are from one
// version of the suite to the next.
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/dos_search.h"
#include "tests/platform/test_dos_scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DosNames, RulesForOneName) {
    struct Carry {
        const char* host;
        bool carried;
    } carries[] = {
        {"main.c", true}, {"block_validity.c", true}, {".git", true}, {"a b.c", true},
        {"a:b.c", false}, {"a\\b.c", false}, {"q?.c", false}, {"s*.c", false}, {"t\tab.c", false},
        {"c\rr.c", false}, {"l\nf.c", false}, {"a\"b", false}, {"a<b", false}, {"a|b", false}, {"dot.", false},
        {"nul", false}, {"NUL", false}, {"Con", false}, {"aux", false}, {"prn", false}, {"com1", false},
        {"lpt9", false}, {"nul.c", true}, {"com0", true}, {"console", true}, {"", false}, {"..", false},
    };
    for (const Carry& c : carries) EXPECT_EQ(dos_carries_name(c.host), c.carried) << c.host;
    EXPECT_TRUE(dos_carries_name(std::string(255, 'x')));
    EXPECT_FALSE(dos_carries_name(std::string(256, 'x')));

    struct Short {
        const char* dos;
        bool fits;
    } shorts[] = {
        {"INODE.C", true}, {"README", true}, {"ABCDEFGH.HPP", true}, {"A~1.C", true}, {"$#!.{}", true},
        {"ABCDEFGHI.C", false}, {"A.CPPX", false}, {"A.B.C", false}, {".GIT", false}, {"A.", false},
        {"inode.c", false}, {"A B.C", false}, {"A+B.C", false},
    };
    for (const Short& c : shorts) EXPECT_EQ(dos_short_form(c.dos), c.fits) << c.dos;

    struct Alias {
        const char* host;
        unsigned variant;
        const char* alias;
    } aliases[] = {
        {"xt_dscp.h", 0, "XT_D~LPC.H"},       {"block_validity.c", 0, "BLOC~CQY.C"},
        {"twenty_chars_name1.c", 0, "TWEN~SMM.C"}, {"a:b.c", 0, "A_B~TVJ.C"},
        {"nul", 0, "NUL~JKU"},                 {"con", 0, "CON~TRL"},
        {"q?.c", 0, "Q_~QVP.C"},                {".git", 0, "~PHE.GIT"},
        {"ab c.d.txt", 0, "ABCD~TFN.TXT"},      // blanks and the base's dots left out
        {"foo~bar.c", 0, "FOO_~PSD.C"},         // one '~' only
        {"collide_782.c", 0, "COLL~GAP.C"},     {"collide_782.c", 1, "COLL~KMG.C"},
    };
    for (const Alias& a : aliases) EXPECT_EQ(dos_alias_of(a.host, a.variant), a.alias) << a.host;
    // From the ninth variant on: one character of the base, six letters.
    std::string wide = dos_alias_of("collide_782.c", 8);
    ASSERT_EQ(wide.size(), 10u) << wide;
    EXPECT_EQ(wide.substr(0, 2), "C~");
    EXPECT_EQ(wide.substr(8), ".C");
    EXPECT_EQ(wide.substr(2, 6).find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ"), std::string::npos) << wide;
}

// The DOS names of a directory depend on its set of names, not on their
// order; an alias stays put when names come and go, except for the later
// of two names whose aliases collide, or one a host name spells.
TEST(DosNames, NamesOfOneDirectory) {
    auto names_of = [](std::vector<std::string> hosts) {
        DosDirNames n;
        dos_names_of(hosts, &n);
        std::vector<std::string> out;
        for (size_t i = 0; i < hosts.size(); ++i) out.push_back(hosts[i] + "=" + n.dos[i] + "/" + n.short_name[i]);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names_of({"xt_dscp.h", "xt_DSCP.h", "inode.c", "block_validity.c", "nul", "a:b.c", "Main.C"}),
              (V{"xt_dscp.h=XT_D~LPC.H/XT_D~LPC.H", "xt_DSCP.h=XT_DSCP.H/XT_DSCP.H", "inode.c=INODE.C/INODE.C",
                 "block_validity.c=BLOCK_VALIDITY.C/BLOC~CQY.C", "nul=NUL~JKU/NUL~JKU", "a:b.c=A_B~TVJ.C/A_B~TVJ.C",
                 "Main.C=MAIN.C/MAIN.C"}));
    // Three alike: the first in byte order owns the name.
    EXPECT_EQ(names_of({"abc.c", "ABC.C", "Abc.c"}),
              (V{"abc.c=ABC~EKK.C/ABC~EKK.C", "ABC.C=ABC.C/ABC.C", "Abc.c=ABC~NLS.C/ABC~NLS.C"}));
    EXPECT_EQ(names_of({"collide_782.c"}), (V{"collide_782.c=COLLIDE_782.C/COLL~GAP.C"}));
    EXPECT_EQ(names_of({"collide_782.c", "collide_175.c"}),
              (V{"collide_782.c=COLLIDE_782.C/COLL~KMG.C", "collide_175.c=COLLIDE_175.C/COLL~GAP.C"}));
    EXPECT_EQ(names_of({"collide_175.c", "zzz.c"}), (V{"collide_175.c=COLLIDE_175.C/COLL~GAP.C", "zzz.c=ZZZ.C/ZZZ.C"}));
    // A host name spelling an alias keeps it; the aliased name moves on.
    EXPECT_EQ(names_of({"xt_DSCP.h", "xt_dscp.h", "xt_d~lpc.h"}),
              (V{"xt_DSCP.h=XT_DSCP.H/XT_DSCP.H", "xt_dscp.h=" + dos_alias_of("xt_dscp.h", 1) + "/" +
                                                        dos_alias_of("xt_dscp.h", 1),
                 "xt_d~lpc.h=XT_D~LPC.H/XT_D~LPC.H"}));
}

TEST(DosNames, NumberedSpellings) {
    struct Make {
        const char* short_name;
        unsigned n;
        const char* spelled;
    } makes[] = {
        {"INODE.C", 2, "INODE~2.C"},   {"INODE.C", 54, "INODE~54.C"},    {"INTERNAL.H", 9, "INTERNAL~9.H"},
        {"INTERNAL.H", 14, "INTERNA~14.H"}, {"BLOC~CQY.C", 2, "BLOC~CQY~2.C"}, {"README", 3, "README~3"},
        {"ABCDEFGH.HPP", 123, "ABCD~123.HPP"}, {"INODE.C", 1, ""},        {"INODE.C", 0, ""},
    };
    for (const Make& m : makes) EXPECT_EQ(dos_numbered_spelling(m.short_name, m.n), m.spelled) << m.short_name;

    struct Read {
        const char* name;
        bool spelling;
        const char* stem;
        const char* ext;
        bool maybe_cut;
    } reads[] = {
        {"inode~2.c", true, "INODE", "C", false}, {"INTERNA~14.H", true, "INTERNA", "H", true},
        {"BLOC~CQY~2.C", true, "BLOC~CQY", "C", true}, {"README~3", true, "README", "", false},
        {"INODE~1.C", false, "", "", false}, {"INODE~02.C", false, "", "", false},
        {"XT_D~LPC.H", false, "", "", false}, {"~2.C", false, "", "", false}, {"INODE.C", false, "", "", false},
        {"LONGER_NAME~2.C", false, "", "", false},
    };
    for (const Read& r : reads) {
        std::string stem, ext;
        bool cut = false;
        ASSERT_EQ(dos_spelling_parts(r.name, &stem, &ext, &cut), r.spelling) << r.name;
        if (!r.spelling) continue;
        EXPECT_EQ(stem, r.stem) << r.name;
        EXPECT_EQ(ext, r.ext) << r.name;
        EXPECT_EQ(cut, r.maybe_cut) << r.name;
    }
    EXPECT_TRUE(dos_spelling_fits("INTERNAL.H", "INTERNA", "H", true));
    EXPECT_FALSE(dos_spelling_fits("INTERNAL.H", "INTERNA", "H", false));
    EXPECT_FALSE(dos_spelling_fits("INTERNAL.C", "INTERNAL", "H", false));
    EXPECT_TRUE(dos_spelling_fits("README", "README", "", false));
}

class DosAliases : public ::testing::Test {
protected:
    DosScratch s;
    void SetUp() override {
        s.file("xt_DSCP.h", "upper");
        s.file("xt_dscp.h", "lower");
        s.file("a:b.c", "colon");
        s.file("nul", "a file named nul");
        s.file("nul.c", "nul.c");
        s.file("inode.c", "inode");
        s.file("block_validity.c", "long");
        s.file("internal.h", "internal");
        s.dir("Dir");
        s.dir("dir");
        s.file("dir/x.c", "lower dir");
        s.map("C:" + s.root);
    }
    std::string read(const char* path) {
        int h = dos_open(path, DOS_READ);
        if (h < 0) return "<" + std::to_string(dos_error()) + ">";
        char buf[64] = {};
        int32_t n = dos_read(h, buf, sizeof buf);
        dos_close(h);
        return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
    }
};

// Every file opens by its DOS name; the names of a host path as it is, in
// any case and through any name, lead where they did.
TEST_F(DosAliases, EveryFileOpensByItsDosName) {
    struct Case {
        const char* path;
        const char* text;
    } cases[] = {
        {"XT_DSCP.H", "upper"},      {"xt_DSCP.h", "upper"},     {"xt_dscp.h", "lower"},
        {"XT_D~LPC.H", "lower"},     {"xt_d~lpc.h", "lower"},    {"A_B~TVJ.C", "colon"},
        {"NUL~JKU", "a file named nul"}, {"NUL.C", "nul.c"},     {"BLOC~CQY.C", "long"},
        {"BLOCK_VALIDITY.C", "long"}, {"INODE~2.C", "inode"},    {"INODE~3.C", "inode"},
        {"INTERNA~14.H", "internal"}, {"DIR~WDJ\\X.C", "lower dir"}, {"dir\\x.c", "lower dir"},
        {"XT_D~AAA.H", "<2>"},       {"INODE~1.C", "<2>"},       {"NUL", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.path), c.text) << c.path;
    // NUL is the device, also where a file has that name: writes vanish.
    int h = dos_create("nul", 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "xx", 2), 2);
    dos_close(h);
    EXPECT_EQ(dos_delete("NUL"), -1);
    EXPECT_EQ(slurp(s.path("nul")), "a file named nul");
    // A spelling that two short names can be made of names neither; one
    // that a name of the directory spells is that name.
    s.file("interna1.h", "other");
    s.file("inode~3.c", "real");
    EXPECT_EQ(read("INTERNA~14.H"), "<2>");
    EXPECT_EQ(read("INTERNAL~9.H"), "internal");
    EXPECT_EQ(read("INODE~3.C"), "real");
    EXPECT_EQ(read("INODE~4.C"), "inode");
}

TEST_F(DosAliases, PathsAreFormedWithDosNames) {
    std::string out;
    ASSERT_EQ(dos_full_path("dir\\x.c", &out), 0);
    EXPECT_EQ(out, "C:\\DIR~WDJ\\X.C");
    ASSERT_EQ(dos_full_path("Dir", &out), 0);
    EXPECT_EQ(out, "C:\\DIR");
    EXPECT_EQ(dos_from_host(s.path("dir/x.c")), "C:\\DIR~WDJ\\X.C");
    EXPECT_EQ(dos_from_host(s.path("a:b.c")), "C:\\A_B~TVJ.C");
    struct Named {
        const char* path;
        const char* named;
    } named[] = {
        {"dir/x.c", "DIR~WDJ/X.C"}, {"Dir/none.c", "DIR/NONE.C"}, {"C:\\xt_dscp.h", "C:\\XT_D~LPC.H"},
        {"\\dir\\..\\a:b.c", "\\DIR~WDJ\\..\\A_B~TVJ.C"}, {"XT_DSCP.H", "XT_DSCP.H"}, {"nul", "NUL"},
        {"none/xt_dscp.h", "NONE/XT_DSCP.H"}, {"inode~2.c", "INODE.C"}, {"INODE~2.C", "INODE~2.C"},
    };
    for (const Named& n : named) EXPECT_EQ(dos_name_path(n.path), n.named) << n.path;
    struct Long {
        const char* path;
        const char* long_form;
    } longs[] = {
        {"C:\\BLOC~CQY.C", "C:\\BLOCK_VALIDITY.C"}, {"INODE~2.C", "INODE.C"}, {"C:xt_dscp.h", "C:XT_D~LPC.H"},
        {"dir/x.c", "dir/X.C"}, {"none.c", "none.c"},
    };
    for (const Long& l : longs) EXPECT_EQ(dos_long_form(l.path), l.long_form) << l.path;
    ASSERT_EQ(dos_short_name("block_validity.c", &out), 0);
    EXPECT_EQ(out, "BLOC~CQY.C");
    ASSERT_EQ(dos_short_name("INODE~2.C", &out), 0);
    EXPECT_EQ(out, "INODE.C");
    EXPECT_EQ(dos_short_name("none.c", &out), DOS_FILE_NOT_FOUND);
    ASSERT_EQ(dos_chdir("dir"), 0);
    ASSERT_EQ(dos_get_cwd(0, &out), 0);
    EXPECT_EQ(out, "DIR~WDJ");
}

}  // namespace
