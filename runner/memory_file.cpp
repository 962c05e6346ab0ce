// Choosing and creating the memory file.
#include "runner/memory_file.h"

#include <cstdio>
#include <vector>

#include "platform/dos_clock.h"
#include "platform/dos_disk.h"
#include "platform/dos_drives.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "runner/runner.h"

namespace {

enum { LIST_MAX = 255, PATH_MAX_CHARS = 64, NAME_TRIES = 4096 };

// Ends in two blanks and a colon: memory_file_prompt puts the drive letter over the second blank,
// so this ending must stay.
const char kPrompt[] = "Please insert the disk with the memory file in drive  :";

bool is_sep(char c) { return c == '\\' || c == '/'; }

// Cuts the text before it drops line ends, so these count towards LIST_MAX. A null list gives one
// empty entry, which stands for the current directory; the result is never an empty vector.
std::vector<std::string> entries_of(const char* list) {
    std::string text = list ? std::string(list).substr(0, LIST_MAX) : "";
    std::vector<std::string> out;
    std::string entry;
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        if (c == ';') {
            out.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    // Pushed even when empty, so "A;" gives two entries, and the second is the one treated as
    // last.
    out.push_back(entry);
    return out;
}

enum class Kind { directory, existing_file, new_file, unusable };

// Expects path to begin with a separator and full to be the drive, a colon and path. The calls to
// back() and find_last_of rely on this.
Kind classify(const std::string& full, const std::string& path) {
    bool root = true;
    for (char c : path)
        if (!is_sep(c)) root = false;
    // A path of separators only is the root, and is settled without asking DOS for attributes.
    if (root) return Kind::directory;
    int attr = dos_get_attr(full.c_str());
    if (attr >= 0) return (attr & DOS_ATTR_DIRECTORY) ? Kind::directory : Kind::existing_file;
    // Nothing exists under this name, and after a trailing separator there is no file name to
    // create.
    if (is_sep(path.back())) return Kind::unusable;
    size_t cut = full.find_last_of("\\/");
    std::string dir = full.substr(0, cut + 1);
    if (dir.size() > 3) dir.pop_back();   // "X:\" stays, "X:\DIR\" loses its separator
    int dattr = dos_get_attr(dir.c_str());
    bool dir_root = dir.size() == 3;
    return dir_root || (dattr >= 0 && (dattr & DOS_ATTR_DIRECTORY)) ? Kind::new_file : Kind::unusable;
}

// *valid tells a drive that cannot be asked from one that is too full, so the caller can choose
// between two result codes.
bool room_for(int drive, uint32_t paragraphs, bool* valid) {
    DosFreeSpace fs;
    *valid = dos_free_space(drive, &fs) == 0;
    if (!*valid) return false;
    // Counts in paragraphs of 16 bytes: 512-byte sectors, 4 to a cluster and 1000 clusters free
    // give 32 * 4 * 1000 = 128000. The cast on the first factor makes the whole product 64 bits
    // wide.
    uint64_t free = static_cast<uint64_t>(fs.bytes_per_sector / 16) * fs.sectors_per_cluster * fs.free_clusters;
    return free >= paragraphs;
}

uint32_t time_name_value() {
    DosDateTime t;
    dos_get_datetime(&t);
    // At 12:34:56.78 this is 384Eh and the next value 0C22h, so the name is "384E0C22". The
    // fast-changing part is on top, while create_generated counts up from the low end.
    uint32_t dx = static_cast<uint32_t>(t.second << 8 | t.hundredths);
    uint32_t cx = static_cast<uint32_t>(t.hour << 8 | t.minute);
    return dx << 16 | cx;
}

// A new file with a generated name in directory `dir` (ending in '\' or
// '/'). 0, or the DOS error of the creation. A name that exists, or that
// another program takes meanwhile, is followed by the next value.
int create_generated(const std::string& dir, MemoryFile* out) {
    uint32_t value = time_name_value();
    for (int i = 0; i < NAME_TRIES; ++i, ++value) {
        char name[9];
        std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(value));
        std::string path = dir + name;
        if (dos_get_attr(path.c_str()) >= 0) continue;
        int h = dos_create_new(path.c_str(), 0);
        if (h >= 0) {
            out->name = path;
            out->handle = h;
            return 0;
        }
        if (dos_error() != DOS_FILE_EXISTS) return dos_error();
    }
    // Reached when NAME_TRIES values in a row were taken.
    return DOS_FILE_EXISTS;
}

}  // namespace

int memory_file_create(const char* path_list, uint32_t paragraphs, bool overwrite, MemoryFile* out) {
    *out = MemoryFile{};
    std::vector<std::string> entries = entries_of(path_list);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Decides what a failure means below: the last entry turns it into the result, an earlier
        // one passes on to the next.
        bool last = i + 1 == entries.size();
        std::string e = entries[i];
        int drive = drive_current();
        // Setting bit 20h folds a letter to lower case: "C:" gives 'c' and drive 3. Without a
        // letter before the colon the text stays part of the path.
        if (e.size() >= 2 && e[1] == ':' && ((e[0] | 0x20) >= 'a' && (e[0] | 0x20) <= 'z')) {
            drive = (e[0] | 0x20) - 'a' + 1;
            e = e.substr(2);
        }
        std::string cwd;
        // Also serves as the test of the drive, so it is made even for a path that does not need
        // the current directory.
        if (dos_get_cwd(drive, &cwd) != 0) {
            if (last) return RUNNER_BAD_LAST_DRIVE;
            continue;
        }
        // With the current directory "WORK", "TMP" becomes "\WORK\TMP"; in the root it becomes
        // "\TMP", without a doubled separator.
        std::string path = !e.empty() && is_sep(e[0]) ? e : "\\" + cwd + (cwd.empty() ? "" : "\\") + e;
        // The drive letter and colon are not counted in this length.
        if (path.size() > PATH_MAX_CHARS) return RUNNER_NO_PATH;
        std::string full = std::string(1, static_cast<char>('A' + drive - 1)) + ":" + path;
        Kind kind = classify(full, path);
        if (kind == Kind::unusable) {
            if (last) return RUNNER_NO_PATH;
            continue;
        }
        bool valid = false;
        // Comes before the overwrite test, so a last entry that names an existing file on a full
        // drive gives RUNNER_NO_ROOM. The space that file occupies is not counted as free.
        if (!room_for(drive, paragraphs, &valid)) {
            if (last) return valid ? RUNNER_NO_ROOM : RUNNER_BAD_LAST_DRIVE;
            continue;
        }
        if (kind == Kind::existing_file && !overwrite) {
            if (last) return RUNNER_TEMP_EXISTS;
            continue;
        }
        // create_generated appends the name directly, so the directory must end in a separator.
        if (kind == Kind::directory) return create_generated(is_sep(full.back()) ? full : full + "\\", out);
        // An existing file gets this far only with overwrite set; its contents are lost here.
        int h = dos_create(full.c_str(), 0);
        if (h >= 0) {
            out->name = full;
            out->handle = h;
            return 0;
        }
        if (last) return RUNNER_NO_PATH;
    }
    return RUNNER_NO_PATH;
}

std::string memory_file_prompt(const MemoryFile& file) {
    std::string text = kPrompt;
    if (!file.name.empty()) text[text.size() - 2] = file.name[0];
    return text;
}
