// The pager of the menu's lists and views, over a list of numbered rows:
// which rows a window shows and where its bar stands after each move.
#include <gtest/gtest.h>

#include "programs/zav/menu/row_pager.h"

namespace {

// Rows 1..n; counts the steps asked of it.
struct Numbers {
    uint32_t n = 0;
    long steps = 0;
};

uint32_t first(void* c) { return static_cast<Numbers*>(c)->n ? 1 : 0; }
uint32_t last(void* c) { return static_cast<Numbers*>(c)->n; }
uint32_t step(void* c, uint32_t row, int d) {
    Numbers* s = static_cast<Numbers*>(c);
    ++s->steps;
    int64_t next = int64_t(row) + d;
    return next >= 1 && next <= int64_t(s->n) ? uint32_t(next) : 0;
}

struct Where {
    uint32_t top, bar;
    int line;
};

Where at(const Pager& p) { return {p.top, p.bar, p.bar_line}; }
bool operator==(const Where& a, const Where& b) { return a.top == b.top && a.bar == b.bar && a.line == b.line; }
std::ostream& operator<<(std::ostream& o, const Where& w) {
    return o << "{top " << w.top << ", bar " << w.bar << ", line " << w.line << "}";
}

class PagerTest : public ::testing::Test {
protected:
    Numbers rows_;
    RowSource src_{&rows_, first, last, step};
    Pager p_;

    void list_of(uint32_t n, int height) {
        rows_.n = n;
        p_ = Pager{};
        p_.height = height;
        pager_home(&p_, src_);
    }
};

TEST_F(PagerTest, LinesScrollTheWindowOnlyAtItsEdgesAndStopAtTheEnds) {
    list_of(10, 4);
    EXPECT_EQ(at(p_), (Where{1, 1, 0}));
    pager_line(&p_, src_, -1);
    EXPECT_EQ(at(p_), (Where{1, 1, 0}));
    for (int i = 0; i < 3; ++i) pager_line(&p_, src_, +1);
    EXPECT_EQ(at(p_), (Where{1, 4, 3}));
    pager_line(&p_, src_, +1);
    EXPECT_EQ(at(p_), (Where{2, 5, 3}));
    for (int i = 0; i < 9; ++i) pager_line(&p_, src_, +1);
    EXPECT_EQ(at(p_), (Where{7, 10, 3}));
    for (int i = 0; i < 4; ++i) pager_line(&p_, src_, -1);
    EXPECT_EQ(at(p_), (Where{6, 6, 0}));
}

TEST_F(PagerTest, PagesMoveTheWindowNoFurtherThanAFullLastWindow) {
    list_of(10, 4);
    pager_line(&p_, src_, +1);   // the bar on the window's second line
    pager_page(&p_, src_, +1);
    EXPECT_EQ(at(p_), (Where{5, 6, 1}));
    pager_page(&p_, src_, +1);   // only 2 rows more: the last window
    EXPECT_EQ(at(p_), (Where{7, 8, 1}));
    pager_page(&p_, src_, +1);   // the window cannot move: the bar goes last
    EXPECT_EQ(at(p_), (Where{7, 10, 3}));
    pager_page(&p_, src_, -1);
    EXPECT_EQ(at(p_), (Where{3, 6, 3}));
    pager_page(&p_, src_, -1);
    EXPECT_EQ(at(p_), (Where{1, 4, 3}));
    pager_page(&p_, src_, -1);
    EXPECT_EQ(at(p_), (Where{1, 1, 0}));
}

TEST_F(PagerTest, ARowShownNearTheEndKeepsTheWindowFull) {
    list_of(10, 4);
    pager_show(&p_, src_, 5, 1);
    EXPECT_EQ(at(p_), (Where{4, 5, 1}));
    pager_show(&p_, src_, 9, 1);   // 8..11 would leave a line empty
    EXPECT_EQ(at(p_), (Where{7, 9, 2}));
    pager_show(&p_, src_, 1, 3);   // no rows above the first
    EXPECT_EQ(at(p_), (Where{1, 1, 0}));
    pager_end(&p_, src_);
    EXPECT_EQ(at(p_), (Where{7, 10, 3}));
}

TEST_F(PagerTest, ShortAndEmptyListsFitTheWindow) {
    list_of(2, 4);
    pager_page(&p_, src_, +1);
    EXPECT_EQ(at(p_), (Where{1, 2, 1}));
    pager_end(&p_, src_);
    EXPECT_EQ(at(p_), (Where{1, 2, 1}));
    std::vector<uint32_t> rows = pager_rows(p_, src_);
    EXPECT_EQ(rows, (std::vector<uint32_t>{1, 2, 0, 0}));

    list_of(0, 4);
    for (int d : {+1, -1}) {
        pager_line(&p_, src_, d);
        pager_page(&p_, src_, d);
    }
    pager_end(&p_, src_);
    EXPECT_EQ(at(p_), (Where{0, 0, 0}));
    EXPECT_EQ(pager_rows(p_, src_), (std::vector<uint32_t>{0, 0, 0, 0}));
}

// A window's moves step a window's worth of rows, whatever the list's length.
TEST_F(PagerTest, MovesStepAWindowsWorthOfRowsInAnyList) {
    list_of(1000000, 22);
    rows_.steps = 0;
    pager_page(&p_, src_, +1);
    pager_rows(p_, src_);
    pager_page(&p_, src_, -1);
    pager_show(&p_, src_, 500000, 7);
    pager_end(&p_, src_);
    EXPECT_LT(rows_.steps, 400);
    EXPECT_EQ(at(p_), (Where{1000000 - 21, 1000000, 21}));
}

}  // namespace
