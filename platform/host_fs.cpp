// Host file system helpers below the DOS services.
#include "platform/host_fs.h"

#include "platform/dos_error.h"
#include "platform/dos_files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

std::string host_upper(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool host_same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && host_upper(a) == host_upper(b);
}

std::string host_join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string host_path_of(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) path = host_join(path, part);
    return path;
}

std::vector<std::string> host_components(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) full = host_join(buf, full);
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t end = full.find('/', pos);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

bool host_lookup(const std::string& dir, const std::string& name, std::string* found) {
    struct stat st;
    std::string exact = host_join(dir, name);
    if (lstat(exact.c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool any = false;
    while (struct dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (!host_same_name(entry, name)) continue;
        if (!any || entry < *found) *found = entry;
        any = true;
    }
    closedir(d);
    return any;
}

int host_dos_error(int err, int not_found) {
    switch (err) {
    case ENOENT: return not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_TOO_MANY_FILES;
    case EBADF: return DOS_INVALID_HANDLE;
    case EEXIST: return DOS_FILE_EXISTS;
    case EXDEV: return DOS_NOT_SAME_DEVICE;
    default: return DOS_ACCESS_DENIED;
    }
}

bool host_read_only(const std::string& path, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return access(path.c_str(), W_OK) != 0;
}

int host_attributes(const std::string& path, const std::string& name, const struct stat& st) {
    int attr = 0;
    if (S_ISDIR(st.st_mode)) {
        attr |= DOS_ATTR_DIRECTORY;
    } else {
        attr |= DOS_ATTR_ARCHIVE;
        if (host_read_only(path, st)) attr |= DOS_ATTR_READONLY;
    }
    if (!name.empty() && name[0] == '.') attr |= DOS_ATTR_HIDDEN;
    return attr;
}
