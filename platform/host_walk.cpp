/*
 * Reads a directory in one pass, taking each entry's kind from the directory record where the host
 * supplies it and calling lstat only where it does not. host_path_kind sorts a single path by the
 * same mode test.
 */
#include "platform/host_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

int kind_of_mode(mode_t mode) {
    if (S_ISREG(mode)) return HOST_KIND_FILE;
    if (S_ISDIR(mode)) return HOST_KIND_DIR;
    if (S_ISLNK(mode)) return HOST_KIND_LINK;
    return HOST_KIND_OTHER;
}

int kind_of_dirent(unsigned char type) {
    switch (type) {
    case DT_REG: return HOST_KIND_FILE;
    case DT_DIR: return HOST_KIND_DIR;
    case DT_LNK: return HOST_KIND_LINK;
    // Not a HostKind: it tells host_read_dir to ask lstat, since some file systems leave the type
    // unfilled.
    case DT_UNKNOWN: return -1;
    default: return HOST_KIND_OTHER;
    }
}

}  // namespace

int host_read_dir(const std::string& dir, std::vector<HostDirEntry>* out) {
    out->clear();
    DIR* d = opendir(dir.c_str());
    if (!d) return errno;
    // readdir returns null both at the end and on an error, so errno is cleared before each call
    // to tell them apart.
    errno = 0;
    while (struct dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        HostDirEntry entry;
        entry.name = n;
        entry.kind = kind_of_dirent(e->d_type);
        if (entry.kind < 0) {
            struct stat st;
            std::string path = dir == "/" ? "/" + entry.name : dir + "/" + entry.name;
            // An entry that lstat cannot reach, perhaps removed meanwhile, stays listed as
            // HOST_KIND_OTHER.
            entry.kind = lstat(path.c_str(), &st) == 0 ? kind_of_mode(st.st_mode) : HOST_KIND_OTHER;
        }
        out->push_back(std::move(entry));
        errno = 0;
    }
    // Saved before closedir can change it; entries read before a failure remain in *out.
    int err = errno;
    closedir(d);
    return err;
}

int host_path_kind(const std::string& path, bool follow) {
    struct stat st;
    int rc = follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    if (rc != 0) {
        // A link to nothing is there, but it is no file.
        if (follow && errno == ENOENT && lstat(path.c_str(), &st) == 0) return HOST_KIND_OTHER;
        return HOST_KIND_MISSING;
    }
    return kind_of_mode(st.st_mode);
}
