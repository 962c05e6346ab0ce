#include "platform/dos_path.h"

#include <cstring>
#include <string>

#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/dos_env.h"

namespace {

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool has_drive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && ascii_letter(path[0]);
}

// Position of the last separator, or npos.
size_t last_separator(const std::string& path) { return path.find_last_of("\\/"); }

// Copies `text` into out[size]; false (out empty) when it does not fit.
bool copy_out(const std::string& text, char* out, size_t size) {
    if (size == 0) return false;
    if (text.size() + 1 > size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// Copies at most `max` characters of text[from, to), upper-cased and with
// '\' for every separator.
void copy_part(const std::string& text, size_t from, size_t to, size_t max, char* out) {
    if (!out) return;
    size_t n = 0;
    for (size_t i = from; i < to && n < max; ++i) {
        out[n++] = text[i] == '/' ? '\\' : ascii_upper(text[i]);
    }
    out[n] = '\0';
}

// The directory part of a path: before its last separator, keeping the
// separator of a root ("\", "X:\"), or the lone drive "X:". Empty when the
// path names no directory.
std::string directory_part(const std::string& path) {
    size_t sep = last_separator(path);
    if (sep == std::string::npos) return has_drive(path) ? path.substr(0, 2) : std::string();
    bool root = sep == 0 || (sep == 2 && has_drive(path));
    return path.substr(0, root ? sep + 1 : sep);
}

}  // namespace

int program_directory(char* out, size_t size) {
    std::string path = dos_program_path();
    size_t sep = last_separator(path);
    std::string dir = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
    return copy_out(dir, out, size) ? 1 : 0;
}

// Changes to the directory, reads back the drive's current directory and
// changes back to where the drive was.
int path_absolute(char* path, size_t size) {
    std::string p(path);
    int drive = has_drive(p) ? ascii_upper(p[0]) - 'A' + 1 : drive_current();
    if (!drive_mapped(drive)) return 0;
    std::string prefix = std::string(1, char('A' + drive - 1)) + ":\\";
    bool move = p.size() > (has_drive(p) ? 2u : 0u);
    std::string before;
    if (dos_get_cwd(drive, &before) != 0) return 0;
    if (move && dos_chdir(p.c_str()) != 0) return 0;
    std::string cwd;
    int rc = dos_get_cwd(drive, &cwd);
    if (move) dos_chdir((prefix + before).c_str());
    if (rc != 0) return 0;
    std::string full = prefix + cwd;
    if (full.size() + 1 > size) return 0;
    std::memcpy(path, full.c_str(), full.size() + 1);
    return 1;
}

int path_directory(const char* path, char* out, size_t size) {
    char dir[PATH_TEXT_SIZE] = {};
    if (size > 0) out[0] = '\0';
    if (!copy_out(directory_part(path), dir, sizeof dir)) return 0;
    if (!path_absolute(dir, sizeof dir)) return 0;
    size_t len = std::strlen(dir);
    if (len > 0 && dir[len - 1] == '\\') dir[len - 1] = '\0';
    return copy_out(dir, out, size) ? 1 : 0;
}

void path_split(const char* path, char* dir, char* name, char* ext) {
    std::string p(path);
    std::string d = directory_part(p);
    copy_part(d, 0, d.size(), PATH_DIR_MAX, dir);
    size_t sep = last_separator(p);
    size_t start = sep != std::string::npos ? sep + 1 : (has_drive(p) ? 2 : 0);
    std::string file = p.substr(start);
    size_t dot = file.find_last_of('.');
    // "." and ".." are names, not extensions.
    if (file == "." || file == "..") dot = std::string::npos;
    if (dot == std::string::npos) dot = file.size();
    copy_part(file, 0, dot, PATH_NAME_MAX, name);
    copy_part(file, dot + 1 < file.size() ? dot + 1 : file.size(), file.size(), PATH_EXT_MAX, ext);
}
