/*
 * Makes and removes scratch directories, reads and writes whole files, and runs programs by
 * filling in a ProgramCall. Nothing here throws for a directory that cannot be made or removed:
 * the constructor leaves path_ empty and the destructor drops its error codes.
 */
#include "tests/support/scratch_dir.h"

#include "tests/support/program_call.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>

ScratchDir::ScratchDir(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/" + prefix + "_XXXXXX";
    // mkdtemp replaces the X's inside the string itself, so pattern holds the finished name
    // afterwards.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

namespace {

// Gives the owner every right on the directories below `dir` (tests make
// read-only ones), so that they can be emptied. Links are not followed.
void open_up(const fs::path& dir) {
    std::error_code ec;
    // The rights are added before the listing, since a directory without read or search permission
    // could not be walked.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) open_up(it->path());
    }
}

}  // namespace

ScratchDir::~ScratchDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // A test may have left its working directory inside.
    fs::path cwd = fs::current_path(ec);
    // The process steps out to the parent first, so it is not left with a working directory that
    // no longer exists.
    if (!ec && cwd.string().rfind(path_.string(), 0) == 0) fs::current_path(path_.parent_path(), ec);
    // Must come before remove_all: entries of a directory without write permission cannot be
    // deleted by an ordinary user.
    open_up(path_);
    fs::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& rel, const std::string& content) const {
    write_file(path_ / rel, content);
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool write_file(const fs::path& file, const std::string& content) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

int run_program(const std::vector<std::string>& argv, const fs::path& stderr_to) {
    ProgramCall call;
    call.argv = argv;
    // An empty path leaves the program on the test's own standard error.
    call.err_file = stderr_to;
    return program_run(call);
}

int compile_screens(const std::vector<fs::path>& sources, const fs::path& out, const fs::path& stderr_to) {
    std::vector<std::string> argv = {std::string(ZAV_BINARY_DIR) + "/tools/scnc", "-o", out.string()};
    for (const fs::path& s : sources) argv.push_back(s.string());
    return run_program(argv, stderr_to);
}
