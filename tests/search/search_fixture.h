// A scratch directory mapped as drive C (the current drive, at its root)
// for the search tests, removed with everything in it at the end; and a
// reader over a source text written into it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "search/file_list.h"
#include "search/source_reader.h"
#include "tests/support/scratch_dir.h"

class SearchScratch : public ::testing::Test {
protected:
    ScratchDir scratch_{"zav_search"};
    std::filesystem::path root_ = scratch_.path();
    std::string old_cwd_;

    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        old_cwd_ = std::filesystem::current_path().string();
        std::filesystem::current_path(root_);
        setenv("ZAV_DRIVES", ("C:" + root_.string()).c_str(), 1);
        unsetenv("INCLUDE");
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd_);
        unsetenv("ZAV_DRIVES");
        unsetenv("INCLUDE");
        std::string err;
        drives_init(&err);
    }

    // Writes a file below the scratch root, making its directories.
    void write(const std::string& rel, const std::string& content) { scratch_.write(rel, content); }
};

// A source text opened through the platform, read by a SourceReader the way
// the identifier scanner reads it: first line prepared, line number 1.
class ReaderScratch : public SearchScratch {
protected:
    SourceReader reader_;
    SourceFile file_;

    void TearDown() override {
        source_close(&file_);
        SearchScratch::TearDown();
    }
    // False when the text is empty.
    bool open_text(const std::string& text, const char* name = "T.C") {
        write(name, text);
        SearchStatus st;
        EXPECT_EQ(open_source(false, name, &reader_, &file_, &st), SEARCH_OK) << st.text;
        if (file_.empty) return false;
        prepare_line(&reader_);
        reader_.line_number = 1;
        reader_.total_lines++;
        return true;
    }
};
