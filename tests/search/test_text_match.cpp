#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/text_match.h"
#include "search_fixture.h"

namespace {

// A reader holding one prepared line, without any file.
SourceReader reader_with(const char* line, bool case_option = false) {
    SourceReader r;
    r.case_option = case_option;
    snprintf(r.line, sizeof r.line, "%s", line);
    prepare_line(&r);
    highlight_clear(&r);
    return r;
}

// The marked columns of the highlight map, as "a-b,c-d".
std::string marks(const SourceReader& r) {
    std::string out;
    for (int i = 0; i < 256; ++i) {
        if (r.highlight[i] != ATTR_MATCHED) continue;
        int j = i;
        while (j + 1 < 256 && r.highlight[j + 1] == ATTR_MATCHED) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(i) + "-" + std::to_string(j);
        i = j;
    }
    return out;
}

TEST(TextMatch, GlobMatchFromTheRight) {
    struct Case {
        const char* pattern;
        const char* subject;
        bool found;
        int first, last;
    } cases[] = {
        {"*ma*n*", "main main", true, 5, 8},     // nearest occurrence: the shortest for its right end
        {"*a*c*", "abc abbc", true, 4, 7},
        {"*x?y*", "x1y x2y", true, 4, 6},
        {"*x?*", "axb", true, 1, 1},             // "?" after the last ordinary character is not part of it
        {"*?ab*", "xab", true, 0, 2},            // a leading "?" is
        {"*?ab*", "ab", false, 0, 0},
        {"*a*b*c*", "a c b c", true, 0, 6},      // the latest "*" gives way, the earlier keeps
        {"*abc*", "ab", false, 0, 0},
        {"abc", "xabc", true, 1, 3},             // no "*": anchored at the end
        {"abc", "abcx", false, 0, 0},
        {"*\\n*", "printf(\"a\\n\");", true, 9, 10},  // a backslash is ordinary
    };
    for (const Case& c : cases) {
        int first = -1, last = -1;
        bool found = glob_match(c.pattern, (int)strlen(c.pattern), c.subject,
                                (int)strlen(c.subject) - 1, &first, &last);
        EXPECT_EQ(found, c.found) << c.pattern << " / " << c.subject;
        if (found && c.found) {
            EXPECT_EQ(first, c.first) << c.pattern << " / " << c.subject;
            EXPECT_EQ(last, c.last) << c.pattern << " / " << c.subject;
        }
    }
}

TEST(TextMatch, GlobMatchWithManyStarsStaysLinear) {
    // A pattern that would take exponential time with full backtracking.
    std::string subject(250, 'a');
    std::string pattern = "*";
    for (int i = 0; i < 30; ++i) pattern += "a*";
    pattern += "b*";
    int first = 0, last = 0;
    EXPECT_FALSE(glob_match(pattern.c_str(), (int)pattern.size(), subject.c_str(),
                            (int)subject.size() - 1, &first, &last));
}

TEST(TextMatch, CountWildcard) {
    struct Case {
        const char* text;
        const char* line;
        int count;
        const char* marked;
    } cases[] = {
        {"a*c", "abc abbc\n", 1, "0-2"},               // only the shortest matches count
        {"x?y", "x1y x2y x3y\n", 3, "0-2,4-6,8-10"},
        {"ma*n", "main main\n", 2, "0-3,5-8"},          // from the first column on
        {"q*z", "main\n", 0, ""},
        {"in?", "int\n", 1, "0-1"},
        {"?", "abc\n", 1, "0-2"},                       // only wildcards: the whole line, once
        {"??*??", "abc\n", 0, ""},
        {"*", "\n", 0, ""},
        // At most 10 matches per line; the "?" after the last ordinary
        // character is not marked.
        {"a?", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", 10,
         "10-10,12-12,14-14,16-16,18-18,20-20,22-22,24-24,26-26,28-28"},
    };
    for (const Case& c : cases) {
        SourceReader r = reader_with(c.line);
        EXPECT_EQ(count_wildcard(&r, c.text), c.count) << c.text << " / " << c.line;
        EXPECT_EQ(marks(r), c.marked) << c.text << " / " << c.line;
    }
}

TEST(TextMatch, CountPlain) {
    SourceReader r = reader_with("print(x); /* int */ printf\n");
    EXPECT_EQ(count_plain(&r, "int"), 3);  // inside words and comments alike
    EXPECT_EQ(marks(r), "2-4,13-15,22-24");
    SourceReader s = reader_with("aaaa\n");
    EXPECT_EQ(count_plain(&s, "aa"), 2);   // the search goes on after each occurrence
}

TEST(TextMatch, TextTableAndLines) {
    TextTable t;
    t.case_option = true;
    SearchStatus st;
    ASSERT_EQ(text_list_from_arg(&t, " main \x01two words\x01 x*y \x01\x01", &st), SEARCH_OK);
    ASSERT_EQ(t.count, 3);                                    // the empty quoted text is skipped
    EXPECT_STREQ(t.entries[0].given_text, "main");
    EXPECT_STREQ(t.entries[0].search_text, "MAIN");
    EXPECT_STREQ(t.entries[1].given_text, "two words");
    EXPECT_TRUE(t.entries[2].wildcard);
    EXPECT_FALSE(t.entries[0].wildcard);

    SourceReader r = reader_with("int MAIN(two words) { x = y; main(); }\n", true);
    text_begin_file(&t);
    EXPECT_EQ(text_match_line(&t, &r), 2 + 1 + 1);
    EXPECT_EQ(t.entries[0].occurrences, 2);
    EXPECT_EQ(t.entries[0].file_count, 1);
    EXPECT_EQ(t.entries[2].occurrences, 1);
    r = reader_with("main\n", true);
    text_match_line(&t, &r);
    EXPECT_EQ(t.entries[0].occurrences, 3);
    EXPECT_EQ(t.entries[0].file_count, 1);

    ASSERT_EQ(text_list_from_arg(&t, "4 5 6 7 8 9 10", &st), SEARCH_OK);
    EXPECT_EQ(text_list_from_arg(&t, "11", &st), SEARCH_TOO_MANY_TEXTS);
    char l1[336], l2[256];
    search_message(st, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l1, "Can't search for more than 10 text strings in one pass");
}

class TextListFileTest : public SearchScratch {};

TEST_F(TextListFileTest, WholeLinesAreTexts) {
    write("T.LST", ";c\n  two  words  \n\nx?\n");
    TextTable t;
    SearchStatus st;
    ASSERT_EQ(text_list_from_file(&t, "T.LST", &st), SEARCH_OK);
    ASSERT_EQ(t.count, 2);
    EXPECT_STREQ(t.entries[0].search_text, "two  words");
    EXPECT_TRUE(t.entries[1].wildcard);
    EXPECT_EQ(text_list_from_file(&t, "NO.LST", &st), SEARCH_CANT_OPEN_LIST);
}

}  // namespace
