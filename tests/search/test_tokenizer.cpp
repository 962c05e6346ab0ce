#include <gtest/gtest.h>

#include <string>

#include "search_fixture.h"

namespace {

class TokenizerTest : public ReaderScratch {
protected:
    // The words of a text as "word@line", separated by blanks. After
    // "#include" the include name follows as "<name>", or "!c" when its
    // delimiter is refused.
    std::string words(const std::string& text, bool qualified = false) {
        reader_.qualified = qualified;
        if (!open_text(text)) return "";
        std::string out;
        char token[TOKEN_SIZE];
        int length = 0;
        bool eof = false;
        for (int guard = 0; guard < 1000; ++guard) {
            int rc = next_token(&reader_, token, &length, &eof);
            if (rc != 1) break;
            EXPECT_EQ(length, (int)strlen(token));
            if (!out.empty()) out += ' ';
            out += std::string(token) + "@" + std::to_string(reader_.line_number);
            if (std::string(token) == "#include") {
                char name[TOKEN_SIZE];
                SearchStatus st;
                if (include_name(&reader_, name, sizeof name, &st) == SEARCH_OK)
                    out += std::string(" <") + name + ">";
                else
                    out += std::string(" !") + (char)st.number;
            }
            if (eof) break;
        }
        source_close(&file_);
        return out;
    }
};

TEST_F(TokenizerTest, WordsNumbersAndDirectives) {
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        {"int main(void) { return 0x1F + 1e5 + 10 + x10; }\n",
         "int@1 main@1 void@1 return@1 e5@1 x10@1"},
        {"#define MAX 3\n# if X\n#ifdef Y\n", "MAX@1 if@2 X@2 Y@3"},
        {"a /* b */ \"c\" 'd' e // f\ng\n", "a@1 e@1 g@2"},
        {"count_in counter _x\n", "count_in@1 counter@1 _x@1"},
        {"a/b\n", "ab@1"},                      // a '/' that starts no comment is swallowed
        {"foo\\\nbar\n", "foo@2 bar@2"},        // ended by the second sighting of the line end
        {"x#include <a.h>\n", "x@1 include@1 a@1 h@1"},
        {"x\na\\ ]b\n", "x@1 ab@2"},           // normalised first: the backslash hides the ']'
        {"x\n/* c\n*/ a\\ ]b\n", "x@1 ab@3"},
        {"last", "last@1"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(words(c.text), c.words) << c.text;
}

TEST_F(TokenizerTest, QualifiedModeJoinsMemberAccesses) {
    EXPECT_EQ(words("p->next = a.b[i].c - 1;\n", true), "p->next@1 a.b@1 i@1 c@1");
    EXPECT_EQ(words("p->next = a.b;\n"), "p@1 next@1 a@1 b@1");
}

TEST_F(TokenizerTest, LongWordsAreCut) {
    std::string word(100, 'w');
    EXPECT_EQ(words(word + " z\n"), std::string(TOKEN_MAX, 'w') + "@1 z@1");
}

TEST_F(TokenizerTest, IncludeNames) {
    struct Case {
        const char* text;
        const char* words;
    } cases[] = {
        {"#include <stdio.h>\nx\n", "#include@1 <stdio.h> x@2"},
        {"#include \t\"my file.h\" y\n", "#include@1 <myfile.h> y@1"},
        {"#include<sys/stat.h>\n", "#include@1 <sys/stat.h>"},     // delimiter right after the keyword
        {"#include\"a.h\"\n", "#include@1 <a.h>"},
        {"#include >odd>\n", "#include@1 <odd>"},
        {"#include <abc\nnext\n", "#include@1 <abc> next@2"},      // no closing delimiter: ends at the line end
        {"#include MACRO_NAME\n", "#include@1 !M MACRO_NAME@1"},
        {"#include\n", "#include@1 !\n"},
        {"x\n#include ]  \"a.h\"\n", "x@1 #include@2 <a.h>"},  // read as #include] "a.h"
    };
    for (const Case& c : cases) EXPECT_EQ(words(c.text), c.words) << c.text;
}

// Lines after the first are normalised when a word of them is returned:
// the line then reads as prepared, the cursor on the same character.
TEST_F(TokenizerTest, LinesAreShownPrepared) {
    ASSERT_TRUE(open_text("first\n  x\t\t= [ y ];\n#include\t< a\tb.h >\n"));
    char token[TOKEN_SIZE];
    int length = 0;
    bool eof = false;
    ASSERT_EQ(next_token(&reader_, token, &length, &eof), 1);
    ASSERT_EQ(next_token(&reader_, token, &length, &eof), 1);
    EXPECT_STREQ(token, "x");
    EXPECT_STREQ(reader_.line, "x = [y];\n");
    EXPECT_EQ(reader_.line[reader_.cursor], '=');
    ASSERT_EQ(next_token(&reader_, token, &length, &eof), 1);
    EXPECT_STREQ(token, "y");
    ASSERT_EQ(next_token(&reader_, token, &length, &eof), 1);
    EXPECT_STREQ(token, "#include");
    char name[TOKEN_SIZE];
    SearchStatus st;
    ASSERT_EQ(include_name(&reader_, name, sizeof name, &st), SEARCH_OK);
    EXPECT_STREQ(name, "ab.h");
    source_close(&file_);

    // Without normalisation the tab stays in the name.
    reader_.normalise = false;
    ASSERT_TRUE(open_text("first\n#include\t< a\tb.h >\n"));
    ASSERT_EQ(next_token(&reader_, token, &length, &eof), 1);
    ASSERT_EQ(next_token(&reader_, token, &length, &eof), 1);
    ASSERT_EQ(include_name(&reader_, name, sizeof name, &st), SEARCH_OK);
    EXPECT_STREQ(name, "a\tb.h");
}

TEST_F(TokenizerTest, IncludeNameIsCutToItsBuffer) {
    ASSERT_TRUE(open_text("#include <" + std::string(120, 'n') + ">\n"));
    char token[TOKEN_SIZE];
    int length = 0;
    bool eof = false;
    ASSERT_EQ(next_token(&reader_, token, &length, &eof), 1);
    char name[50];
    SearchStatus st;
    ASSERT_EQ(include_name(&reader_, name, sizeof name, &st), SEARCH_OK);
    EXPECT_EQ(std::string(name), std::string(49, 'n'));
    EXPECT_EQ(next_token(&reader_, token, &length, &eof), 0);
}

}  // namespace
