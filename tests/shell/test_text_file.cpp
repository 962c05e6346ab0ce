// The line reader's limits and the text mode of the files it reads.
#include "shell/text_file.h"

#include "platform/dos_error.h"
#include "platform/dos_files.h"

#include "platform/console.h"
#include "screen/screen_file.h"
#include "screen/toolkit.h"
#include "shell_fixture.h"

using ReadLine = ShellScratch;

// A buffer of 255 takes 253 characters, the line end and the terminating zero. CR LF is read as a
// single newline.
TEST_F(ReadLine, LinesUpToTheLimitWithTheirLineEnds) {
    std::string at_limit(253, 'a');
    // The Ctrl-Z stands in a literal of its own because the a and f of "after" would otherwise be
    // read as more hex digits.
    write("T.TXT", at_limit + "\r\nshort\n\nlast" + "\x1A" + "after the end\n");
    TextFile f;
    ASSERT_EQ(text_file_open(&f, "T.TXT"), 1);
    char buf[255];
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_EQ(std::string(buf), at_limit + "\n");
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_STREQ(buf, "short\n");
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_STREQ(buf, "\n");
    // The last line has no line end; a Ctrl-Z ends the file.
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(read_line(buf, sizeof buf, &f), nullptr);
    text_file_close(&f);
}

// A reader that copies a source keeps every byte: a Ctrl-Z is a character
// there, and a zero byte counts in the line's length. A failed read is no
// end of the file: the line under way is not handed out as the last one.
TEST_F(ReadLine, ACopyingReaderKeepsEveryByteAndTellsAFailedRead) {
    write("S.C", std::string("a\0b\n\x1A\nrest\r\n", 12));
    TextFile f;
    ASSERT_EQ(text_file_open(&f, "S.C"), 1);
    f.keep_ctrl_z = true;
    char buf[255];
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(f.line_length)), std::string("a\0b\n", 4));
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_STREQ(buf, "\x1A\n");
    ASSERT_NE(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_STREQ(buf, "rest\n");
    EXPECT_TRUE(f.line_crlf);
    EXPECT_EQ(read_line(buf, sizeof buf, &f), nullptr);
    EXPECT_FALSE(f.read_failed);
    text_file_close(&f);

    // Lines of 99 characters over two blocks; the read of the second fails.
    std::string lines;
    while (lines.size() < 2 * TEXT_FILE_BLOCK) lines += std::string(98, 'x') + "\n";
    write("S.C", lines);
    ASSERT_EQ(text_file_open(&f, "S.C"), 1);
    dos_fail_after('r', 1, DOS_ACCESS_DENIED);
    int whole = 0;
    while (read_line(buf, sizeof buf, &f)) {
        EXPECT_EQ(std::string(buf), std::string(98, 'x') + "\n") << "line " << whole + 1;
        ++whole;
    }
    dos_fail_after('r', -1, 0);
    EXPECT_TRUE(f.read_failed);
    EXPECT_EQ(whole, TEXT_FILE_BLOCK / 99);
    text_file_close(&f);
}

// The limit is the size less two, with or without a line end: 254 characters are refused for size
// 255 even where no newline follows. The message names the size, not that limit.
TEST_F(ReadLine, ALongerLineEndsTheProgramThroughTheErrorBox) {
    make_screen_file();
    struct Case {
        std::string line;
        int size;
        const char* message;
    } cases[] = {
        {std::string(254, 'b') + "\n", 255, "Can't process line with more than 255 characters."},
        {std::string(254, 'b'), 255, "Can't process line with more than 255 characters."},
        {std::string(79, 'c') + "\n", 80, "Can't process line with more than 80 characters."},
    };
    for (const Case& k : cases) {
        write("LONG.TXT", k.line);
        fs::path log = root_ / "screen.log";
        fs::remove(log);
        // The exit happens in a child process, so the console and toolkit are set up inside it.
        // The log file is what carries its screen back to the test.
        EXPECT_EXIT(
            {
                console_use_script("<Enter>");
                console_set_screen_log(log.c_str(), false);
                toolkit_init();
                screen_file_open("ZAV.SCN");
                TextFile f;
                text_file_open(&f, "LONG.TXT");
                char buf[255];
                read_line(buf, k.size, &f);
            },
            ::testing::ExitedWithCode(1), "");
        std::string shown = slurp(log);
        EXPECT_NE(shown.find(k.message), std::string::npos) << shown;
        // The detail line: the start of the line, as much as the box shows.
        EXPECT_NE(shown.find(k.line.substr(0, 67)), std::string::npos);
    }
}
