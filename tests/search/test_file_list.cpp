#include <gtest/gtest.h>

#include <string>

#include "search/file_list.h"
#include "search_fixture.h"

namespace {

class FileListTest : public SearchScratch {
protected:
    // Every name a file argument yields, separated by blanks; "!code" for
    // an error.
    std::string names(const char* argument) {
        FileArgIter it;
        SearchStatus st;
        if (file_arg_begin(&it, argument, &st) != SEARCH_OK) return "!" + std::to_string(st.code);
        std::string out;
        char name[FILE_ARG_SIZE];
        int rc;
        while ((rc = file_arg_next(&it, name, sizeof name, &st)) == 1) {
            if (!out.empty()) out += ' ';
            out += name;
        }
        if (rc < 0) out += " !" + std::to_string(st.code);
        file_arg_end(&it);
        return out;
    }
    // Opens a source and tells "NAME AS OPENED|DIRECTORY|first line", or
    // "!code text".
    std::string open(const char* name, bool include = false) {
        SourceReader r;
        SourceFile f;
        SearchStatus st;
        int rc = open_source(include, name, &r, &f, &st);
        std::string out = rc ? "!" + std::to_string(rc) + " " + st.text
                             : std::string(f.name) + "|" + f.directory + "|" +
                                   (f.empty ? "(empty)" : r.line);
        source_close(&f);
        return out;
    }
};

TEST_F(FileListTest, DefaultExtensionAndOpenFailures) {
    write("PROG.C", "int x;\n");
    write("SRC/Util.c", "u\n");
    write("EMPTY.C", "");
    EXPECT_EQ(open("prog"), "PROG.C|C:\\|int x;\n");
    EXPECT_EQ(open("src/util"), "SRC/UTIL.C|C:\\SRC\\|u\n");
    EXPECT_EQ(open("SRC\\UTIL.C"), "SRC\\UTIL.C|C:\\SRC\\|u\n");
    EXPECT_EQ(open("empty"), "EMPTY.C|C:\\|(empty)");
    EXPECT_EQ(open("nope"), "!" + std::to_string(SEARCH_CANT_OPEN_INPUT) + " nope");
    EXPECT_EQ(open("src"), "!" + std::to_string(SEARCH_CANT_OPEN_INPUT) + " src");  // a directory
    write("PROG", "no extension\n");
    EXPECT_EQ(open("prog"), "PROG|C:\\|no extension\n");
}

TEST_F(FileListTest, NamesThatDoNotFitTheRecordsAreRefused) {
    std::string dir(40, 'd');
    std::string name = dir + "/" + std::string(20, 'n') + ".c";  // 63 characters
    write(name, "x\n");
    EXPECT_EQ(open(name.c_str()).substr(0, 1), std::string(1, name[0] - 32));
    std::string longer = dir + "/" + std::string(22, 'n') + ".c";  // 65: beyond the 64-byte field
    write(longer, "x\n");
    EXPECT_EQ(open(longer.c_str()), "!" + std::to_string(SEARCH_PATH_TOO_LONG) + " " + longer);
    // A name that fits, but not with ".C": not found as it stands.
    std::string stem = dir + "/" + std::string(22, 'n');
    EXPECT_EQ(open(stem.c_str()), "!" + std::to_string(SEARCH_CANT_OPEN_INPUT) + " " + stem);

    // A short name in a directory whose full form exceeds the 70-byte field.
    std::string deep = std::string(30, 'a') + "/" + std::string(30, 'b') + "/" + std::string(10, 'c');
    write(deep + "/x.c", "x\n");
    std::filesystem::current_path(root_ / deep);
    std::string err;
    ASSERT_TRUE(drives_init(&err)) << err;
    std::string full = "C:\\" + std::string(30, 'A') + "\\" + std::string(30, 'B') + "\\" + std::string(10, 'C') + "\\";
    EXPECT_EQ(open("x.c"), "!" + std::to_string(SEARCH_PATH_TOO_LONG) + " " + full);
}

TEST_F(FileListTest, WildcardArguments) {
    write("SRC/b.c", "b\n");
    write("SRC/a.c", "a\n");
    write("SRC/c.h", "h\n");
    std::filesystem::create_directories(root_ / "SRC" / "dir.c");
    EXPECT_EQ(names("src/*.c"), "C:\\SRC\\A.C C:\\SRC\\B.C");  // directory order, full directory
    EXPECT_EQ(names("src\\?.*"), "C:\\SRC\\A.C C:\\SRC\\B.C C:\\SRC\\C.H");
    EXPECT_EQ(names("*.xyz"), "");
    EXPECT_EQ(names("missing/*.c"), "");
    EXPECT_EQ(names("plain.c"), "plain.c");  // opened later, found or not
    // A match also comes with the search that found it, which opens it;
    // the name as opened stays the one yielded. A name given as it is has
    // no search.
    FileArgIter it;
    SearchStatus st;
    char name[FILE_ARG_SIZE];
    ASSERT_EQ(file_arg_begin(&it, "src/*.c", &st), SEARCH_OK);
    ASSERT_EQ(file_arg_next(&it, name, sizeof name, &st), 1);
    ASSERT_NE(file_arg_found(&it), nullptr);
    SourceReader r;
    SourceFile f;
    ASSERT_EQ(open_source(false, name, &r, &f, &st, file_arg_found(&it)), SEARCH_OK);
    EXPECT_STREQ(f.name, "C:\\SRC\\A.C");
    EXPECT_STREQ(r.line, "a\n");
    source_close(&f);
    file_arg_end(&it);
    ASSERT_EQ(file_arg_begin(&it, "plain.c", &st), SEARCH_OK);
    ASSERT_EQ(file_arg_next(&it, name, sizeof name, &st), 1);
    EXPECT_EQ(file_arg_found(&it), nullptr);
    file_arg_end(&it);
}

TEST_F(FileListTest, ListFiles) {
    write("LISTS/files.lst", "; project files\n\none.c\n  two.c  \n*.h\nnone.c\r\n");
    write("LISTS/one.c", "1\n");
    write("LISTS/x.h", "x\n");
    write("two.c", "2\n");
    write("one.c", "shadowed\n");
    EXPECT_EQ(names("@lists/files.lst"),
              "LISTS\\one.c two.c C:\\LISTS\\X.H none.c");
    // The list file's directory is taken in DOS form, whatever separators
    // its name was given with.
    write("LISTS/SUB/more.lst", "deep.c\n");
    write("LISTS/SUB/deep.c", "d\n");
    EXPECT_EQ(names("@lists/sub/../sub/more.lst"), "LISTS\\SUB\\..\\SUB\\deep.c");
    write("COMMENTS.LST", ";a\n\n   \n;b\n");
    EXPECT_EQ(names("@comments.lst"), "");
    EXPECT_EQ(names("@absent.lst"), "!" + std::to_string(SEARCH_CANT_OPEN_LIST));
    write("LONG.LST", "a.c\n" + std::string(79, 'f') + "\n");
    EXPECT_EQ(names("@long.lst"), "a.c !" + std::to_string(SEARCH_LINE_TOO_LONG));
}

TEST_F(FileListTest, IncludeSearch) {
    write("INC1/one.h", "1\n");
    write("INC2/two.h", "2\n");
    write("here.h", "h\n");
    setenv("INCLUDE", "c:\\inc1;;C:/INC2/", 1);
    EXPECT_EQ(open("here.h", true), "HERE.H|C:\\|h\n");
    EXPECT_EQ(open("two.h", true), "C:/INC2/TWO.H|C:\\INC2\\|2\n");
    EXPECT_EQ(open("one.h", true), "C:\\INC1\\ONE.H|C:\\INC1\\|1\n");
    // Found nowhere: the last candidate tried is named (the program's
    // directory when it has one; none in this test).
    EXPECT_EQ(open("nowhere.h", true),
              "!" + std::to_string(SEARCH_CANT_OPEN_INPUT) + " C:/INC2/nowhere.h");
    EXPECT_EQ(open("", true), "!" + std::to_string(SEARCH_CANT_FIND_INPUT) + " ");
}

TEST(IncludeQueue, EachNameOnceUpToTheLimit) {
    IncludeQueue q;
    SearchStatus st;
    EXPECT_EQ(queue_include(&q, "stdio.h", &st), SEARCH_OK);
    EXPECT_EQ(queue_include(&q, "stdio.h", &st), SEARCH_OK);
    EXPECT_EQ(queue_include(&q, "STDIO.H", &st), SEARCH_OK);  // another spelling, another entry
    EXPECT_EQ(q.count, 2);
    for (int i = 2; i < SEARCH_MAX_INCLUDES; ++i)
        ASSERT_EQ(queue_include(&q, ("h" + std::to_string(i)).c_str(), &st), SEARCH_OK);
    EXPECT_EQ(queue_include(&q, "h2", &st), SEARCH_OK);
    EXPECT_EQ(queue_include(&q, "one_more.h", &st), SEARCH_TOO_MANY_INCLUDES);
    char l1[336], l2[256];
    search_message(st, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l1, "Can't search more than 300 include files");
    EXPECT_EQ(q.count, SEARCH_MAX_INCLUDES);
    EXPECT_STREQ(q.names[0], "stdio.h");
}

}  // namespace
