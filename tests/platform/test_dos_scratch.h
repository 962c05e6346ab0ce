// A scratch directory tree for the DOS service tests: made under the temp
// directory, removed with everything in it at the end, and mapped as DOS
// drives through ZAV_DRIVES.
#pragma once
#include "platform/dos_drives.h"

#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct DosScratch {
    std::string root;
    std::string old_cwd;

    DosScratch() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zavdos.XXXXXX";
        char* made = mkdtemp(pattern.data());
        root = made ? made : "";
        char buf[4096];
        old_cwd = getcwd(buf, sizeof buf) ? buf : "/";
    }
    ~DosScratch() {
        if (chdir(old_cwd.c_str()) != 0) {}
        if (!root.empty()) nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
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
    static int remove_entry(const char* p, const struct stat*, int type, struct FTW*) {
        if (type != FTW_SL && type != FTW_SLN) chmod(p, 0700);   // links: never their targets
        return remove(p);
    }
};
