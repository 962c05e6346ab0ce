// A scratch drive for the module shell tests: drive C is a fresh
// directory (the current directory, at its root) and drive D the build
// tree, which holds this test program. Optionally a copy of the suite's
// database and a screen file made from the search tests' fixture screens.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "db/db.h"
#include "platform/dos_drives.h"
#include "tests/support/scratch_dir.h"


class ShellScratch : public ::testing::Test {
protected:
    ScratchDir scratch_{"zav_shell"};
    fs::path root_ = scratch_.path();
    std::string old_cwd_;

    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        old_cwd_ = fs::current_path().string();
        fs::current_path(root_);
        map_drives("C:" + root_.string() + ";D:" + ZAV_BINARY_DIR);
        unsetenv("DBPATH");
        unsetenv("PATH_TEST");
    }
    void TearDown() override {
        db_close();
        fs::current_path(old_cwd_);
        unsetenv("ZAV_DRIVES");
        std::string err;
        drives_init(&err);
    }

    void map_drives(const std::string& map) {
        setenv("ZAV_DRIVES", map.c_str(), 1);
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
    }

    void write(const std::string& rel, const std::string& content) { scratch_.write(rel, content); }

    // The suite's dictionary, opened, with every set's files made.
    void open_database() {
        fs::copy_file(fs::path(ZAV_SUITE_DIR) / "ZAV.DB", root_ / "ZAV.DB");
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
    }

    // Compiles the fixture screens (the error box is screen 4) to ZAV.SCN.
    void make_screen_file() {
        ASSERT_EQ(compile_screens({fs::path(ZAV_SOURCE_DIR) / "tests/srcfind/fixtures/search_screens.scr"},
                                  root_ / "ZAV.SCN"),
                  0);
    }
};
