// A scratch directory tree for the DOS service tests: made under the temp
// directory, removed with everything in it at the end, and mapped as DOS
// drives through ZAV_DRIVES.
#pragma once
#include "platform/dos_drives.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"

struct DosScratch {
    std::string old_cwd = fs::current_path().string();
    ScratchDir scratch{"zavdos"};
    std::string root = scratch.path().string();

    DosScratch() = default;
    ~DosScratch() {
        std::error_code ec;
        fs::current_path(old_cwd, ec);
        unsetenv("ZAV_DRIVES");
        std::string err;
        drives_init(&err);
    }
    DosScratch(const DosScratch&) = delete;
    DosScratch& operator=(const DosScratch&) = delete;

    std::string path(const std::string& rel) const { return rel.empty() ? root : root + "/" + rel; }
    void dir(const std::string& rel) const { mkdir(path(rel).c_str(), 0777); }
    void file(const std::string& rel, const std::string& content = "", mode_t mode = 0666) const {
        int fd = open(path(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << rel;
        ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(fd);
        chmod(path(rel).c_str(), mode);
    }
    // Maps drives: "C:" + path(a) etc. Relative entries are taken below root.
    void map(const std::string& drives) const {
        setenv("ZAV_DRIVES", drives.c_str(), 1);
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
    }
};
