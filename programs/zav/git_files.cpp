/*
 * Runs git in a directory with its output sent to a scratch file, splits that file into paths, and
 * turns the way git ended into a status for the caller. Paths are handed back solely with the
 * status that says they were listed. A separate routine climbs from a directory to the root
 * looking for ".git" and prints its warning once per process.
 */
#include "programs/zav/git_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/host_read.h"
#include "platform/host_walk.h"
#include "programs/zav/child_run.h"
#include "runner/program_start.h"

namespace {

enum {
    GIT_NOT_A_REPO = 128,   // git's status outside a work tree
    PATH_READ_MAX = 65536,  // a path git lists; longer ones are passed over
};

}  // namespace

int zav_git_files(const std::string& dir, std::vector<std::string>* paths) {
    paths->clear();
    std::string out = zav_scratch_file("git");
    if (out.empty()) return GIT_FILES_FAILED;
    ProcessEnd end;
    int err = runner_run_tool({"git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"}, dir, out, &end);
    int result = GIT_FILES_FAILED;
    if (err == ENOENT || err == EACCES) result = GIT_FILES_NO_GIT;
    else if (!err && end.status == 0 && !end.passed_on) result = GIT_FILES_LISTED;
    else if (!err && end.status == GIT_NOT_A_REPO) result = GIT_FILES_NO_REPO;
    std::FILE* in = nullptr;
    if (result == GIT_FILES_LISTED && host_open_regular(out, &in) == HOST_READ_OK) {
        std::string path;
        bool too_long = false;
        for (int c; (c = std::getc(in)) != EOF;) {
            // With -z a NUL ends a path, so a newline inside a name is plain data. A path over the
            // limit is dropped whole, because its first 65536 bytes would name something else.
            if (c != 0) {
                if (path.size() < PATH_READ_MAX) path.push_back(static_cast<char>(c));
                else too_long = true;
                continue;
            }
            if (!path.empty() && !too_long) paths->push_back(path);
            path.clear();
            too_long = false;
        }
        std::fclose(in);
    } else if (result == GIT_FILES_LISTED) {
        result = GIT_FILES_FAILED;
    }
    unlink(out.c_str());
    // Without a list from git the walk takes every file.
    if (result == GIT_FILES_FAILED) paths->clear();
    return result;
}

void zav_note_no_git(const std::string& dir) {
    // Set when a ".git" is found, so a directory outside a work tree does not use up the one
    // warning.
    static bool told = false;
    if (told) return;
    for (std::string d = dir; !d.empty();) {
        if (host_path_kind(d + (d == "/" ? ".git" : "/.git"), false) != HOST_KIND_MISSING) {
            std::fprintf(stderr, "zav: %s lies in a git work tree, but git is not installed: the files git ignores "
                                 "are searched too\n", dir.c_str());
            told = true;
            return;
        }
        if (d == "/") break;
        // "/a/b" is tried first, then "/a", then "/": a cut at position 0 gives "/" and not an
        // empty string, so the root is looked at too.
        size_t cut = d.rfind('/');
        d = cut == 0 ? "/" : d.substr(0, cut);
    }
}
