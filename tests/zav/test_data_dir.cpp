// Where zav keeps its data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "programs/zav/data_dir.h"

namespace {

// Sets or (null) unsets a variable for the test's length.
class EnvSet {
public:
    // The old value is copied before setenv or unsetenv, which may invalidate the pointer getenv
    // returned. had_ tells a variable that was unset from one that was empty.
    EnvSet(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvSet() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(DataDir, TheDirectoryComesFromZavDataThenXdgThenHome) {
    std::string cwd = std::filesystem::current_path().string();
    struct Case {
        const char *zav_data, *xdg, *home;
        std::string want;   // "" refused
    };
    // An empty variable counts as unset: "" for ZAV_DATA falls through to /x, giving /x/zav.
    // ZAV_DATA is used as the directory itself, made absolute and normalised, while the other two
    // get a subdirectory added.
    const Case cases[] = {
        {"/a/b/../c//", "/x", "/h", "/a/c"},
        {"rel/dir/", nullptr, nullptr, cwd + "/rel/dir"},
        {"", "/x", "/h", "/x/zav"},
        {nullptr, "", "/h", "/h/.local/share/zav"},
        {nullptr, nullptr, nullptr, ""},
        {"/", nullptr, nullptr, "/"},
    };
    for (const Case& c : cases) {
        // Destroyed at the end of each round, so no case sees the variables of the one before.
        EnvSet a("ZAV_DATA", c.zav_data), b("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        std::string dir, message;
        int rc = zav_data_dir(&dir, &message);
        if (c.want.empty()) {
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(message, "no data directory: set ZAV_DATA (or HOME)");
        } else {
            EXPECT_EQ(rc, 0) << message;
            EXPECT_EQ(dir, c.want);
        }
    }
}

}  // namespace
