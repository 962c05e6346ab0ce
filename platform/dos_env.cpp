// The DOS environment and the running program's path.
#include "platform/dos_env.h"

#include "platform/dos_drives.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Presents the host environment and the program's own location in DOS terms. env_value reads
// through dos_getenv, which sends the path list variables through dos_path_list and the drive map
// and returns other values as they are. The saved argv[0] is used only when /proc/self/exe cannot
// be read.
std::string g_argv0;

bool is_path_list(const char* name) {
    return strcmp(name, "PATH") == 0 || strcmp(name, "INCLUDE") == 0 || strcmp(name, "DBPATH") == 0;
}

// Splits at `sep`, keeping empty entries.
std::vector<std::string> split(const std::string& value, char sep) {
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        size_t end = value.find(sep, pos);
        parts.push_back(value.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return parts;
}

}  // namespace

void dos_env_init(const char* argv0) { g_argv0 = argv0 ? argv0 : ""; }

std::string dos_getenv(const char* name) {
    const char* value = getenv(name);
    if (!value) return "";
    return is_path_list(name) ? dos_path_list(value) : std::string(value);
}

bool dos_env_isset(const char* name) { return getenv(name) != nullptr; }

int dos_putenv(char* entry) {
    char* eq = strchr(entry, '=');
    if (!eq || eq == entry) return -1;
    // Only a non-empty value hands the caller's text to putenv; "NAME=" takes the removal path
    // below, which needs just a copy of the name.
    if (eq[1] != '\0') return putenv(entry) == 0 ? 0 : -1;
    std::string name(entry, static_cast<size_t>(eq - entry));
    return unsetenv(name.c_str()) == 0 ? 0 : -1;
}

std::string dos_path_list(const std::string& value) {
    if (value.empty() || value.find(';') != std::string::npos) return value;
    std::vector<std::string> entries = split(value, ':');
    for (const std::string& entry : entries) {
        // One entry that is not absolute leaves the whole value alone: "C:\BIN" splits into "C"
        // and "\BIN" and comes back unchanged.
        if (entry.empty() || entry[0] != '/') return value;
    }
    // Host directories that no drive maps cannot be reached from DOS and
    // are left out.
    std::string out;
    for (const std::string& entry : entries) {
        std::string dos = dos_from_host(entry);
        if (dos.empty()) continue;
        if (!out.empty()) out += ';';
        out += dos;
    }
    return out;
}

std::string dos_program_path() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = '\0';
        return dos_from_host(buf);
    }
    // Without /proc: argv[0] when it holds a path.
    if (g_argv0.find('/') == std::string::npos) return "";
    // realpath makes a relative argv[0] absolute and follows links, giving the drive map a full
    // host path to match.
    char real[PATH_MAX];
    return realpath(g_argv0.c_str(), real) ? dos_from_host(real) : "";
}

int env_value(const char* name, char* out, size_t size) {
    if (size == 0) return 0;
    std::string value = dos_getenv(name);
    // The terminator counts: a value of 8 characters needs a size of 9.
    if (value.size() + 1 > size) {
        out[0] = '\0';
        return 0;
    }
    memcpy(out, value.c_str(), value.size() + 1);
    return 1;
}
