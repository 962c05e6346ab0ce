// End-to-end runs of srcdoc (and of srcfunc before it) in a scratch drive:
// drive C is a fresh directory holding the database, the current
// directory at its root; drive D is the build tree, so that the programs,
// the suite's screen file beside them and the command interpreter zavsh
// have DOS paths. The programs run headless with a key script and a
// screen log.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/docjobs/analysis_fixture.h"
#include "tests/support/program_call.h"
#include "tests/support/scratch_dir.h"

struct SuiteRun : ProgramRun {
    std::string screens;    // the screen log of the run
};

class SrcdocRun : public AnalysisScratch {
protected:
    std::string more_drives_;   // ";X:HOSTDIR..." entries after C and D
    std::vector<std::pair<std::string, std::string>> more_env_;

    void SetUp() override {
        AnalysisScratch::SetUp();
        db_close();
    }

    std::vector<std::pair<std::string, std::string>> env(const std::string& keys) const {
        std::vector<std::pair<std::string, std::string>> e = {
                {"ZAV_DRIVES", "C:" + root_.string() + ";D:" + ZAV_BINARY_DIR + more_drives_},
                {"DBPATH", "C:\\"},
                {"COMSPEC", "D:\\SUITE\\ZAVSH"},
                {"ZAV_CONSOLE", "headless"},
                {"ZAV_CLOCK", "2007-03-04 10:20:30"},
                {"ZAV_SCREEN_LOG", (root_ / "screen.log").string()},
                {"ZAV_KEYS", keys}};
        e.insert(e.end(), more_env_.begin(), more_env_.end());
        return e;
    }

    // srcdoc with the suite marker, `job` (none when empty) and `args`.
    SuiteRun srcdoc(const std::string& job, const std::vector<std::string>& args, const std::string& keys) {
        std::vector<std::string> all{"*ZAV*"};
        if (!job.empty()) all.push_back(job);
        all.insert(all.end(), args.begin(), args.end());
        return run_suite("srcdoc", all, keys);
    }

    SuiteRun run_suite(const std::string& program, const std::vector<std::string>& args, const std::string& keys) {
        fs::remove(root_ / "screen.log");
        SuiteRun r;
        ProgramCall call{.argv = {std::string(ZAV_SUITE_DIR) + "/" + program}, .clean_env = true};
        call.argv.insert(call.argv.end(), args.begin(), args.end());
        for (const auto& [name, value] : env(keys)) call.env.push_back(name + "=" + value);
        static_cast<ProgramRun&>(r) = program_output(call, root_);
        r.screens = slurp(root_ / "screen.log");
        return r;
    }

    // srcfunc over `args`; expects it to succeed.
    void analyse(const std::vector<std::string>& args) {
        SuiteRun r = run_suite("srcfunc", args, "");
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // Opens the database for a check and closes it again.
    template <typename F>
    void with_database(F f) {
        ASSERT_EQ(db_open("C:\\ZAV", 1, 0, 0), 0);
        f();
        db_close();
    }

    void set_config_text(int offset, int width, const std::string& text) {
        with_database([&] {
            uint8_t* c = set_open(SET_CONFIG);
            ASSERT_EQ(rec_first(SET_CONFIG), 1);
            put(c, offset, width, text);
            rec_update(SET_CONFIG);
            set_close(SET_CONFIG);
        });
    }

    std::string config_text(int offset, int width) {
        std::string t;
        with_database([&] {
            uint8_t* c = set_open(SET_CONFIG);
            EXPECT_EQ(rec_first(SET_CONFIG), 1);
            t = text(c, offset, width);
            set_close(SET_CONFIG);
        });
        return t;
    }
};
