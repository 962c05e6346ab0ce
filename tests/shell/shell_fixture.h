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

namespace fs = std::filesystem;

class ShellScratch : public ::testing::Test {
protected:
    fs::path root_;
    std::string old_cwd_;

    void SetUp() override {
        char tmpl[] = "/tmp/zav_shell_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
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
        fs::remove_all(root_);
    }

    void map_drives(const std::string& map) {
        setenv("ZAV_DRIVES", map.c_str(), 1);
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
    }

    void write(const std::string& rel, const std::string& content) {
        fs::path p = root_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The suite's dictionary, opened, with every set's files made.
    void open_database() {
        fs::copy_file(fs::path(ZAV_SUITE_DIR) / "ZAV.DB", root_ / "ZAV.DB");
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
    }

    // Compiles the fixture screens (the error box is screen 4) to ZAV.SCN.
    void make_screen_file() {
        std::string cmd = std::string(ZAV_BINARY_DIR) + "/tools/scnc -o " + (root_ / "ZAV.SCN").string() +
                          " " + ZAV_SOURCE_DIR + "/tests/srcfind/fixtures/search_screens.scr";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};
