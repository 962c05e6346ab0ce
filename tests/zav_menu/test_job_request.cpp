// The menu's jobs: what a form makes of the command line, where the menu
// goes after the module's end, the picker's paths and the kept values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "programs/zav/menu/picker_path.h"
#include "programs/zav/menu/form_memory.h"
#include "programs/zav/menu/job_request.h"

namespace {

TEST(JobArgs, AFormGivesTheCommandLineOfItsJob) {
    struct Case {
        MenuJob job;
        JobFields fields;
        const char* options;
        std::vector<std::string> globs;
        std::vector<std::string> operands;
    };
    const Case cases[] = {
        {JOB_FIND, {"  list_find list_add ", "src \"my dir\" @files.lst", "", JOB_BIT_CASE | JOB_BIT_BLANKS}, "CW", {},
         {"list_find list_add", "src", "my dir", "@files.lst"}},
        // Only the letters the job's command takes.
        {JOB_TEXT, {"count*", "*.c", "", 0xF}, "CTW", {}, {"count*", "*.c"}},
        {JOB_REPLACE_SEARCH, {"list_add", ".", "*.c !old/*", 0xF}, "I", {"*.c", "!old/*"}, {"list_add", "."}},
        {JOB_ANALYSE, {"ignored", "a.c b.c", "", 0xF}, "", {}, {"a.c", "b.c"}},
        {JOB_FILE_TIMES, {"", "", "", 0}, "", {}, {}},   // the module's form asks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(job_word(c.job));
        ZavArgs args;
        std::string message;
        ASSERT_EQ(job_args(c.job, c.fields, &args, &message), 0) << message;
        EXPECT_EQ(args.options, c.options);
        EXPECT_EQ(args.globs, c.globs);
        EXPECT_EQ(args.operands, c.operands);
    }
}

TEST(JobArgs, WhatAJobNeedsIsAskedFor) {
    struct Case {
        MenuJob job;
        JobFields fields;
        const char* said;
    };
    const Case cases[] = {
        {JOB_FIND, {"   ", "a.c", "", 0}, "Give the identifiers to search for"},
        {JOB_TEXT, {"", "a.c", "", 0}, "Give the texts to search for"},
        {JOB_REPLACE_SEARCH, {"", "a.c", "", 0}, "Give the identifier to replace"},
        {JOB_FIND, {"x", "  ", "", 0}, "Give the files"},
        {JOB_ANALYSE, {"", "", "", 0}, "Give the files"},
        {JOB_FIND, {"x", "\"open", "", 0}, "The files: "},
        {JOB_FIND, {"x", "a.c > b.c", "", 0}, "goes in double quotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        ZavArgs args;
        std::string message;
        EXPECT_EQ(job_args(c.job, c.fields, &args, &message), 1);
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
    }
    // Names the picker adds come back whole.
    std::vector<std::string> files = {"my dir", "a\"b.c", "plain.c"}, back;
    std::string message;
    ASSERT_EQ(job_split_files(job_join_files(files), &back, &message), 0);
    EXPECT_EQ(back, files);
}

TEST(JobNext, TheModulesEndDecidesWhatFollows) {
    const ModuleEndKind own = MODULE_ENDED_BY_ITSELF, left = MODULE_ENDED_LEFT;
    struct Case {
        MenuJob job;
        JobEnd end;
        JobNext next;
    };
    const Case cases[] = {
        {JOB_FIND, {0, true, 0, own, 0}, JOB_NEXT_RESULTS},
        {JOB_FIND, {1, true, 0, own, 0}, JOB_NEXT_RESULTS},      // nothing found: the view says so
        {JOB_FIND, {2, true, 0, own, 0}, JOB_NEXT_RESULTS},      // a file stopped, the others searched
        {JOB_ANALYSE, {0, true, 0, own, 0}, JOB_NEXT_RESULTS},
        {JOB_FIND, {2, true, 1, own, 0}, JOB_NEXT_MESSAGE},
        {JOB_REPLACE_SEARCH, {0, true, 2, own, 0}, JOB_NEXT_REVIEW},
        {JOB_REPLACE_SEARCH, {2, true, 2, own, 0}, JOB_NEXT_REVIEW},   // a file stopped: said, then the review
        {JOB_REPLACE_SEARCH, {1, true, 0, own, 0}, JOB_NEXT_MESSAGE},  // not found
        {JOB_ANALYSE, {2, true, 2, own, 0}, JOB_NEXT_MESSAGE},         // srcfunc left files out
        {JOB_FIND, {0, true, 9, left, 0}, JOB_NEXT_LEAVE},
        {JOB_ANALYSE, {0, true, 10, left, 0}, JOB_NEXT_MENU},
        // A fatal error's code 9 or 10 is no leaving.
        {JOB_FIND, {2, true, 9, MODULE_ENDED_FATAL, 0}, JOB_NEXT_MESSAGE},
        {JOB_FILE_TIMES, {2, true, 10, MODULE_ENDED_FATAL, 0}, JOB_NEXT_MESSAGE},
        {JOB_FILE_TIMES, {130, true, 255, own, 0}, JOB_NEXT_FORM},
        // Interrupted: what it said.
        {JOB_FIND, {130, true, 130, MODULE_ENDED_OWN_SIGNAL, 0}, JOB_NEXT_MESSAGE},
        {JOB_REPLACE_SEARCH, {130, true, 2, own, 15}, JOB_NEXT_MESSAGE},
        {JOB_FIND, {2, true, -1, MODULE_ENDED_KILLED, 0}, JOB_NEXT_MESSAGE},
        // zav refused the command before any module ran.
        {JOB_FIND, {2, false, 0, own, 0}, JOB_NEXT_FORM},
        {JOB_FIND, {64, false, 0, own, 0}, JOB_NEXT_FORM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(job_word(c.job)) + " " + std::to_string(c.end.module_status) + " " +
                     std::to_string(c.end.zav_status));
        EXPECT_EQ(job_next(c.job, c.end), c.next);
    }
}

TEST(FilePicker, PathsGoUpAndDownFromTheWorkingDirectory) {
    struct Case {
        const char* dir;
        const char* entry;
        const char* path;
    };
    const Case cases[] = {
        {"", "main.c", "main.c"}, {"src", "a.c", "src/a.c"}, {"src/lib", "..", "src"},
        {"src", "..", ""},        {"", "..", ".."},          {"..", "..", "../.."},
        {"../..", "x", "../../x"},
    };
    for (const Case& c : cases) EXPECT_EQ(file_picker_path(c.dir, c.entry), c.path) << c.dir << " " << c.entry;
}

TEST(FormMemory, ValuesComeBackAsTyped) {
    FormValues values = {{"find.what", " a  b "}, {"find.files", "x=y.c \"my dir\""}, {"text.options", "13"}};
    EXPECT_EQ(form_memory_parse(form_memory_format(values)), values);
    // Lines that are no pair, and a CR before the line end.
    FormValues read = form_memory_parse("junk\n=nameless\nfind.glob=*.c\r\nlast=1");
    EXPECT_EQ(read, (FormValues{{"find.glob", "*.c"}, {"last", "1"}}));
    // A value with a line end in it is not written (it would make two).
    EXPECT_EQ(form_memory_format({{"a", "x\ny=z"}, {"b", "1"}}), "b=1\n");

    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("form_memory_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = form_memory_path(dir.string());
    EXPECT_TRUE(form_memory_read(path).empty());   // none yet
    ASSERT_EQ(form_memory_write(path, values), 0);
    EXPECT_EQ(form_memory_read(path), values);
    EXPECT_FALSE(std::filesystem::exists(path + ".NEW"));
    std::filesystem::remove_all(dir);
    EXPECT_EQ(form_memory_write(path, values), 1);   // the directory is gone
}

}  // namespace
