// A scratch directory of its own for a test, and small file and process
// helpers that go through std::filesystem and fork/exec (never a shell).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A fresh directory "PREFIX_XXXXXX" under $TMPDIR (else /tmp), removed with
// everything in it when the object goes. ok() tells whether it was made;
// path() is empty when not.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "zav");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& rel) const { return path_ / rel; }

    // Writes `content` (bytes as they are) to `rel` below the directory,
    // making the directories on the way.
    void write(const std::string& rel, const std::string& content) const;

private:
    fs::path path_;
};

// The whole file as bytes; "" when it cannot be read.
std::string slurp(const fs::path& file);

// Writes `content` to `file`, making its directories; false on failure.
bool write_file(const fs::path& file, const std::string& content);

// Runs argv[0] with the arguments (no shell), its standard error into
// `stderr_to` when given; the exit status, or -1 when it did not exit
// normally or could not start.
int run_program(const std::vector<std::string>& argv, const fs::path& stderr_to = {});

// Compiles screen sources into a screen file with the build's scnc; the
// exit status as run_program gives it.
int compile_screens(const std::vector<fs::path>& sources, const fs::path& out,
                    const fs::path& stderr_to = {});
