// The notes of the drive letters of a command's records, in the data
// directory: one line for each key, "KEY ENTRIES", ENTRIES as
// zav_drives_added gives them.
#include "programs/zav/drive_notes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host_read.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/places.h"

namespace {

enum { NOTE_MAX_BYTES = 1 << 16 };

std::string note_path(ZavDriveNote which) {
    return zav_places().data_dir + (which == ZavDriveNote::analysis ? "/zav-analysis.drives" : "/zav-replace.drives");
}

struct NoteLine {
    int32_t key = 0;
    std::string entries;
};

// The lines of the note; none when there is no note (or it cannot be
// read: its records then lead where zav's own map leads).
std::vector<NoteLine> read_note(ZavDriveNote which) {
    std::vector<NoteLine> lines;
    std::string text;
    if (host_read_file(note_path(which), NOTE_MAX_BYTES, &text) != HOST_READ_OK) return lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break;   // a line cut short is no note
        std::string line = text.substr(at, end - at);
        at = end + 1;
        char* rest = nullptr;
        long key = std::strtol(line.c_str(), &rest, 10);
        if (rest == line.c_str() || *rest != ' ') continue;
        lines.push_back({static_cast<int32_t>(key), std::string(rest + 1)});
    }
    return lines;
}

}  // namespace

int zav_drive_note_write(ZavDriveNote which, int32_t key, int32_t keep, std::string* message) {
    std::vector<NoteLine> lines;
    for (const NoteLine& l : read_note(which))
        if (l.key == keep && keep != key) lines.push_back(l);
    lines.push_back({key, zav_drives_added()});
    const std::string path = note_path(which);
    const std::string temp = path + ".new";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f != nullptr;
    for (const NoteLine& l : lines)
        ok = ok && std::fprintf(f, "%ld %s\n", static_cast<long>(l.key), l.entries.c_str()) > 0;
    if (f && std::fclose(f) != 0) ok = false;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        *message = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}

int zav_drive_note_use(ZavDriveNote which, int32_t key, std::string* message) {
    std::string entries;
    for (const NoteLine& l : read_note(which))
        if (l.key == key) entries = l.entries;
    return zav_drives_restore(entries, message);
}
