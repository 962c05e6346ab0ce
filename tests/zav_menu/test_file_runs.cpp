// Finding where a file's records begin and end among a search's output
// lines by probing: the right line for runs of every length and for gaps
// in the numbering, and only a few probes for a run of any length.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "programs/zav/menu/file_runs.h"

namespace {

// The line after the run, -999 when there is none.
int32_t after(const RunProbe& p, int32_t line, const std::string& key) {
    int32_t next = 0;
    return run_after(p, line, key, &next) ? next : -999;
}

// Output lines with their file keys; a probe reads the first at or after
// a line, as the index does.
struct Lines {
    std::map<int32_t, std::string> keys;
    long probes = 0;
};

bool probe(void* c, int32_t line, int32_t* at, std::string* key) {
    Lines* l = static_cast<Lines*>(c);
    ++l->probes;
    auto it = l->keys.lower_bound(line);
    if (it == l->keys.end()) return false;
    *at = it->first;
    *key = it->second;
    return true;
}

// A search's lines: "" before the first hit (the first header), then the
// runs of the files, then "" again (the summary, the buffer cleared).
Lines search(const std::vector<std::pair<std::string, int>>& runs, int32_t first = 1, int32_t stride = 1) {
    Lines l;
    int32_t line = first;
    l.keys[line] = "";
    line += stride;
    for (const auto& [key, count] : runs)
        for (int i = 0; i < count; ++i, line += stride) l.keys[line] = key;
    l.keys[line] = "";
    l.keys[line + stride] = "";
    return l;
}

TEST(FileRuns, EveryLineOfARunFindsBothEnds) {
    for (int32_t stride : {1, 3}) {
        Lines l = search({{"A", 4}, {"B", 1}, {"C", 7}}, 1, stride);
        RunProbe p{&l, probe};
        auto line_of = [&](int i) { return 1 + i * stride; };   // the i-th record's line
        for (int i = 1; i <= 4; ++i) {
            SCOPED_TRACE("A, record " + std::to_string(i));
            EXPECT_EQ(after(p, line_of(i), "A"), line_of(5));
            EXPECT_EQ(run_start(p, line_of(i), "A"), line_of(1));
        }
        EXPECT_EQ(after(p, line_of(5), "B"), line_of(6));
        EXPECT_EQ(run_start(p, line_of(5), "B"), line_of(5));
        for (int i = 6; i <= 12; ++i) {
            SCOPED_TRACE("C, record " + std::to_string(i));
            EXPECT_EQ(after(p, line_of(i), "C"), line_of(13));   // the summary's first line
            EXPECT_EQ(run_start(p, line_of(i), "C"), line_of(6));
        }
        // The header before the first hit carries no file.
        EXPECT_EQ(run_start(p, line_of(0), ""), line_of(0));
    }
}

TEST(FileRuns, ARunToTheLastRecordHasNothingAfterIt) {
    Lines l;
    for (int32_t line = -5; line <= 20; ++line) l.keys[line] = line < 0 ? "A" : "B";
    RunProbe p{&l, probe};
    EXPECT_EQ(after(p, 3, "B"), -999);
    EXPECT_EQ(after(p, 20, "B"), -999);
    EXPECT_EQ(run_start(p, 20, "B"), 0);
    EXPECT_EQ(run_start(p, -1, "A"), -5);
    EXPECT_EQ(after(p, -5, "A"), 0);   // B begins at line 0 (a repaired set numbers as it likes)
}

TEST(FileRuns, ALongRunTakesFewProbes) {
    Lines l = search({{"A", 3}, {"B", 150000}, {"C", 2}});
    RunProbe p{&l, probe};
    l.probes = 0;
    EXPECT_EQ(after(p, 5, "B"), 150005);
    EXPECT_EQ(run_start(p, 149000, "B"), 5);
    EXPECT_LT(l.probes, 80);
}

}  // namespace
