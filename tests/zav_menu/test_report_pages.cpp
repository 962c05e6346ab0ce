// A report laid out on pages: the lines a page holds, the form feeds, the
// header on the first or on every page, the margin and the wrapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/zav/menu/report_pages.h"

namespace {

// The report of `count` lines "line N" with the settings, as text.
std::string report(const PageSettings& s, int count) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    PageWriter w;
    page_start(&w, s, f);
    for (int i = 1; i <= count; ++i) page_line(&w, "line " + std::to_string(i));
    EXPECT_TRUE(page_end(&w));
    std::fclose(f);
    std::string out(buf, size);
    std::free(buf);
    return out;
}

std::vector<std::string> pages_of(const std::string& text) {
    std::vector<std::string> pages(1);
    for (char c : text) {
        if (c == '\f') pages.emplace_back();
        else pages.back() += c;
    }
    return pages;
}

int lines_of(const std::string& page) {
    int n = 0;
    for (char c : page) n += c == '\n';
    return n;
}

PageSettings settings(int lines, int margin, bool every) {
    PageSettings s;
    s.title = "TEXT / C IDENTIFIER SEARCH REPORT";
    s.date = "2024-05-01 10:30";
    s.lines_per_page = lines;
    s.margin = margin;
    s.header_every_page = every;
    return s;
}

TEST(ReportPages, PagesHoldTheirLinesAndEveryOneHasItsHeader) {
    std::string text = report(settings(10, 5, true), 20);
    std::vector<std::string> pages = pages_of(text);
    // Each page: title, date and page number, a blank line, 7 lines.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(lines_of(pages[0]), 10);
    EXPECT_EQ(lines_of(pages[1]), 10);
    EXPECT_EQ(lines_of(pages[2]), 3 + 6);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find("TEXT / C IDENTIFIER SEARCH REPORT"), std::string::npos) << i;
        EXPECT_NE(pages[i].find("Page " + std::to_string(i + 1) + "\n"), std::string::npos) << i;
    }
    EXPECT_EQ(pages[0].substr(pages[0].find("line 1\n") - 5, 5), "     ");
    EXPECT_NE(pages[2].find("line 20\n"), std::string::npos);
}

TEST(ReportPages, AHeaderOnTheFirstPageOnlyLeavesTheOthersToTheLines) {
    std::vector<std::string> pages = pages_of(report(settings(10, 0, false), 20));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].find("SEARCH REPORT"), std::string::npos);
    EXPECT_EQ(pages[1].substr(0, 7), "line 8\n");
    EXPECT_EQ(lines_of(pages[1]), 10);
}

TEST(ReportPages, NoPagesIsOneLongPage) {
    std::string text = report(settings(0, 2, true), 200);
    EXPECT_EQ(text.find('\f'), std::string::npos);
    EXPECT_EQ(lines_of(text), 3 + 200);
    EXPECT_EQ(text.find("Page"), std::string::npos);
}

TEST(ReportPages, LongLinesWrapAndLongTitlesCentreInLines) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    PageSettings s = settings(60, 5, true);
    s.title = std::string(100, 'T') + " " + std::string(30, 'U');
    PageWriter w;
    page_start(&w, s, f);
    page_line(&w, std::string(80, 'x') + std::string(80, 'y'));
    page_end(&w);
    std::fclose(f);
    std::string text(buf, size);
    std::free(buf);
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
    for (const std::string& l : lines) EXPECT_LE(l.size(), size_t(REPORT_PAGE_WIDTH)) << l;
    // The title: a word of 100 cut at the width, then the rest centred.
    EXPECT_EQ(lines[0], "     " + std::string(75, 'T'));
    EXPECT_EQ(lines[1], "     " + std::string((75 - 56) / 2, ' ') + std::string(25, 'T') + " " + std::string(30, 'U'));
    // The line: 75 characters, then the rest indented by 8.
    EXPECT_EQ(lines[4], "     " + std::string(75, 'x'));
    EXPECT_EQ(lines[5], "             " + std::string(5, 'x') + std::string(62, 'y'));
    EXPECT_EQ(lines[6], "             " + std::string(18, 'y'));
}

}  // namespace
