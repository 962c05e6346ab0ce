/*
 * Checks a search that finds the first whole-word occurrence of any of a set of forms within a
 * range of text. Fixed cases pin down word edges, folding and the set's limits; random texts are
 * then compared with a slow search that tries each place in turn. Both searches report "not found"
 * as the end of the range, so a result has to be read against that end. With folding on, only the
 * text is raised to upper case, so the forms have to be given in upper case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/search_form_scan.h"

namespace {

bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The first word occurrence of any form, place by place.
size_t naive_find(const std::vector<std::string>& forms, bool fold, const std::string& text, size_t from,
                  size_t end) {
    for (size_t p = from; p < end; ++p) {
        // The start of the range counts as a word edge: a word character just before `from` is not
        // looked at. The same holds at `end`, where a form may finish without a look at what
        // follows.
        if (p > from && word_char(text[p - 1])) continue;
        for (const std::string& f : forms) {
            if (p + f.size() > end) continue;
            bool same = true;
            for (size_t j = 0; j < f.size() && same; ++j)
                same = (fold ? upper(text[p + j]) : text[p + j]) == f[j];
            if (same && (p + f.size() == end || !word_char(text[p + f.size()]))) return p;
        }
    }
    return end;
}

SearchFormSet set_of(const std::vector<std::string>& forms, bool fold) {
    SearchFormSet s;
    search_form_set_clear(&s, fold);
    for (const std::string& f : forms) EXPECT_TRUE(search_form_set_add(&s, f.data(), f.size()));
    return s;
}

size_t find(const SearchFormSet& s, const std::string& text, size_t from = 0) {
    return search_form_set_find(&s, reinterpret_cast<const uint8_t*>(text.data()), from, text.size());
}

TEST(SearchFormScan, WordsOnly) {
    const std::string pad(70, ' ');  // long enough for the vector loops
    struct Case {
        std::vector<std::string> forms;
        bool fold;
        std::string text;
        size_t at;
    } cases[] = {
        {{"kfree"}, false, "x = kfree(p);", 4},
        {{"kfree"}, false, "kfree_rcu(p); mykfree(q);", 25},  // only inside longer words
        {{"kfree"}, false, "kfree", 0},                       // the whole range
        {{"a"}, false, "ba ab a", 6},
        {{"p.x"}, false, "q.p.x p.xy p.x", 2},  // '.' is no word character
        {{"FOO"}, true, "xfoo foo", 5},
        {{"FOO"}, false, "foo FOO", 4},
        {{"A_1", "B"}, true, "a_1b b", 5},
        {{"x"}, false, "", 0},
    };
    for (const Case& c : cases) {
        SearchFormSet s = set_of(c.forms, c.fold);
        EXPECT_EQ(find(s, c.text), c.at) << c.text;
        // The same far into a longer text, where the vector loops find it.
        std::string long_text = pad + c.text;
        // An expected place equal to the text's length means no match, so it becomes the longer
        // text's length: 25 of 25 turns into 95, while a match at 4 moves to 74.
        size_t want = c.at == c.text.size() ? long_text.size() : pad.size() + c.at;
        EXPECT_EQ(find(s, long_text), want) << c.text;
    }
    SearchFormSet empty = set_of({}, false);
    EXPECT_EQ(find(empty, "abc"), 3u);
}

TEST(SearchFormScan, LimitsOfTheSet) {
    SearchFormSet s;
    search_form_set_clear(&s, false);
    EXPECT_FALSE(search_form_set_add(&s, "", 0));
    std::string forms[SEARCH_FORM_SET_MAX + 1];
    for (int i = 0; i <= SEARCH_FORM_SET_MAX; ++i) forms[i] = "f" + std::to_string(i);
    for (int i = 0; i < SEARCH_FORM_SET_MAX; ++i) EXPECT_TRUE(search_form_set_add(&s, forms[i].data(), forms[i].size()));
    // The set is already full here, so a form it holds must be accepted even when no new one would
    // be.
    EXPECT_TRUE(search_form_set_add(&s, "f3", 2));  // given twice: kept once
    EXPECT_FALSE(search_form_set_add(&s, forms[SEARCH_FORM_SET_MAX].data(), forms[SEARCH_FORM_SET_MAX].size()));
    EXPECT_EQ(s.count, SEARCH_FORM_SET_MAX);
}

// Random texts of a small alphabet, so that forms and near misses abound,
// against the place-by-place search: every start, end, fold and set size.
TEST(SearchFormScan, RandomTextsAgainstThePlainSearch) {
    const char alphabet[] = "abAB_9 .\n-";
    uint32_t seed = 99;
    auto next = [&seed](uint32_t n) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same rounds on each run. The
        // upper half is used because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 3000; ++round) {
        const bool fold = next(2) == 1;
        std::vector<std::string> forms;
        // Up to 12 forms, sometimes with duplicates; set_of expects each one to be accepted, so
        // the set's limit must not fall below 12.
        for (uint32_t k = 0, n = 1 + next(12); k < n; ++k) {
            std::string f;
            for (uint32_t j = 0, len = 1 + next(round % 50 == 0 ? 40 : 4); j < len; ++j)
                f += "abAB_9."[next(fold ? 3 : 7)];
            if (fold)
                for (char& c : f) c = upper(c);
            forms.push_back(f);
        }
        std::string text;
        for (uint32_t j = 0, len = next(300); j < len; ++j) text += alphabet[next(sizeof alphabet - 1)];
        SearchFormSet s = set_of(forms, fold);
        // An empty text needs its own branch, as next(0) would divide by zero.
        const size_t from = text.empty() ? 0 : next(static_cast<uint32_t>(text.size()));
        // The end may equal the start or the text's size: with 10 characters and a start of 4,
        // next(7) gives ends from 4 to 10.
        const size_t end =
            from + (text.size() > from ? next(static_cast<uint32_t>(text.size() - from + 1)) : 0);
        size_t got = search_form_set_find(&s, reinterpret_cast<const uint8_t*>(text.data()), from, end);
        ASSERT_EQ(got, naive_find(forms, fold, text, from, end))
            << "round " << round << " from " << from << " end " << end << " text [" << text << "]";
    }
}

}  // namespace
