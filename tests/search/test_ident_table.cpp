#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/ident_match.h"
#include "search/ident_table.h"
#include "search_fixture.h"
#include "tests/support/test_random.h"

namespace {

TEST(IdentTable, Validation) {
    struct Case {
        const char* given;
        bool valid;
        const char* alternate, *head, *member;
    } cases[] = {
        {"counter", true, "", "", ""},
        {"_x1", true, "", "", ""},
        {"a.b", true, "a->b", "a", "b"},
        {"a->b", true, "a.b", "a", "b"},
        {"a.b->c", true, "a.b.c", "a", "b.c"},     // only the last qualifier switched
        {"a->b.c", true, "a->b->c", "a", "b->c"},
        {".a", false, "", "", ""},
        {"a-", false, "", "", ""},
        {"a-b", false, "", "", ""},
        {"a>b", false, "", "", ""},
        {"x.", false, "", "", ""},
        {"a b", false, "", "", ""},
        {"caf\xe9", false, "", "", ""},           // characters above 127 never belong
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        IdentTable t;
        SearchStatus st;
        int rc = ident_add(&t, c.given, &st);
        if (!c.valid) {
            EXPECT_EQ(rc, SEARCH_INVALID_IDENTIFIER) << c.given;
            EXPECT_STREQ(st.text, c.given);
            EXPECT_EQ(t.count, 0);
            continue;
        }
        ASSERT_EQ(rc, SEARCH_OK) << c.given;
        const IdentEntry& e = t.entries[0];
        EXPECT_STREQ(e.alternate_form, c.alternate) << c.given;
        EXPECT_STREQ(e.qual_head, c.head) << c.given;
        EXPECT_STREQ(e.qual_member, c.member) << c.given;
        EXPECT_EQ(t.qualified_mode > 0, c.alternate[0] != 0) << c.given;
    }
}

TEST(IdentTable, QualifiedModeWidensTheClassForLaterIdentifiers) {
    IdentTable t;
    SearchStatus st;
    EXPECT_EQ(ident_add(&t, "a..b", &st), SEARCH_INVALID_IDENTIFIER);
    IdentTable q;
    ASSERT_EQ(ident_add(&q, "p.x", &st), SEARCH_OK);
    EXPECT_EQ(ident_add(&q, "a..b", &st), SEARCH_OK);  // '.' is an identifier character now
}

TEST(IdentTable, LengthLimits) {
    IdentTable t;
    SearchStatus st;
    EXPECT_EQ(ident_add(&t, std::string(80, 'x').c_str(), &st), SEARCH_OK);
    EXPECT_EQ(ident_add(&t, std::string(81, 'x').c_str(), &st), SEARCH_INVALID_IDENTIFIER);
    // Switching "." to "->" must still fit the alternate form.
    std::string wide = std::string(39, 'a') + "." + std::string(40, 'b');
    EXPECT_EQ(ident_add(&t, wide.c_str(), &st), SEARCH_INVALID_IDENTIFIER);
    EXPECT_EQ(t.count, 1);
}

TEST(IdentTable, ListArgumentsAndTheLimitOfTen) {
    IdentTable t;
    t.case_option = true;
    SearchStatus st;
    ASSERT_EQ(ident_list_from_arg(&t, "  Foo  bar ", &st), SEARCH_OK);
    ASSERT_EQ(t.count, 2);
    EXPECT_STREQ(t.entries[0].given_text, "Foo");
    EXPECT_STREQ(t.entries[0].search_form, "FOO");
    EXPECT_STREQ(t.entries[1].search_form, "BAR");
    ASSERT_EQ(ident_list_from_arg(&t, "c d e f g h i j", &st), SEARCH_OK);
    EXPECT_EQ(t.count, 10);
    EXPECT_EQ(ident_list_from_arg(&t, "k", &st), SEARCH_TOO_MANY_IDENTIFIERS);
    EXPECT_EQ(t.count, 10);
    char l1[336], l2[256];
    search_message(st, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l1, "Can't search for more than 10 identifiers in one pass");

    IdentTable empty;
    EXPECT_EQ(ident_list_from_arg(&empty, "   ", &st), SEARCH_INVALID_IDENTIFIER);
    search_message(st, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l1, "Invalid identifier []");
}

TEST(IdentTable, PlainAndQualifiedTogetherAreMixed) {
    IdentTable t;
    SearchStatus st;
    ASSERT_EQ(ident_list_from_arg(&t, "a.b p->q", &st), SEARCH_OK);
    EXPECT_FALSE(ident_mixed(&t));
    ASSERT_EQ(ident_list_from_arg(&t, "plain", &st), SEARCH_OK);
    EXPECT_TRUE(ident_mixed(&t));
}

class IdentListFileTest : public SearchScratch {};

TEST_F(IdentListFileTest, OneIdentifierPerLine) {
    write("SUB/IDS.LST", "; comment\n\n   alpha  \n   \nbeta\r\n ;not\n");
    IdentTable t;
    SearchStatus st;
    ASSERT_EQ(ident_list_from_file(&t, "sub/ids.lst", &st), SEARCH_OK);
    ASSERT_EQ(t.count, 2);
    EXPECT_STREQ(t.entries[0].search_form, "alpha");
    EXPECT_STREQ(t.entries[1].search_form, "beta");
}

TEST_F(IdentListFileTest, Failures) {
    IdentTable t;
    SearchStatus st;
    EXPECT_EQ(ident_list_from_file(&t, "NONE.LST", &st), SEARCH_CANT_OPEN_LIST);
    EXPECT_STREQ(st.text, "NONE.LST");
    write("BLANK.LST", "two words\n");
    EXPECT_EQ(ident_list_from_file(&t, "BLANK.LST", &st), SEARCH_INVALID_IDENTIFIER);
    EXPECT_STREQ(st.text, "two words");
    // Lines hold 78 characters; the 79th ends the list with the line-size error.
    IdentTable u;
    write("LONG.LST", std::string(78, 'a') + "\n" + std::string(79, 'b') + "\n");
    EXPECT_EQ(ident_list_from_file(&u, "LONG.LST", &st), SEARCH_LINE_TOO_LONG);
    EXPECT_EQ(st.number, 80);
    EXPECT_EQ(u.count, 1);
}

// Scans a source the way the identifier scanner does and tells, per line
// with a hit, the count and the marked columns: "L2:3[0-4,9-13]". Columns
// of the replace list follow as "{1,10}" when `columns` is asked for.
class MatchTest : public ReaderScratch {
protected:
    IdentTable table_;
    bool watch_ = false;

    std::string scan(const char* idents, const std::string& text, bool case_option = false,
                     bool columns = false) {
        table_ = IdentTable{};
        table_.case_option = case_option;
        SearchStatus st;
        EXPECT_EQ(ident_list_from_arg(&table_, idents, &st), SEARCH_OK) << st.text;
        reader_.case_option = case_option;
        reader_.qualified = table_.qualified_mode > 0;
        reader_watch_clear(&reader_);
        reader_.watch_auto = watch_;
        // Watched, the reader also stops now and then without a word, as
        // it does for the job's look at the keyboard. Unwatched, it takes
        // no short way at all: comment lines are read one by one too.
        reader_.poll_bytes = watch_ ? 7 : 0;
        reader_.pass_comments = watch_;
        if (!open_text(text)) return "";
        ident_begin_file(&table_);
        table_.last_cleared_line = 0;
        std::string out;
        ColumnList cols;
        int line_hits = 0;
        uint32_t line = reader_.line_number;
        auto flush = [&]() {
            if (line_hits == 0) return;
            out += "L" + std::to_string(line) + ":" + std::to_string(line_hits) + "[";
            for (int i = 0; i < 256; ++i) {
                if (reader_.highlight[i] != ATTR_MATCHED) continue;
                int j = i;
                while (j + 1 < 256 && reader_.highlight[j + 1] == ATTR_MATCHED) ++j;
                if (out.back() != '[') out += ',';
                out += std::to_string(i) + "-" + std::to_string(j);
                i = j;
            }
            out += "]";
            if (columns) {
                out += "{";
                for (int i = 0; i < cols.count; ++i) out += (i ? "," : "") + std::to_string(cols.columns[i]);
                out += "}";
            }
            out += " ";
            line_hits = 0;
            highlight_clear(&reader_);
            column_list_clear(&cols);
        };
        char token[TOKEN_SIZE];
        int length = 0;
        bool eof = false;
        while (!eof) {
            int rc = next_token(&reader_, token, &length, &eof);
            if (rc == 2) continue;
            if (reader_.line_number != line || rc != 1) flush();
            line = reader_.line_number;
            if (rc != 1) break;
            line_hits += ident_match_token(&table_, &reader_, token, length, false,
                                           columns ? &cols : nullptr, nullptr);
        }
        flush();
        source_close(&file_);
        if (!out.empty()) out.pop_back();
        return out;
    }
};

TEST_F(MatchTest, WholeWordsOutsideCommentsAndLiterals) {
    struct Case {
        const char* idents;
        const char* text;
        const char* hits;
    } cases[] = {
        // Counted once as a word, the line itself is searched: the
        // occurrence in its comment counts too; "counter" does not.
        {"count", "count = counter + count; // count\n", "L1:3[0-4,18-22,28-32]"},
        {"count", "x = 1; /* count */\nputs(\"count\");\n", ""},
        {"count", "/* count\n*/ count\n", "L2:1[3-7]"},
        {"main", "int main(void)\n{\n}\nmain", "L1:1[4-7] L4:1[0-3]"},
        {"x y", "x = y;\n", "L1:2[0-0,4-4]"},
        {"e5", "x = e5 + 1e5;\n", "L1:1[4-5]"},       // the word e5 of 1e5 is no whole word
    };
    for (const Case& c : cases) EXPECT_EQ(scan(c.idents, c.text), c.hits) << c.text;
}

TEST_F(MatchTest, CaseOption) {
    EXPECT_EQ(scan("Foo", "FOO = foo + fOo;\n", true), "L1:3[0-2,6-8,12-14]");
    EXPECT_EQ(scan("Foo", "FOO = foo;\n", false), "");
    EXPECT_STREQ(table_.entries[0].given_text, "Foo");
}

TEST_F(MatchTest, QualifiedIdentifiers) {
    struct Case {
        const char* idents;
        const char* text;
        const char* hits;
    } cases[] = {
        {"a.b", "x = a.b;\ny = a->b;\n", "L1:1[4-6] L2:1[4-7]"},
        {"a.b", "x = a.b + a->b;\n", "L1:1[4-6]"},                 // once per line, by either form
        {"a.b", "a[i].b = 0;\n", "L1:1[0-5]"},                     // head and member written apart
        {"a.b", "a[i]->b = 0;\n", "L1:1[0-6]"},
        {"a.b", "(x).b = a;\n", "L1:1[]"},                           // member before the head: counted, not marked
        {"a.b", "a.bc = 0;\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(scan(c.idents, c.text), c.hits) << c.text;
}

TEST_F(MatchTest, ReplaceColumns) {
    EXPECT_EQ(scan("foo", "foo(foo); /* foo */\n", false, true), "L1:3[0-2,4-6,13-15]{1,5,14}");
    // Twelve occurrences: all counted, the column list keeps the first ten.
    std::string line;
    for (int i = 0; i < 12; ++i) line += "x ";
    EXPECT_EQ(scan("x", line + "\n", false, true),
              "L1:12[0-0,2-2,4-4,6-6,8-8,10-10,12-12,14-14,16-16,18-18,20-20,22-22]"
              "{1,3,5,7,9,11,13,15,17,19}");
}

TEST_F(MatchTest, OccurrencesAndFileCounts) {
    scan("a b", "a a\nb\na\n");
    EXPECT_EQ(table_.entries[0].occurrences, 3);
    EXPECT_EQ(table_.entries[0].file_count, 1);
    EXPECT_EQ(table_.entries[1].occurrences, 1);
}

// Lines passed over when watching are exactly those whose words cannot
// match: the hits are the same either way.
TEST_F(MatchTest, WatchingChangesNoHit) {
    struct Case {
        const char* idents;
        const char* text;
        const char* hits;
    } cases[] = {
        {"foo", "int a;\nint b = foo;\n\tx  =  foo  ;\nz;\n", "L2:1[8-10] L3:1[5-7]"},
        {"foo", "bar\\\nfoo\n", "L2:1[0-2]"},
        {"foo", "s = \"a\nfoo\" x;\nfoo\n", "L3:1[0-2]"},
        {"foo", "/* a\nfoo */ b\nc foo\n", "L3:1[2-4]"},
        {"a.b", "x\na[i].b\ny a->b\n", "L2:1[0-5] L3:1[2-5]"},
        {"foo", "x\n#include <foo>\n", "L2:1[10-12]"},
        {"b", "x\nfoo\\ ]b\n", ""},                 // read as "foo\]b": the word is foob
    };
    for (const Case& c : cases) {
        watch_ = false;
        std::string plain = scan(c.idents, c.text);
        watch_ = true;
        EXPECT_EQ(scan(c.idents, c.text), plain) << c.text;
        EXPECT_EQ(plain, c.hits) << c.text;
    }
}

// Lines passed over in the read-ahead block are still counted, and an
// over-long one among them is still refused at its place.
TEST_F(MatchTest, PassedLinesAreCountedAndChecked) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "int value_" + std::to_string(i) + ";\r\n";
    text += "x = foo;\n";
    for (int i = 0; i < 5000; ++i) text += "y;\n";
    for (bool watch : {false, true}) {
        watch_ = watch;
        EXPECT_EQ(scan("foo", text), "L5001:1[4-6]");
        EXPECT_EQ(reader_.line_number, 10001u);
    }
    std::string bad = text + std::string(300, 'z') + "\nfoo\n";
    for (bool watch : {false, true}) {
        watch_ = watch;
        table_ = IdentTable{};
        SearchStatus st;
        ASSERT_EQ(ident_list_from_arg(&table_, "foo", &st), SEARCH_OK);
        reader_watch_clear(&reader_);
        reader_.watch_auto = false;
        if (watch) ident_watch(&table_, &reader_);
        ASSERT_TRUE(open_text(bad));
        char token[TOKEN_SIZE];
        int length = 0, rc = 0;
        bool eof = false;
        while ((rc = next_token(&reader_, token, &length, &eof)) == 1 || rc == 2) {
        }
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(reader_.status.code, SEARCH_LINE_TOO_LONG);
        EXPECT_EQ(reader_.line_number, 10001u);
        source_close(&file_);
    }
}

// Random texts of the characters that matter to the reader, read three
// ways: word by word, watched, and with every line trimmed and normalised
// beforehand (both then off). All three find the same hits on the same
// prepared lines.
TEST_F(MatchTest, RandomTextsReadAlike) {
    const char* pieces[] = {"ab", "a", "b", " ", "\t", "/", "*", "\"", "'", "\\", "\n", "\n",
                            "#include ", "#", "[", "]", "0", ".", "->", "x", "  ", "ab.b", "<", ">"};
    const char* idents[] = {"ab", "a b", "ab.b", "b", "a->b"};
    TestRandom random(12345);
    auto next = [&random](uint32_t n) { return random.below(n); };
    // The text with each line trimmed of blanks and normalised.
    auto prepared = [](const std::string& text) {
        std::string out, line;
        auto flush = [&](bool nl) {
            size_t a = line.find_first_not_of(' ');
            line = a == std::string::npos ? "" : line.substr(a);
            if (!nl) line.erase(line.find_last_not_of(' ') + 1);
            std::string n;
            for (char c : line) {
                if (c == '\t') c = ' ';
                if (c == ' ' && !n.empty() && (n.back() == ' ' || n.back() == '[')) continue;
                if (c == ']' && !n.empty() && n.back() == ' ') n.pop_back();
                n += c;
            }
            out += n + (nl ? "\n" : "");
            line.clear();
        };
        for (char c : text) {
            if (c == '\n') flush(true);
            else line += c;
        }
        if (!line.empty()) flush(false);
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (uint32_t i = 0, n = next(300); i < n; ++i) text += pieces[next(24)];
        const char* id = idents[next(5)];
        watch_ = false;
        reader_.normalise = true;
        std::string plain = scan(id, text);
        watch_ = true;
        EXPECT_EQ(scan(id, text), plain) << text;
        watch_ = false;
        reader_.normalise = false;
        reader_.trim = false;
        EXPECT_EQ(scan(id, prepared(text)), plain) << text;
        reader_.normalise = true;
        reader_.trim = true;
    }
}

// Line counts and hits of the watched reader against the word-by-word one
// on generated C-like files of every size up to a few read blocks: CR LF
// and LF line ends, a last line with and without its line end, a Ctrl-Z
// end, lines of exactly the longest length, and the empty file.
TEST_F(MatchTest, WatchedReadingCountsEveryLine) {
    const char* lines[] = {"int x;", "  y = z;", "", "\t", "foo(a);", "/* c */", "s = \"q\";",
                           "#define N 1", "a[i] = b;", "    return 0;"};
    TestRandom random(777);
    auto next = [&random](uint32_t n) { return random.below(n); };
    const std::string longest(SOURCE_LINE_SIZE - 2, 'q');
    for (int round = 0; round < 60; ++round) {
        std::string text;
        // Sizes around the read block and its multiples, and small ones.
        size_t target = round < 40 ? (size_t)(LINE_READER_BLOCK * (1 + round % 3)) - 64 + next(128)
                                   : next(400);
        bool crlf = next(2) == 1;
        uint32_t expected = 0;
        while (text.size() < target) {
            uint32_t k = next(12);
            text += k == 10 ? longest : k == 11 ? std::string(1 + next(40), 'w') : lines[k];
            text += crlf ? "\r\n" : "\n";
            ++expected;
        }
        switch (next(4)) {
        case 0: text += "last"; ++expected; break;     // no line end
        case 1: text += "\x1a ignored\n"; break;     // the end of a text file
        default: break;
        }
        std::string plain_hits, watched_hits;
        uint32_t counted[2] = {};
        for (int w = 0; w < 2; ++w) {
            watch_ = w == 1;
            reader_.total_lines = 0;
            (w ? watched_hits : plain_hits) = scan("foo", text);
            counted[w] = reader_.total_lines;
        }
        EXPECT_EQ(watched_hits, plain_hits) << round;
        EXPECT_EQ(counted[0], expected) << round;
        EXPECT_EQ(counted[1], expected) << round;
    }
    watch_ = true;
    reader_.total_lines = 0;
    EXPECT_EQ(scan("foo", ""), "");
    EXPECT_EQ(reader_.total_lines, 0u);
}

// What the reader's tokens make of a file, read word by word: the hits,
// the include names read (or a refused delimiter), the lines counted and
// whether a line was too long. (The job's own loop over the tokens is
// checked end to end against a model of the rules, in
// tests/srcfind/test_scan_model.cpp.)
struct WordScan {
    int hits = 0;
    int includes = 0;
    bool bad_include = false;
    bool too_long = false;
    uint32_t lines = 0;
};

// A file called cold (no watched form, no include word with an effect) is
// only counted by the identifier job. On random C-like files, the reader's
// tokens must then give nothing but the same number of lines, and the count
// stops at a line too long exactly when the reader refuses one.
TEST_F(MatchTest, ColdFilesYieldOnlyTheirLines) {
    const char* pieces[] = {"foo", "fo\\o", "f/**/oo", "fo\"\"o", "a.b", "a->b", "a[i].b", "x", " ",
                            "\t", "\n", "\n", "\r\n", "#include <h.h>", "#include \"q.h\"",
                            "#include\t <t>", "#include", "#include M", "#include ]", "#inc/**/lude <a>",
                            "#inc\\lude <a>", "#\\\ninclude <a>", "#if X", "#define S(a) #a",
                            "\"%#x\"", "#", "##", "FoO", "A.B", "#\"", "\"include M", "'include <a>", "/*", "*/", "//", "'#'", "\\", "include", "<", "\""};
    const int piece_count = (int)(sizeof pieces / sizeof pieces[0]);
    const char* idents[] = {"foo", "a.b", "x"};
    TestRandom random(4242);
    auto next = [&random](uint32_t n) { return random.below(n); };
    auto watch_table = [&](const char* id, bool case_option) {
        table_ = IdentTable{};
        table_.case_option = case_option;
        reader_.case_option = case_option;
        SearchStatus st;
        EXPECT_EQ(ident_list_from_arg(&table_, id, &st), SEARCH_OK);
        reader_.qualified = table_.qualified_mode > 0;
        reader_watch_clear(&reader_);
        reader_.watch_auto = false;
        ident_watch(&table_, &reader_);
    };
    auto word_scan = [&](const std::string& text) {
        WordScan w;
        if (!open_text(text)) return w;
        ident_begin_file(&table_);
        table_.last_cleared_line = 0;
        char token[TOKEN_SIZE];
        int length = 0;
        bool eof = false;
        while (!eof) {
            int rc = next_token(&reader_, token, &length, &eof);
            if (rc < 0) w.too_long = reader_.status.code == SEARCH_LINE_TOO_LONG;
            if (rc != 1) break;
            bool include = length == 8 && strcmp(token, "#include") == 0;
            if (include) {
                SearchStatus st;
                if (include_name(&reader_, token, sizeof token, &st) != SEARCH_OK) {
                    w.bad_include = true;
                    break;
                }
                ++w.includes;
                length = (int)strlen(token);
            }
            w.hits += ident_match_token(&table_, &reader_, token, length, include, nullptr, nullptr);
        }
        w.lines = reader_.line_number;
        source_close(&file_);
        return w;
    };
    int cold_files = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (uint32_t i = 0, n = 1 + next(40); i < n; ++i) text += pieces[next(piece_count)];
        // Now and then a line of the longest length or just past it (not
        // the first: that one is refused when the file is opened).
        if (next(8) == 0) text += "\n" + std::string(SOURCE_LINE_SIZE - 2 + next(3), 'z') + "\n";
        const char* id = idents[next(3)];
        const bool follow = next(2) == 1;
        watch_table(id, next(3) == 0);
        WordScan plain = word_scan(text);
        if (!open_text(text)) continue;
        ASSERT_EQ(line_reader_load(&reader_.in, 1u << 20), 1);
        bool cold = reader_rest_is_cold(&reader_, follow);
        // Counted in pieces of a few bytes or all at once.
        const uint32_t piece = next(2) ? 16 : 1u << 20;
        uint32_t lines = 1;
        int rc = 0;
        while (rc == 0) {
            uint32_t n = 0;
            rc = line_count_plain(&reader_.in, SOURCE_LINE_SIZE, piece, &n);
            lines += n;
        }
        source_close(&file_);
        SCOPED_TRACE(text);
        // The count stops where the reader refuses a line, and counts the
        // lines before it. (A refused include ends the scan before.)
        if (!plain.bad_include) {
            EXPECT_EQ(rc < 0, plain.too_long) << id;
            EXPECT_EQ(lines, plain.lines) << id;
        }
        if (!cold) continue;
        ++cold_files;
        EXPECT_EQ(plain.hits, 0) << id;
        EXPECT_FALSE(plain.bad_include) << id;
        if (follow) {
            EXPECT_EQ(plain.includes, 0) << id;
        }
    }
    EXPECT_GT(cold_files, 100);
}

TEST_F(MatchTest, WholeWordAt) {
    ASSERT_TRUE(open_text("ab_c a.b\n"));
    const uint8_t* plain = ident_class(false);
    const uint8_t* qualified = ident_class(true);
    EXPECT_EQ(whole_word_at(&reader_, 4, 0, plain), 1);
    EXPECT_EQ(whole_word_at(&reader_, 2, 0, plain), 0);   // followed by '_'
    EXPECT_EQ(whole_word_at(&reader_, 1, 7, plain), 1);   // "b" after '.'
    EXPECT_EQ(whole_word_at(&reader_, 1, 7, qualified), 0);
    EXPECT_EQ(whole_word_at(&reader_, 3, 5, plain), 1);   // ends before the line end
}

}  // namespace
