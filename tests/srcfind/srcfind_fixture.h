// A scratch suite for end-to-end runs of srcfind: drive C is a fresh
// directory holding the database (the suite's dictionary, reset to its
// defaults) and a screen file compiled from the fixture screens; drive D
// is the build tree, so that the program and this test have a DOS path.
// Runs the real program headless and reads back its records and screens.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "db/db.h"
#include "db/db_bytes.h"
#include "platform/dos_drives.h"
#include "shell/suite_files.h"
#include "tests/support/program_call.h"
#include "tests/support/scratch_dir.h"


struct RunResult {
    int status = -1;        // exit status; -1 when the program did not exit normally
    std::string out;        // standard output
    std::string err;        // standard error
    std::string screens;    // the screen log
};

// A record read back, with accessors by offset.
struct Rec {
    std::vector<uint8_t> bytes;
    uint32_t u32(int off) const { return le32(&bytes[off]); }
    uint16_t u16(int off) const { return le16(&bytes[off]); }
    std::string text(int off, int width) const {
        const char* p = reinterpret_cast<const char*>(&bytes[off]);
        return std::string(p, strnlen(p, width));
    }
    uint8_t cell_char(int cells, int i) const { return bytes[cells + 2 * i]; }
    uint8_t cell_attr(int cells, int i) const { return bytes[cells + 2 * i + 1]; }
};

class SrcfindRun : public ::testing::Test {
protected:
    ScratchDir scratch_{"zav_srcfind"};
    fs::path root_ = scratch_.path();
    std::string old_cwd_;
    std::vector<std::pair<std::string, std::string>> env_;

    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        old_cwd_ = fs::current_path().string();
        fs::current_path(root_);
        fs::copy_file(fs::path(ZAV_SUITE_DIR) / "ZAV.DB", root_ / "ZAV.DB");
        ASSERT_EQ(compile_screens({fs::path(ZAV_SOURCE_DIR) / "tests/srcfind/fixtures/search_screens.scr"},
                                  root_ / "ZAV.SCN"),
                  0);
        drives_ = "C:" + root_.string() + ";D:" + ZAV_BINARY_DIR;
        setenv("ZAV_DRIVES", drives_.c_str(), 1);
        std::string err;
        ASSERT_TRUE(drives_init(&err)) << err;
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
        reset_suite_data();
        db_close();
        env_ = {{"ZAV_DRIVES", drives_},
                {"DBPATH", "C:\\"},
                {"ZAV_CONSOLE", "headless"},
                {"ZAV_SCREEN_LOG", (root_ / "screen.log").string()},
                {"ZAV_CLOCK", "2026-03-04 10:20:30"},
                {"ZAV_KEYS", "<idle 100000><Enter>"}};
    }

    void TearDown() override {
        db_close();
        fs::current_path(old_cwd_);
        unsetenv("ZAV_DRIVES");
        std::string err;
        drives_init(&err);
    }

    void setvar(const std::string& name, const std::string& value) {
        for (auto& [n, v] : env_)
            if (n == name) {
                v = value;
                return;
            }
        env_.emplace_back(name, value);
    }

    void write(const std::string& rel, const std::string& content) { scratch_.write(rel, content); }

    // Runs build/suite/srcfind with exactly these arguments after the
    // program name, in the scratch directory, with the environment above.
    RunResult run(const std::vector<std::string>& args) {
        fs::remove(root_ / "screen.log");
        ProgramCall call{.argv = {std::string(ZAV_SUITE_DIR) + "/srcfind"}, .clean_env = true};
        call.argv.insert(call.argv.end(), args.begin(), args.end());
        for (const auto& [n, v] : env_) call.env.push_back(n + "=" + v);
        ProgramRun done = program_output(call, root_);
        RunResult r;
        r.status = done.status;
        r.out = std::move(done.out);
        r.err = std::move(done.err);
        r.screens = slurp(root_ / "screen.log");
        return r;
    }

    // The records of a set in the order of its key 0 (output line order).
    std::vector<Rec> records(int set) {
        std::vector<Rec> out;
        EXPECT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
        uint8_t* buf = set_open(set);
        int len = set_record_length(set);
        for (int ok = rec_first(set); ok; ok = rec_next(set)) out.push_back(Rec{{buf, buf + len}});
        set_close(set);
        db_close();
        return out;
    }

    Rec config() {
        std::vector<Rec> c = records(SET_CONFIG);
        EXPECT_EQ(c.size(), 1u);
        return c.empty() ? Rec{std::vector<uint8_t>(4000)} : c[0];
    }

    // Puts the suite's own screen file in place of the fixture screens;
    // false when the build has none.
    bool use_suite_screens() {
        fs::path suite = fs::path(ZAV_SUITE_DIR) / "ZAV.SCN";
        if (!fs::exists(suite)) return false;
        fs::copy_file(suite, root_ / "ZAV.SCN", fs::copy_options::overwrite_existing);
        return true;
    }

    // Empties a set between runs (its key order mixes the runs).
    void clear_set(int set) {
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
        empty_set(set);
        db_close();
    }

    // Changes bytes of the configuration record.
    void patch_config(int offset, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
        uint8_t* buf = set_open(SET_CONFIG);
        ASSERT_EQ(rec_first(SET_CONFIG), 1);
        memcpy(buf + offset, bytes.data(), bytes.size());
        ASSERT_EQ(rec_update(SET_CONFIG), 1);
        set_close(SET_CONFIG);
        db_close();
    }

private:
    std::string drives_;
};

// Texts of the records of a set, one per output line.
inline std::vector<std::string> texts_of(const std::vector<Rec>& recs, int text_offset) {
    std::vector<std::string> t;
    for (const Rec& r : recs) t.push_back(r.text(text_offset, OUTPUT_TEXT_SIZE));
    return t;
}
