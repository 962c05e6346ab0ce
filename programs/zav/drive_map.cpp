// zav's own drive map and the DOS form of file arguments.
#include "programs/zav/drive_map.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dos_drives.h"
#include "platform/dos_names.h"

namespace fs = std::filesystem;

namespace {

std::string without_slash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// "X:DIR;" for the map, "" when the directory cannot be carried by it.
std::string entry(char letter, const std::string& dir) {
    if (dir.empty() || dir.find_first_of(";|") != std::string::npos) return "";
    return std::string(1, letter) + ":" + dir + ";";
}

bool has_dot_dot(const std::string& path) {
    for (const fs::path& part : fs::path(path))
        if (part == "..") return true;
    return false;
}

}  // namespace

int zav_drives_init(const std::string& data_dir, const std::string& suite_dir, std::string* message) {
    const char* user = std::getenv("ZAV_DRIVES");
    if (!(user && user[0])) {
        std::error_code ec;
        std::string cwd = fs::current_path(ec).string();
        if (ec) cwd.clear();
        // The working directory first: when two drives stand for the same
        // directory, the first one becomes the current drive.
        std::string map = entry(ZAV_DRIVE_WORK, cwd) + entry(ZAV_DRIVE_DATA, without_slash(data_dir)) +
                          entry(ZAV_DRIVE_SUITE, without_slash(suite_dir)) + entry(ZAV_DRIVE_ROOT, "/");
        setenv("ZAV_DRIVES", map.c_str(), 1);
    }
    std::string err;
    if (!drives_init(&err)) {
        *message = err;
        return 1;
    }
    return 0;
}

bool zav_dos_path_names(const std::string& dos_path, const std::string& host_path) {
    if (dos_path.find_first_of("*?") != std::string::npos) return false;
    std::string host;
    struct stat as_dos, as_host;
    return dos_resolve(dos_path.c_str(), true, &host) == 0 && stat(host.c_str(), &as_dos) == 0 &&
           stat(host_path.c_str(), &as_host) == 0 && as_dos.st_dev == as_host.st_dev &&
           as_dos.st_ino == as_host.st_ino;
}

bool zav_may_need_dos_names(const std::string& path) {
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::strchr("\":*<>?\\|", c)) return true;
    size_t cut = path.find_last_of('/');
    return dos_device_name(cut == std::string::npos ? path : path.substr(cut + 1));
}

bool zav_read_as_written(const std::string& path) {
    return !zav_may_need_dos_names(path) || zav_dos_path_names(path, path);
}

std::string zav_dos_argument(const std::string& arg) {
    bool list = !arg.empty() && arg[0] == '@';
    std::string path = list ? arg.substr(1) : arg;
    if (path.empty()) return arg;
    struct stat st;
    // A host file whose name a DOS path cannot carry as it is (a ':', a
    // '\', a wildcard character, a device name such as nul) goes by the DOS
    // names of its path.
    const bool named_as_is = path[0] == '/' || !zav_may_need_dos_names(path) || lstat(path.c_str(), &st) != 0 ||
                             zav_dos_path_names(path, path);
    if (path[0] != '/') {
        if (named_as_is && !has_dot_dot(path)) return arg;
        std::error_code ec;
        fs::path abs = fs::current_path(ec) / path;
        if (ec) return arg;
        path = abs.string();
    }
    std::string dos = dos_from_host(path);
    if (dos.empty()) return arg;
    return list ? "@" + dos : dos;
}
