// Host names alike but for case are one DOS name: a wildcard reaches one of
// them, and hits of either are printed under one name. zav says so instead
// of giving a wrong result without a word.
#include "zav_fixture.h"

namespace {

using CaseTwins = ZavRun;

TEST_F(CaseTwins, AWildcardAndThePrintedNamesTellNamesAlikeButForCase) {
    write("proj/xt_DSCP.h", "struct upper_one;\n");
    write("proj/xt_dscp.h", "struct lower_one;\n");
    write("proj/other.h", "struct other;\n");
    const std::string proj = (root_ / "proj").string();

    ZavResult r = zav({"find", "lower_one", "*.h"}, {}, proj);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("zav: xt_DSCP.h and xt_dscp.h differ only in case, which the suite's DOS names cannot "
                         "tell apart: '*.h' searches xt_DSCP.h alone"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("other.h"), std::string::npos) << r.err;

    // Named one by one, both are searched; the hit is printed under the
    // name the records lead back to, and that is said.
    r = zav({"find", "lower_one", "xt_dscp.h", "xt_DSCP.h"}, {}, proj);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(":1:struct lower_one;"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the hits of each are printed as xt_DSCP.h"), std::string::npos) << r.err;

    // Nothing is said where no two names are alike.
    r = zav({"find", "other", "other.h"}, {}, proj);
    EXPECT_EQ(r.err, "") << r.err;
}

}  // namespace
