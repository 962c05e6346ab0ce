// The summary lines zav reads from srcfind and writes for a search of
// several runs: in srcfind's own words, read back to the same counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "programs/zav/summary_lines.h"
#include "search/summary_texts.h"

namespace {

std::string totals_line(unsigned files, const char* lines, const char* word) {
    char text[160];
    std::snprintf(text, sizeof text, SUMMARY_TOTALS_FORMAT, files, lines, word);
    return text;
}

std::string entry_line(unsigned occurrences, const char* given, unsigned files) {
    char text[160];
    std::snprintf(text, sizeof text, SUMMARY_ENTRY_FORMAT, occurrences, given, files);
    return text;
}

TEST(SummaryLines, ARunsSummaryReadsAsSrcfindWroteIt) {
    // As srcfind writes an interrupted scan: trailing blanks of the records
    // kept, an entry whose text holds "] in " itself.
    std::vector<std::string> texts = {"", SUMMARY_INTERRUPTED "   ", "", totals_line(12, "1,234,567", SUMMARY_SCANNED),
                                      entry_line(7, "alpha", 3), entry_line(123456, "a] in b", 42)};
    SummaryCounts c;
    bool interrupted = false;
    ASSERT_TRUE(zav_summary_read(texts, 2, &c, &interrupted));
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(c.files, 12u);
    EXPECT_EQ(c.lines, 1234567u);
    EXPECT_EQ(c.occurrences, (std::vector<uint64_t>{7, 123456}));
    EXPECT_EQ(c.in_files, (std::vector<uint64_t>{3, 42}));

    // Entries beyond those of the list are not taken; no totals, no summary.
    c = SummaryCounts{};
    interrupted = false;
    EXPECT_TRUE(zav_summary_read(texts, 1, &c, &interrupted));
    EXPECT_EQ(c.occurrences, (std::vector<uint64_t>{7}));
    EXPECT_FALSE(zav_summary_read({"", entry_line(1, "x", 1)}, 1, &c, &interrupted));
}

TEST(SummaryLines, TheSummaryOfSeveralRunsIsWrittenAsSrcfindWritesOne) {
    SummaryCounts a, b;
    a.files = 2;
    a.lines = 1500;
    a.occurrences = {1, 0};
    a.in_files = {1, 0};
    b.files = 3;
    b.lines = 999000;
    b.occurrences = {4, 2};
    b.in_files = {2, 1};
    SummaryCounts total;
    zav_summary_add(&total, a);
    zav_summary_add(&total, b);
    const std::vector<std::string> entries = {"alpha", "beta"};
    for (bool replace : {false, true}) {
        int totals_at = -1;
        std::vector<std::string> lines = zav_summary_lines(total, entries, false, replace, &totals_at);
        const char* word = replace ? SUMMARY_SEARCHED : SUMMARY_SCANNED;
        EXPECT_EQ(lines, (std::vector<std::string>{"", totals_line(5, "1,000,500", word), entry_line(5, "alpha", 3),
                                                   entry_line(2, "beta", 1)}));
        EXPECT_EQ(totals_at, 1);
    }
    int totals_at = -1;
    std::vector<std::string> lines = zav_summary_lines(total, entries, true, false, &totals_at);
    ASSERT_EQ(totals_at, 3);
    EXPECT_EQ(lines[1], SUMMARY_INTERRUPTED);
    SummaryCounts back;
    bool interrupted = false;
    ASSERT_TRUE(zav_summary_read(lines, entries.size(), &back, &interrupted));
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(back.files, total.files);
    EXPECT_EQ(back.lines, total.lines);
    EXPECT_EQ(back.occurrences, total.occurrences);
    EXPECT_EQ(back.in_files, total.in_files);
}

}  // namespace
