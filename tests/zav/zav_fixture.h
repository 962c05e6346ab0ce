// Runs the real zav of the suite directory in a scratch directory, with
// its own data directory, and captures what it prints and its exit status.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_call.h"
#include "tests/support/scratch_dir.h"

extern char** environ;

// The pid of the first child of `parent`, 0 while it has none.
inline pid_t child_of(pid_t parent) {
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    long pid = 0;
    in >> pid;
    return static_cast<pid_t>(pid);
}

// Whether process `pid` holds a descriptor on a file whose path ends in `name`.
inline bool has_open(pid_t pid, const std::string& name) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::string target = fs::read_symlink(e.path(), ec).string();
        if (!ec && target.size() >= name.size() && target.compare(target.size() - name.size(), name.size(), name) == 0)
            return true;
    }
    return false;
}

// Waits until the child of `parent` holds `name` open (srcfind reads it:
// the search is under way). false after 5 s.
inline bool child_reads(pid_t parent, const std::string& name) {
    for (int i = 0; i < 5000; ++i) {
        pid_t child = child_of(parent);
        if (child > 0 && has_open(child, name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Every regular file below `dir`, by its path relative to it, with its
// bytes.
inline std::map<std::string, std::string> tree_files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = slurp(e.path());
    return files;
}

struct ZavResult {
    int status = -1;       // exit status; -1 when zav did not exit normally,
                           // -2 when no terminal could be had for it
    std::string out;
    std::string err;
};

class ZavRun : public ::testing::Test {
protected:
    ScratchDir scratch_{"zav_cli"};
    fs::path root_ = scratch_.path();
    fs::path data_ = root_ / "home" / "zav";   // missing: the first command creates it
    // For runs on a pseudo-terminal: its size, and whether standard input
    // is the terminal too (else /dev/null).
    winsize pty_size_ = {};
    bool pty_input_ = false;
    // Standard input of a run without a pseudo-terminal ("" /dev/null): a
    // file, or a FIFO that a writer of the test fills.
    std::string stdin_path_;

    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }

    void write(const std::string& name, const std::string& text) { scratch_.write(name, text); }

    // The environment entries of a command interpreter that fails every
    // copy to a backup (a destination ending in .BAK) with `said` on its
    // standard error, as zavsh does on a full disk, and runs every other
    // command through the suite's zavsh.
    std::vector<std::string> failing_backup_copies(const std::string& said) {
        write("failcopy", "#!/bin/sh\ncase \"$*\" in *.BAK*\" > NUL\") echo '" + said +
                              "' >&2; exit 1;; esac\nexec \"$REAL_ZAVSH\" \"$@\"\n");
        fs::permissions(root_ / "failcopy", fs::perms::owner_exec, fs::perm_options::add);
        return {"COMSPEC=C:" + (root_ / "failcopy").string(), "REAL_ZAVSH=" + std::string(ZAV_SUITE_DIR) + "/zavsh"};
    }

    // Our environment without the suite's variables, with ZAV_DATA and the
    // extra NAME=VALUE entries (each replacing ours of its name).
    std::vector<std::string> environment(const std::vector<std::string>& extra) const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string s = *e;
            if (s.rfind("ZAV_", 0) == 0 || s.rfind("DBPATH=", 0) == 0 || s.rfind("INCLUDE=", 0) == 0 ||
                s.rfind("COMSPEC=", 0) == 0)
                continue;
            env.push_back(s);
        }
        env.push_back("ZAV_DATA=" + data_.string());
        // An extra entry takes the place of ours of the same name.
        for (const std::string& x : extra) {
            std::string head = x.substr(0, x.find('=') + 1);
            for (size_t i = 0; i < env.size();)
                if (env[i].compare(0, head.size(), head) == 0) env.erase(env.begin() + static_cast<long>(i));
                else ++i;
            env.push_back(x);
        }
        return env;
    }

    // Starts zav with `args` in `cwd` (the scratch directory by default),
    // its output going to files named after `tag`. With `pty` standard
    // output is a terminal, whose other end comes back in *master.
    pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
                const std::string& cwd = "", const std::string& tag = "", int* master = nullptr) {
        ProgramCall call{.argv = {std::string(ZAV_SUITE_DIR) + "/zav"},
                         .clean_env = true,
                         .env = environment(extra_env),
                         .cwd = cwd.empty() ? root_ : fs::path(cwd)};
        call.argv.insert(call.argv.end(), args.begin(), args.end());
        call.err_file = root_ / ("err" + tag + ".txt");
        int slave = -1;
        if (master) {
            if (openpty(master, &slave, nullptr, nullptr, &pty_size_) != 0) return -2;
            (void)fcntl(*master, F_SETFD, FD_CLOEXEC);
            call.out_fd = slave;
        } else {
            call.out_file = root_ / ("out" + tag + ".txt");
        }
        if (master && pty_input_) call.in_fd = slave;
        else call.in_file = stdin_path_.empty() ? "/dev/null" : stdin_path_;
        pid_t pid = program_start(call);
        if (master) close(slave);
        return pid;
    }

    // Waits for a zav started with `tag` and collects what it printed.
    ZavResult finish(pid_t pid, const std::string& tag = "", int master = -1) {
        ZavResult r;
        if (master >= 0) {
            char buf[4096];
            ssize_t n;
            while ((n = read(master, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
            close(master);
        }
        r.status = program_wait(pid);
        if (master < 0) r.out = slurp(root_ / ("out" + tag + ".txt"));
        r.err = slurp(root_ / ("err" + tag + ".txt"));
        return r;
    }

    // Runs zav with `args` in `cwd` (the scratch directory by default).
    // With `pty` standard output is a terminal and comes back in `out`.
    ZavResult zav(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
                  const std::string& cwd = "", bool pty = false) {
        int master = -1;
        pid_t pid = start(args, extra_env, cwd, "", pty ? &master : nullptr);
        if (pid == -2) return {-2, "", ""};
        return finish(pid, "", master);
    }
};
