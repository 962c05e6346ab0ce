/*
 * Extends a list of source files with the files their include lines name, working through the list
 * as a queue: files appended at the end are read in their turn, so nested includes are followed
 * too. The directories to search come from INCLUDE and are checked beforehand. Lookups go through
 * the DOS directory search and come back as host paths, which is what duplicates are recognised
 * by.
 */
#include "programs/zav/include_follow.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos_drives.h"
#include "platform/dos_search.h"
#include "platform/host_fs.h"
#include "platform/host_walk.h"
#include "programs/zav/record_print.h"
#include "programs/zav/signals.h"
#include "programs/zav/source_replay.h"

namespace {

bool dos_form(const std::string& entry) {
    return entry.size() >= 2 && ((entry[0] | 0x20) >= 'a' && (entry[0] | 0x20) <= 'z') && entry[1] == ':';
}

// The host path of a file found by the DOS directory search as `pattern`;
// "" when none.
std::string found_as(const std::string& pattern) {
    DosFindData dta{};
    if (dos_find_first(pattern.c_str(), 0, &dta) != 0) return "";
    std::string exact, host;
    if (!dos_find_exact_path(&dta, &exact) || dos_resolve(exact.c_str(), true, &host) != 0) return "";
    return host;
}

std::string in_directory(const std::string& host_dir, const std::string& name) {
    std::string dos = dos_from_host(host_dir);
    if (dos.empty()) return "";
    // The root of a drive may already end in a backslash, and a second one must not follow it.
    if (dos.back() != '\\') dos += '\\';
    return found_as(dos + name);
}

}  // namespace

std::vector<std::string> zav_include_dirs(std::vector<std::string>* problems) {
    std::vector<std::string> dirs;
    const char* value = std::getenv("INCLUDE");
    std::string list = value ? value : "";
    // A ';' or a backslash marks a DOS list, in which ':' belongs to the drive letter: "C:\INC"
    // stays one entry, while "/usr/include:/opt/inc" is split in two.
    char separator = list.find_first_of(";\\") != std::string::npos ? ';' : ':';
    std::unordered_set<std::string> seen;
    size_t from = 0;
    while (from <= list.size() && !list.empty()) {
        size_t cut = list.find(separator, from);
        if (cut == std::string::npos) cut = list.size();
        std::string entry = list.substr(from, cut - from);
        // After the last entry cut equals the size, so from passes it and the loop ends. Doubled
        // or trailing separators give empty entries, which are skipped.
        from = cut + 1;
        if (entry.empty()) continue;
        std::string host;
        if (dos_form(entry)) {
            if (dos_resolve(entry.c_str(), true, &host) != 0) host.clear();
        } else {
            host = host_path_of("/", host_components(entry));
        }
        // Compared as written, so a bad entry repeated in the list is reported once; two spellings
        // of one directory both stay.
        if (!seen.insert(entry).second) continue;
        if (host.empty() || host_path_kind(host, true) != HOST_KIND_DIR) {
            problems->push_back("INCLUDE names " + entry + ", which is not a directory: it is passed over");
            continue;
        }
        dirs.push_back(host);
    }
    return dirs;
}

bool zav_follow_includes(std::vector<ZavFile>* files, const std::vector<std::string>& dirs,
                         const std::string& suite_dir, bool qualified, std::vector<std::string>* problems) {
    std::unordered_set<std::string> taken;
    for (const ZavFile& f : *files)
        if (!f.host.empty()) taken.insert(f.host);
    // Shared by all files: a name is looked up once, so a missing one is reported with the first
    // file that includes it.
    std::unordered_set<std::string> names;
    // The list grows while it is read: srcfind scans the queue so.
    for (size_t i = 0; i < files->size(); ++i) {
        if (zav_signal_noted()) return false;
        if ((*files)[i].host.empty()) continue;
        SourceReplay replay;
        // A copy, not a reference: push_back below may move the vector's elements while this path
        // is still needed for a message.
        const std::string from = (*files)[i].host;
        zav_replay_source(dos_from_host(from), true, qualified, &replay);
        for (const std::string& name : replay.includes) {
            if (!names.insert(name).second) continue;
            std::string host = found_as(name);
            // Stops at the first directory that has the name, so the order of `dirs` decides
            // between files of the same name; the suite directory comes last.
            for (size_t d = 0; host.empty() && d < dirs.size(); ++d) host = in_directory(dirs[d], name);
            if (host.empty()) host = in_directory(suite_dir, name);
            if (host.empty()) {
                problems->push_back(name + " is included (by " + zav_shown_path(from) +
                                    ") but was found neither in the working directory, along INCLUDE nor in the "
                                    "suite directory: set INCLUDE to the directories that hold it");
                continue;
            }
            // Different names can lead to one file, which is added once. This also ends circles:
            // if A includes B and B includes A, A is already taken. The `dos` field stays empty
            // here and is filled in by zav_plan_files.
            if (taken.insert(host).second) files->push_back({host, name});
        }
    }
    return true;
}
